// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Every failing call names its cause: the library's lastFailure() after the
// call, and the line vyrmavs prints from it, for every command.
#include "testsupport.h"
#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrmassgenerator.h"
#include "vyrmassresampler.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmprojectfile.h"

#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Call = std::function<bool(const QString &dir)>;
// Call and VyrmFailure travel through the test table as QVariant values, so addColumn, newRow and
// QFETCH can handle them only once they are declared as metatypes.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(VyrmFailure)

namespace {
// Holds a styles section with one style and a 640x480 script size that differs from the 1280x720
// used as target below. kUnstyled has no styles section, so a restyle has nothing to change in it.
const char kStyled[] = "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 480\n\n[V4+ "
                       "Styles]\nFormat: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n";
const char kUnstyled[] = "[Script Info]\nPlayResX: 640\n";

// The byte order mark FF FE is put in front by hand and must match the little-endian encoding
// after it. The two bytes contain no NUL, so the QByteArray made from the literal keeps both.
QByteArray utf16(const char *text)
{
    return QByteArray("\xff\xfe") + encoded(QString::fromUtf8(text), "UTF-16LE");
}

// The smallest project used here that yields a timeline script: one video item without effects.
// Cases built on it fail through their output path or an edit made after loading, not through the
// project.
const char kOneItem[] = R"({"items": [{"properties": {"url": "a.mp4", "type": "video", "t": 1}}]})";
// A checked group with a checked text entry, so generating the script also has to save a picture.
// That gives a second place to fail while the script file itself can be written.
const char kWatermark[] =
    R"({"items": [{"properties": {"url": "/m/a.mp4", "type": "video", "rw": 320, "rh": 240},
        "effects": {"groups": {"Watermark": {"checked": true, "items": [
        {"checked": true, "data": {"kind": "text", "text": "Demo"}}]}}}}]})";

// The inputs of every case, in dir: subtitles, projects, a folder and a
// style file name that leads to the full device.
void writeInputs(const QString &dir)
{
    // QVERIFY expands to a plain return on failure, which is why this helper returns void. Names
    // such as gone.ass, gone.mp4, s.txt and the folder "no" are left out on purpose: cases rely on
    // their absence.
    const QString d = dir + QLatin1Char('/');
    QVERIFY(writeFile(d + QLatin1String("s.ass"), kStyled));
    QVERIFY(writeFile(d + QLatin1String("plain.ass"), kUnstyled));
    QVERIFY(writeFile(d + QLatin1String("u16.ass"), utf16(kStyled)));
    QVERIFY(writeFile(d + QLatin1String("u16plain.ass"), utf16(kUnstyled)));
    QVERIFY(writeFile(d + QLatin1String("s.srt"), "1\n"));
    // A folder with a subtitle's ending exists but is no regular file. It serves both as an
    // unreadable source and as an output that cannot be opened.
    QVERIFY(QDir().mkpath(d + QLatin1String("folder.ass")));
    QVERIFY(QDir().mkpath(d + QLatin1String("idx")));
    // A style file's name must begin with the subtitle's path and end in ".style", so /dev/full
    // cannot be passed as the output directly. Through this link full.srt.style has an accepted
    // name, opens normally and then fails on writing. full.srt itself is not created.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), d + QLatin1String("full.srt.style")));
    // Plain text under a media name: the file exists, so a request to index it is accepted, but
    // the indexing tool finds no media in it.
    QVERIFY(writeFile(d + QLatin1String("a.mp4"), "media\n"));
    QVERIFY(writeFile(d + QLatin1String("empty.json"), R"({"items": []})"));
    QVERIFY(writeFile(d + QLatin1String("one.json"), kOneItem));
    QVERIFY(writeFile(d + QLatin1String("wm.json"), kWatermark));
    // The effect is present but not checked. It therefore supplies an effect model, unlike
    // one.json, and leads to a different cause.
    QVERIFY(writeFile(d + QLatin1String("unchecked.json"),
                      R"({"items": [{"properties": {"url": "a.mp3", "type": "audio"},
                          "effects": {"audioEffect": {"name": "Audio_Echo", "checked": false}}}]})"));
}

