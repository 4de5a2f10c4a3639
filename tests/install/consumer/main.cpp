// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Writes a one-item timeline script with the installed library and checks
// that it is a whole script. Exits 0 when it is. With --installed-places it
// also checks, calling no setter, that the script imports a pattern file
// that exists and that the index manager runs an existing makeidx, and
// prints both paths.
#include <videoaudioinfo.h>
#include <vyreffectmodel.h>
#include <vyrmasffmsindex.h>
#include <vyrmavsscript_version.h>
#include <vyrmavsscriptgenerator.h>
#include <vyrpref.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>

// Checked at compile time, so a header whose combined number disagrees with its three parts stops
// the build before anything runs.
static_assert(VYRMAVSSCRIPT_VERSION == VYRMAVSSCRIPT_VERSION_CHECK(VYRMAVSSCRIPT_VERSION_MAJOR,
                                                                   VYRMAVSSCRIPT_VERSION_MINOR,
                                                                   VYRMAVSSCRIPT_VERSION_PATCH),
              "the version number and its parts agree");

// The stages run in order and each relies on the one before. A failure prints its reason to stderr
// and returns 1, and the later checks reuse the script text and the folder of the first. Every
// return destroys dir, which removes the script and whatever else was put there.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "consumer: no temporary directory\n");
        return 1;
    }

    VyrPref::setValue(QStringLiteral("effect_compare"), false);

    MediaInfo item;
    // No clip.mp4 is ever created. The item is described by its properties alone, so generation
    // has to succeed without the media.
    item.properties.insert(QStringLiteral("url"), dir.filePath(QStringLiteral("clip.mp4")));
    item.properties.insert(QStringLiteral("type"), QStringLiteral("video"));
    item.properties.insert(QStringLiteral("useaudio"), true);
    item.properties.insert(QStringLiteral("ss"), 0);
    item.properties.insert(QStringLiteral("t"), 10);
    QVector<MediaInfo> items{item};
    // Stays empty, as a single item has no neighbour to be joined to.
    QVector<VyrEffectModel *> joints;
    VyrEffectModel finalModel;
    VideoAudioInfo info;

    VyrmAVSScriptGenerator generator(nullptr);
    const QString script = dir.filePath(QStringLiteral("timeline.avs"));
    if (!generator.generateScript(items, joints, &finalModel, info,
                                  VyrmAVSScriptGenerator::GEN_FULL, script, dir.path())) {
        std::fprintf(stderr, "consumer: generateScript returned false\n");
        return 1;
    }

    QFile file(script);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "consumer: cannot read %s\n", qPrintable(script));
        return 1;
    }
    const QByteArray text = file.readAll();
    // Both ends are compared, since a true result alone does not show that the file is complete: a
    // script cut short lacks the last line, and an empty file fails at once.
    if (!text.startsWith("global __PLUGIN_DIR__ = \"\"\n") || !text.endsWith("return final\n")) {
        std::fprintf(stderr, "consumer: unexpected script:\n%s\n", text.constData());
        return 1;
    }
    // The cast matches %d, because size() is wider than int in Qt 6.
    std::printf("consumer: wrote a %d-byte timeline script with libvyrmavsscript %s\n",
                int(text.size()), VYRMAVSSCRIPT_VERSION_STRING);
    // value(1) gives an empty string when there is no argument, so no count check is needed. The
    // option is recognised only as the first argument.
    if (app.arguments().value(1) != QStringLiteral("--installed-places"))
        return 0;

    // The group stops at a quote, so import("/a/StandardHeader.pat") captures
    // /a/StandardHeader.pat. Only the first such import is examined.
    const QRegularExpressionMatch header =
        QRegularExpression(QStringLiteral("import\\(\"([^\"]*StandardHeader\\.pat)\"\\)"))
            .match(QString::fromUtf8(text));
    if (!header.hasMatch() || !QFileInfo(header.captured(1)).isFile()) {
        std::fprintf(stderr, "consumer: the script imports no existing StandardHeader.pat:\n%s\n",
                     text.constData());
        return 1;
    }
    // cleanPath tidies only the printed text, turning /a/b/../c into /a/c; the check above used
    // the path as the script has it.
    std::printf("consumer: the script imports %s\n",
                qPrintable(QDir::cleanPath(header.captured(1))));
    // The version query runs the tool: a version above 0 is its answer.
    VyrmASFfmSIndex index;
    // Inside the temporary folder, so it is removed along with it.
    QDir(dir.path()).mkdir(QStringLiteral("idx"));
    index.setIndexFileDir(dir.filePath(QStringLiteral("idx")));
    if (index.toolVersion() <= 0) {
        std::fprintf(stderr, "consumer: no answer from the indexing tool %s\n",
                     qPrintable(VyrmASFfmSIndex::toolPath()));
        return 1;
    }
    std::printf("consumer: the index manager runs %s (version %d)\n",
                qPrintable(QDir::cleanPath(VyrmASFfmSIndex::toolPath())), index.toolVersion());
    return 0;
}