// Returns a pointer to one static project, or null if the text does not load. The object outlives
// the call, but each call loads into the same object, so a pointer from an earlier call then shows
// the later project. Finish with one project before asking for the next.
VyrmProjectFile *project(const char *json)
{
    static VyrmProjectFile file;
    return file.loadJson(json) ? &file : nullptr;
}

// Generates a whole timeline from project text. The type is a plain int so that a case can pass a
// number such as 9 that is cast to the enumeration only at the call.
bool timeline(const char *json, const QString &script, const QString &cacheDir = QString(),
              int type = VyrmAVSScriptGenerator::GEN_FULL)
{
    VyrmProjectFile *p = project(json);
    // Stops the program instead of returning false: a broken fixture would otherwise look like the
    // failing call that most timeline cases expect.
    if (!p)
        qFatal("a fixture that is no project: %s", json);
    VyrmAVSScriptGenerator generator(&p->transParser());
    return generator.generateScript(p->items(), p->joints(), p->finalModel(), p->output(),
                                    VyrmAVSScriptGenerator::GEN_TYPE(type), script, cacheDir);
}

// Restyles with fixed values, so that a case differs only in its two paths. The ending of the
// source decides what is produced: for .srt a separate .style file, for .ass a changed copy.
bool restyle(const QString &source, const QString &output)
{
    VyrmASSGenerator generator;
    return generator.generateScript(source, output, QSize(1280, 720), QFont(), Qt::white, 255, 0);
}

// Resamples and also checks that the resampler's own error agrees with lastFailure() in number and
// text. On disagreement the result is inverted: if the call fails with the wrong number, done is
// false and true is returned, so a row expecting false fails in libraryCause().
bool resample(const QString &source, const QString &output, QSize target = QSize(1280, 720))
{
    VyrmASSResampler resampler;
    const bool done = resampler.resample(source, output, target);
    // The host's error is the number of the same entry (a mismatch shows as
    // a success).
    if (done != (resampler.error() == VyrmASSResampler::NoError) ||
        int(resampler.error()) != failureRow(lastFailure()).number ||
        resampler.errorString() != failureCause(lastFailure()))
        return !done;
    return done;
}
} // namespace

// Runs two tables of failing calls, one against the library and one against the vyrmavs program,
// and two single tests for state kept between calls. Each table row names a call or argument list
// and the exact cause or error line expected. Both tables use the same input folder, written
// afresh for every row, so a row may overwrite its inputs or leave output behind. Causes are read
// directly after the call, since the next call may replace them.
class TestCauses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every table row. The tool path is set by a static call, so without
    // the reset the /bin/true of one case would stay in force for later tests, and
    // indexFileCause() needs a tool that reports a version.
    void cleanup()
    {
        VyrmASFfmSIndex::setToolPath(QString());
        TestTmpDir::takeLog();
    }

    // Fills the table that libraryCause() runs. The calls are only stored here and run after this
    // function has returned, so the lambdas capture by value ([=]); references to in, full or
    // other locals would dangle by then.
    void libraryCause_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("result");
        QTest::addColumn<VyrmFailure>("cause");
        const auto row = [](const char *name, const Call &call, bool result, VyrmFailure cause) {
            QTest::newRow(name) << call << result << cause;
        };
        // The stated return type makes the sum a finished QString. With QStringBuilder enabled, a
        // deduced type could be an expression that still refers to the temporaries of this line.
        const auto in = [](const QString &d, const char *name) -> QString {
            return d + QLatin1Char('/') + QLatin1String(name);
        };
        // On Linux this device opens for writing, but writes to it fail as if no space were left.
        // It thus reaches the "not written" causes, where a missing folder stops earlier at "not
        // opened".
        const QString full = QStringLiteral("/dev/full");

        row(
            "timeline without items",
            [=](const QString &d) { return timeline(R"({"items": []})", in(d, "x.avs")); }, false,
            VyrmFailure::NoItems);
        row(
            "timeline in a missing folder",
            [=](const QString &d) { return timeline(kOneItem, in(d, "no/x.avs")); }, false,
            VyrmFailure::ScriptNotOpened);
        row(
            "timeline on a full device", [=](const QString &) { return timeline(kOneItem, full); },
            false, VyrmFailure::ScriptNotWritten);
        row(
            "unknown kind of script",
            [=](const QString &d) { return timeline(kOneItem, in(d, "x.avs"), QString(), 9); },
            false, VyrmFailure::UnknownScriptTypeEnd);
        row(
            "a NUL in a name",
            [=](const QString &d) {
                // The NUL is put in after loading, so no JSON parsing is involved. QStringLiteral
                // takes its length from the literal, so the text keeps all seven characters; a
                // conversion from a char pointer would stop after "a".
                VyrmProjectFile *p = project(kOneItem);
                p->items()[0].properties[QStringLiteral("url")] = QStringLiteral("a\0b.mp4");
                VyrmAVSScriptGenerator generator(&p->transParser());
                return generator.generateScript(p->items()[0], in(d, "x.avs"), QString());
            },
            false, VyrmFailure::ScriptTextLost);
        // No script at all says more than a character of it.
        row(
            "a NUL in a name on a full device",
            [=](const QString &) {
                VyrmProjectFile *p = project(kOneItem);
                p->items()[0].properties[QStringLiteral("url")] = QStringLiteral("a\0b.mp4");
                VyrmAVSScriptGenerator generator(&p->transParser());
                return generator.generateScript(p->items()[0], full, QString());
            },
            false, VyrmFailure::ScriptNotWritten);
        // The script's own folder exists but the cache folder "gone" does not, so only saving the
        // picture fails, and that alone must make the call return false.
        row(
            "watermark without its folder",
            [=](const QString &d) { return timeline(kWatermark, in(d, "x.avs"), in(d, "gone")); },
            false, VyrmFailure::SecondWatermarkNotSaved);
        // An entry that leaves the call's success as it is is no cause.
        row(
            "an item without type",
            [=](const QString &d) {
                return timeline(R"({"items": [{"properties": {"url": "a.mp4"}}]})", in(d, "x.avs"));
            },
            true, VyrmFailure::None);
        // Two entries are logged in this order: the lost picture of the first item, then the
        // missing type of the second. The later one does not fail a call by itself, as the row
        // before shows, so it must not replace the earlier cause.
        row(
            "watermark lost, then an item without type",
            [=](const QString &d) {
                return timeline(R"({"items": [{"properties": {"url": "/m/a.mp4", "type": "video",
                "rw": 320, "rh": 240}, "effects": {"groups": {"Watermark": {"checked": true,
                "items": [{"checked": true, "data": {"kind": "text", "text": "Demo"}}]}}}},
                {"properties": {"url": "b.mp4"}}]})",
                                in(d, "x.avs"), in(d, "gone"));
            },
            false, VyrmFailure::SecondWatermarkNotSaved);
        row(
            "segment outside the item",
            [=](const QString &d) {
                VyrmProjectFile *p = project(kOneItem);
                VyrmAVSScriptGenerator generator(&p->transParser());
                return generator.generateScript(p->items()[0], -1, 0, p->output(),
                                                VyrmAVSScriptGenerator::GEN_FULL, in(d, "x.avs"),
                                                QString());
            },
            false, VyrmFailure::SegmentRefused);
        // A null model is a cause of its own. The next row passes a model whose effect is
        // unchecked and must be told apart from this one.
        row(
            "audio effect without a model",
            [=](const QString &d) {
                VyrmProjectFile *p = project(kOneItem);
                VyrmAVSScriptGenerator generator(&p->transParser());
                return generator.generateScript(p->items()[0], nullptr, in(d, "x.avs"), QString());
            },
            false, VyrmFailure::NoAudioModel);
        row(
            "audio effect unchecked",
            [=](const QString &d) {
                VyrmProjectFile *p = project(R"({"items": [{"properties": {"url": "a.mp3"},
                "effects": {"audioEffect": {"name": "Audio_Echo", "checked": false}}}]})");
                VyrmAVSScriptGenerator generator(&p->transParser());
                return generator.generateScript(p->items()[0], p->items()[0].effectModel,
                                                in(d, "x.avs"), QString());
            },
            false, VyrmFailure::NoAudioEffect);

        // An ending that is not handled counts as success without a cause, even though s.txt does
        // not exist; it is not reported as a missing source.
        row(
            "subtitle of no known kind",
            [=](const QString &d) { return restyle(in(d, "s.txt"), in(d, "out.ass")); }, true,
            VyrmFailure::None);
        row(
            "style file misnamed",
            [=](const QString &d) { return restyle(in(d, "s.srt"), in(d, "out.style")); }, false,
            VyrmFailure::StyleNameRefused);
        // The subtitle is missing here too, but the expected cause is the output that cannot be
        // opened: the style file's case does not report the absent subtitle.
        row(
            "style file in a missing folder",
            [=](const QString &d) { return restyle(in(d, "no/s.srt"), in(d, "no/s.srt.style")); },
            false, VyrmFailure::StyleNotOpened);
        row(
            "style file on a full device",
            [=](const QString &d) { return restyle(in(d, "full.srt"), in(d, "full.srt.style")); },
            false, VyrmFailure::StyleNotWritten);
        row(
            "restyled source missing",
            [=](const QString &d) { return restyle(in(d, "gone.ass"), in(d, "out.ass")); }, false,
            VyrmFailure::CopySourceMissing);
        // The "./" makes the two paths differ as text while they name the same file, so comparing
        // the strings alone would let the copy overwrite its source.
        row(
            "restyled copy over its source",
            [=](const QString &d) { return restyle(in(d, "s.ass"), in(d, "./s.ass")); }, false,
            VyrmFailure::CopyIsSource);
        row(
            "restyled source a folder",
            [=](const QString &d) { return restyle(in(d, "folder.ass"), in(d, "out.ass")); }, false,
            VyrmFailure::CopySourceUnreadable);
        row(
            "restyled copy a folder",
            [=](const QString &d) { return restyle(in(d, "s.ass"), in(d, "folder.ass")); }, false,
            VyrmFailure::CopyNotOpened);
        row(
            "UTF-16 restyled on a full device",
            [=](const QString &d) { return restyle(in(d, "u16.ass"), full); }, false,
            VyrmFailure::CopyNotWritten);
        // The result is false although the copy is written: a restyle that changed no style counts
        // as failed.
        row(
            "UTF-16 without styles section",
            [=](const QString &d) { return restyle(in(d, "u16plain.ass"), in(d, "out.ass")); },
            false, VyrmFailure::NoStylesSection);

        // Only the width is 0. One empty dimension is enough to refuse the target, although the
        // source is a usable script.
        row(
            "resample to an empty size",
            [=](const QString &d) {
                return resample(in(d, "s.ass"), in(d, "out.ass"), QSize(0, 720));
            },
            false, VyrmFailure::ResampleEmptyTarget);
        // This and the following rows repeat the restyle situations through the resampler, which
        // has causes of its own: a missing source is ResampleSourceMissing here and
        // CopySourceMissing there.
        row(
            "resampled source missing",
            [=](const QString &d) { return resample(in(d, "gone.ass"), in(d, "out.ass")); }, false,
            VyrmFailure::ResampleSourceMissing);
        row(
            "resampled copy over its source",
            [=](const QString &d) { return resample(in(d, "s.ass"), in(d, "./s.ass")); }, false,
            VyrmFailure::ResampleIsSource);
        row(
            "resampled source a folder",
            [=](const QString &d) { return resample(in(d, "folder.ass"), in(d, "out.ass")); },
            false, VyrmFailure::ResampleSourceUnreadable);
        row(
            "resampled copy in a missing folder",
            [=](const QString &d) { return resample(in(d, "s.ass"), in(d, "no/out.ass")); }, false,
            VyrmFailure::ResampleNotOpened);
        row(
            "UTF-16 resampled on a full device",
            [=](const QString &d) { return resample(in(d, "u16.ass"), full); }, false,
            VyrmFailure::ResampleNotWritten);

        row(
            "indexing tool without a version",
            [=](const QString &d) {
                // /bin/true starts and ends successfully but prints nothing, so the missing
                // version is the fault, not a tool that cannot be run. The path must be set before
                // the version is asked for.
                VyrmASFfmSIndex::setToolPath(QStringLiteral("/bin/true"));
                VyrmASFfmSIndex index;
                index.setIndexFileDir(in(d, "idx"));
                return index.toolVersion() > 0;
            },
            false, VyrmFailure::NoToolVersion);
        row(
            "index file removed without a folder",
            [=](const QString &d) {
                // No index folder is set on this object, unlike in the case above. The media file
                // exists, so the missing folder is what is left to report.
                VyrmASFfmSIndex index;
                return index.removeIndexFile(in(d, "a.mp4"));
            },
            false, VyrmFailure::RemoveWithoutIndexDir);
    }

    void libraryCause()
    {
        QFETCH(Call, call);
        QFETCH(bool, result);
        QFETCH(VyrmFailure, cause);
        QTemporaryDir dir;
        writeInputs(dir.path());
        // A stale cause is planted first. Rows that expect None pass only if the call clears it,
        // and the other failing rows show that the call sets its own.
        keepAsLastFailure(VyrmFailure::NoItems); // what an earlier call left
        QCOMPARE(call(dir.path()), result);
        // The causes are compared as numbers so that a mismatch prints both values.
        QCOMPARE(int(lastFailure()), int(cause));
        QCOMPARE(failureCause(lastFailure()), failureCause(cause));
    }

    // Fills the table for commandCause(). The paths are relative because the program runs inside
    // the input folder, which also keeps the expected lines free of the temporary folder's name.
    void commandCause_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line"); // %L is the log
        const auto row = [](const char *name, const QStringList &args, const char *line) {
            QTest::newRow(name) << args << QString::fromUtf8(line);
        };
        const QString style = QStringLiteral("style");
        const QStringList size = {QStringLiteral("--size"), QStringLiteral("1280x720")};
        // Gives --size 1280x720 --resample. The same size without the last option selects the
        // restyle, so the two lists differ only in the path they take through the program.
        const QStringList resampled = size + QStringList{QStringLiteral("--resample")};
        // The parameter type is spelled out because a braced list has no type a generic lambda
        // could deduce.
        const auto L = [](std::initializer_list<const char *> parts) {
            QStringList list;
            for (const char *p : parts)
                list << QString::fromUtf8(p);
            return list;
        };

        // Both halves of the old guess were false: the script has its
        // styles, and no copy was written.
        row("UTF-16 script to a full device", L({"style", "u16.ass", "-o", "/dev/full"}) + size,
            "vyrmavs style: u16.ass -> /dev/full: the copy could not be written completely (is the "
            "disk full?); see the log %L");
        row("UTF-16 script resampled to a full device",
            L({"style", "u16.ass", "-o", "/dev/full"}) + resampled,
            "vyrmavs style: u16.ass -> /dev/full: the copy could not be written completely (is the "
            "disk full?); see the log %L");
        row("UTF-16 script without styles section", L({"style", "u16plain.ass", "-o", "out.ass"}),
            "vyrmavs style: u16plain.ass -> out.ass: the script has no styles section, so no style "
            "was changed; the copy was written all the same; see the log %L");
        row("script without styles section", L({"style", "plain.ass", "-o", "out.ass"}) + size,
            "vyrmavs style: plain.ass -> out.ass: the script has no styles section, so no style "
            "was changed; the copy was written all the same; see the log %L");
        // Runs the five cases below once for each mode, ten rows in all. The library reports
        // different causes for the two modes, but the printed line must be the same.
        for (const bool resampling : {false, true}) {
            const QStringList mode = resampling ? resampled : size;
            const QByteArray how = resampling ? " (resample)" : "";
            const auto add = [&](const char *name, const QStringList &args, const char *line) {
                // The suffix keeps the row names distinct between the two passes. The joined name
                // is a temporary that lives until row() returns, which is long enough because
                // newRow() copies it.
                row(QByteArray(QByteArray(name) + how).constData(), args + mode, line);
            };
            add("missing source", L({"style", "gone.ass", "-o", "out.ass"}),
                "vyrmavs style: gone.ass -> out.ass: the subtitle file does not exist: nothing was "
                "written; see the log %L");
            add("folder as source", L({"style", "folder.ass", "-o", "out.ass"}),
                "vyrmavs style: folder.ass -> out.ass: the subtitle file is not a regular file or "
                "cannot be read: nothing was written; see the log %L");
            add("the source itself", L({"style", "s.ass", "-o", "./s.ass"}),
                "vyrmavs style: s.ass -> ./s.ass: the output is the subtitle file itself (under "
                "another spelling, a link, or its name in another letter case): nothing was "
                "written; see the log %L");
            add("folder as output", L({"style", "s.ass", "-o", "folder.ass"}),
                "vyrmavs style: s.ass -> folder.ass: the output could not be opened for writing "
                "(is its folder missing or not writable, or the name a folder or a read-only "
                "file?); see the log %L");
            add("output folder missing", L({"style", "s.ass", "-o", "no/out.ass"}),
                "vyrmavs style: s.ass -> no/out.ass: the output could not be opened for writing "
                "(is its folder missing or not writable, or the name a folder or a read-only "
                "file?); see the log %L");
        }
        row("style file name", L({"style", "s.srt", "-o", "out.style"}),
            "vyrmavs style: s.srt -> out.style: the style file's name must begin with the "
            "subtitle's path and end in \".style\", and not be the subtitle file: nothing was "
            "written; see the log %L");
        row("style file folder missing", L({"style", "no/s.srt", "-o", "no/s.srt.style"}),
            "vyrmavs style: no/s.srt -> no/s.srt.style: the output could not be opened for writing "
            "(is its folder missing or not writable, or the name a folder or a read-only file?); "
            "see the log %L");
        row("style file on a full device", L({"style", "full.srt", "-o", "full.srt.style"}),
            "vyrmavs style: full.srt -> full.srt.style: the style file could not be written "
            "completely (is the disk full?); see the log %L");

        // The script file is written here, with its header only, and the command still has to end
        // with exit code 1.
        row("timeline without items", L({"timeline", "empty.json", "-o", "x.avs"}),
            "vyrmavs timeline: x.avs: there are no items: the script holds only its header; see "
            "the log %L");
        row("timeline in a missing folder", L({"timeline", "one.json", "-o", "no/x.avs"}),
            "vyrmavs timeline: no/x.avs: the script could not be opened for writing (is its folder "
            "missing or not writable, or the name a folder or a read-only file?); see the log %L");
        row("timeline on a full device", L({"timeline", "one.json", "-o", "/dev/full"}),
            "vyrmavs timeline: /dev/full: the script could not be written completely (is the disk "
            "full?); see the log %L");
        row("watermark without its folder",
            L({"timeline", "wm.json", "-o", "x.avs", "--cache-dir", "gone"}),
            "vyrmavs timeline: x.avs: a watermark picture could not be saved into avs_temp/ of the "
            "index folder, or of the temporary folder without one (is it there, writable and this "
            "user's?): the script lacks it; see the log %L");
        row("segment on a full device",
            L({"segment", "one.json", "--item", "0", "-o", "/dev/full"}),
            "vyrmavs segment: /dev/full: the script could not be written completely (is the disk "
            "full?); see the log %L");
        row("direct in a missing folder",
            L({"direct", "one.json", "--item", "0", "-o", "no/x.avs"}),
            "vyrmavs direct: no/x.avs: the script could not be opened for writing (is its folder "
            "missing or not writable, or the name a folder or a read-only file?); see the log %L");
        // The item in one.json has no effects, so there is no model to pass on. The next row uses
        // unchecked.json, where the model exists, and expects the other message.
        row("audio effect without effects",
            L({"audio-effect", "one.json", "--item", "0", "-o", "x.avs"}),
            "vyrmavs audio-effect: x.avs: no effect model was given for the audio effect: nothing "
            "was written; see the log %L");
        row("audio effect unchecked",
            L({"audio-effect", "unchecked.json", "--item", "0", "-o", "x.avs"}),
            "vyrmavs audio-effect: x.avs: the item has no checked audio effect: nothing was "
            "written; see the log %L");
        // The lines for index and state do not point to the log, so they hold no %L and
        // commandCause() compares them unchanged.
        row("index of a missing file", L({"index", "gone.mp4", "--dir", "idx"}),
            "vyrmavs index: gone.mp4: no such file: it was not indexed");
        row("index of no media", L({"index", "a.mp4", "--dir", "idx"}),
            "vyrmavs index: a.mp4: no valid index was made (the indexing tool failed on the file, "
            "wrote another version, or never reported its version)");
        // Both commands need the tool's version and must stop with the same text apart from the
        // command's name. The line names the tool instead of a.mp4, since the media file is not at
        // fault.
        for (const char *command : {"state", "index"}) {
            const QByteArray name = QByteArray(command) + ": tool without a version";
            const QByteArray line = QByteArray("vyrmavs ") + command +
                                    ": /bin/true: the indexing tool did not report its version (is "
                                    "it there and executable?)";
            row(name.constData(), L({command, "a.mp4", "--dir", "idx", "--makeidx", "/bin/true"}),
                line.constData());
        }
    }

    void commandCause()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, line);
        QTemporaryDir dir;
        writeInputs(dir.path());
        const ProgramRun r = runProgram(vyrmavsPath(), args, dir.path());
        // Every row expects failure, including those where a file was written all the same.
        QCOMPARE(r.exitCode, 1);
        // The default log: the user's own folder in the runtime folder, which
        // the test main gives this test.
        line.replace(QLatin1String("%L"), qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                              QLatin1String("/vyrmavs/vyrmavs.1.log"));
        // The whole error output is compared, so a second line, or a warning before the expected
        // one, fails the row as well.
        QCOMPARE(QString::fromUtf8(r.err), line + QLatin1Char('\n'));
    }

    // Each file's cause stays with the manager: a dropped request, and a
    // run whose start saw why it would fail keeps that, not its end.
    void indexFileCause()
    {
        QTemporaryDir dir;
        writeInputs(dir.path());
        const QString idx = dir.filePath(QStringLiteral("idx"));
        const QString media = dir.filePath(QStringLiteral("a.mp4"));
        const QString gone = dir.filePath(QStringLiteral("gone.mp4"));
        VyrmASFfmSIndex index;
        index.setIndexFileDir(idx);
        // Needs a working indexing tool. Checking the version first keeps a missing tool from
        // showing up below as a failure of the media file.
        QVERIFY(index.toolVersion() > 0);
        // Created before the first request, so the spy is connected to the signal when the runs
        // start.
        QSignalSpy finished(&index, &VyrmASFfmSIndex::processFinished);

        // The cause is checked right after the call, without waiting: the request is dropped
        // before any run. The existing file, not yet asked for, must still have no cause.
        index.makeIndex(gone, QStringList());
        QCOMPARE(int(indexFileFailure(&index, gone)), int(VyrmFailure::IndexSourceMissing));
        QCOMPARE(int(indexFileFailure(&index, media)), int(VyrmFailure::None));

        // Not media: the tool fails on it.
        index.makeIndex(media, QStringList());
        // Waits up to 20 seconds in an event loop, which the run needs to report its end. The
        // cause is read only after the signal, since it is known only then that no index came out.
        QVERIFY(finished.wait(20000));
        QCOMPARE(int(indexFileFailure(&index, media)), int(VyrmFailure::RunWithoutIndex));

        // A folder takes the name the index file would get. The run then has two reasons to fail,
        // the taken name seen at its start and the tool failing on the text file; the first must
        // remain after the end, so IndexNameTaken is expected instead of RunWithoutIndex.
        QVERIFY(QDir().mkpath(index.createUniqueOutputFileName(media)));
        index.makeIndex(media, QStringList());
        QVERIFY(finished.wait(20000));
        QCOMPARE(int(indexFileFailure(&index, media)), int(VyrmFailure::IndexNameTaken));
        // Two runs for another file have ended since this cause was set, so it shows that causes
        // are kept by file and not overwritten by the latest one.
        QCOMPARE(int(indexFileFailure(&index, gone)), int(VyrmFailure::IndexSourceMissing));
    }

    // The log writer says itself what it could not write, and forgets it
    // once asked; a log that takes its entries says nothing.
    void logWriteProblem()
    {
        QTemporaryDir logs;
        VyrmAvsScriptUtils::setLogDirectory(logs.path());
        const QString log = VyrmAvsScriptUtils::logFilePath();
        // A folder in the place of the log file makes it impossible to open for writing, whatever
        // the user's permissions are.
        QVERIFY(QDir().mkpath(log));
        // Asks about the path without logging anything, while the steps below let a real entry
        // fail. Both must give the same wording.
        QCOMPARE(logFileProblem(log), QStringLiteral("cannot be written"));
        logFailure(VyrmFailure::NoItems);
        const LogWriteProblem problem = takeLogWriteProblem();
        QCOMPARE(problem.path, log);
        QCOMPARE(problem.problem, QStringLiteral("cannot be written"));
        // The first take already handed out the problem, so a second one returns an empty path.
        QVERIFY(takeLogWriteProblem().path.isEmpty());

        // rmdir removes only an empty folder, so this also shows that the failed entry left
        // nothing inside. With the name free again, the same log path must work without setting it
        // anew.
        QVERIFY(QDir().rmdir(log));
        QCOMPARE(logFileProblem(log), QString());
        logFailure(VyrmFailure::NoItems);
        QVERIFY(takeLogWriteProblem().path.isEmpty());
        // The entry's start names the place that belongs to NoItems, so this proves that the
        // second call reached the file and not merely that no problem was noted.
        QVERIFY(readFile(log).startsWith("vyrmavsscriptgenerator(143): in endScript : "));
        // The log directory is static state and the temporary folder is deleted when this function
        // returns, so the setting must not outlive it.
        VyrmAvsScriptUtils::setLogDirectory(QString());
    }
};

// The restyle takes a QFont and the watermark text is drawn into a picture, which need a
// QGuiApplication and not just a core one. The .moc include below is required because the Q_OBJECT
// class is defined in a .cpp file.
VYRM_TEST_MAIN(QGuiApplication, TestCauses)
#include "tst_causes.moc"
