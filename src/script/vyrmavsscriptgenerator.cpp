// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmavsscriptgenerator_p.h"

#include "vyrminstalldirs_p.h"
#include "vyrmlog.h"
#include "vyrmscripttext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

using Arg = VyrmScriptText::Arg;

VyrmAVSScriptGenerator::VyrmAVSScriptGenerator(VyrmTransParser *parser)
    : d(std::make_unique<VyrmAVSScriptGeneratorPrivate>(parser))
{
}

VyrmAVSScriptGenerator::~VyrmAVSScriptGenerator() = default;

bool VyrmAVSScriptGenerator::generateScript(QVector<MediaInfo> &items,
                                            QVector<VyrEffectModel *> &joints,
                                            VyrEffectModel *finalModel, VideoAudioInfo &info,
                                            GEN_TYPE type, QString scriptPath, QString cacheDir)
{
    clearLastFailure();
    return d->generateScript(items, joints, finalModel, info, type, scriptPath, cacheDir);
}

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &item, double headMs, double tailMs,
                                            VideoAudioInfo &info, GEN_TYPE type, QString scriptPath,
                                            QString cacheDir)
{
    clearLastFailure();
    return d->generateScript(item, headMs, tailMs, info, type, scriptPath, cacheDir);
}

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &item, QString scriptPath, QString cacheDir)
{
    clearLastFailure();
    return d->generateScript(item, scriptPath, cacheDir);
}

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &item, VyrEffectModel *model,
                                            QString scriptPath, QString cacheDir)
{
    clearLastFailure();
    return d->generateScript(item, model, scriptPath, cacheDir);
}

QString VyrmAVSScriptGenerator::makeCacheFile(const MediaInfo &item)
{
    return d->makeCacheFile(item);
}

QString VyrmAVSScriptGenerator::makeCacheFile(const QString &key) const
{
    return d->makeCacheFile(key);
}

QString VyrmAVSScriptGenerator::getPrivateFilePath() const
{
    return d->getPrivateFilePath();
}

QRect VyrmAVSScriptGenerator::changeRotateCropArea(VyrEffectModel *model, int rotation,
                                                   int reference, QSize size)
{
    return d->changeRotateCropArea(model, rotation, reference, size);
}

int VyrmAVSScriptGenerator::changeRotateXCropArea(QRect r, QSize s)
{
    return d->changeRotateXCropArea(r, s);
}

int VyrmAVSScriptGenerator::changeRotateYCropArea(QRect r, QSize s)
{
    return d->changeRotateYCropArea(r, s);
}

QStringList VyrmAVSScriptGenerator::processEffectAndBCS(QString variable, VyrEffectModel *model)
{
    return d->processEffectAndBCS(variable, model);
}

VyrmAVSScriptGeneratorPrivate::VyrmAVSScriptGeneratorPrivate(VyrmTransParser *parser)
    : transParser(parser)
{
}

bool VyrmAVSScriptGeneratorPrivate::generateScript(QVector<MediaInfo> &items,
                                                   QVector<VyrEffectModel *> &joints,
                                                   VyrEffectModel *finalModel, VideoAudioInfo &info,
                                                   GEN_TYPE type, QString scriptPath,
                                                   QString cacheDirectory)
{
    if (!startScript(info, scriptPath, cacheDirectory))
        return false;
    for (int i = 0; i < items.size(); ++i) {
        hasItems = true;
        processMediaItem(type, &items[i]);
        // A joint the host left out is a plain cut.
        if (i >= 1)
            processJointItem(i - 1 < joints.size() ? joints.at(i - 1) : nullptr);
    }
    const bool ended = endScript(type, finalModel);
    return closeScript() && ended;
}

bool VyrmAVSScriptGeneratorPrivate::beginScript()
{
    // No SetMemoryMax: a lower cache limit than AviSynth's own makes a long
    // timeline's frame caches evict each other on every frame.
    writeLine(VyrmScriptText::line("global __PLUGIN_DIR__ = \"\"\n"));
    writeStandardImport();
    writeLine(VyrmScriptText::line("\n# Record the user parameters.\n"));
    writeLine(VyrmScriptText::line("OutputWidth = %1/4*4\n", {settings.width}));
    writeLine(VyrmScriptText::line("OutputHeight = %1/2*2\n", {settings.height}));
    writeLine(VyrmScriptText::line("OutputFrameRate = %1\n",
                                   {Arg::raw(VyrmScriptText::general(settings.frameRate))}));
    writeLine(VyrmScriptText::line("OutputChannels = %1\n", {settings.channels}));
    writeLine(VyrmScriptText::line("OutputSamplesPerSec = %1\n", {settings.samplesPerSec}));
    writeLine(VyrmScriptText::line("OutputBitsPerSample = %1\n\n", {settings.bitsPerSample}));
    writeLine(VyrmScriptText::line("length1 = 0\n"));
    writeLine(VyrmScriptText::line("length2 = 0\n"));
    return true;
}

void VyrmAVSScriptGeneratorPrivate::writeStandardImport()
{
    writeLine(VyrmScriptText::line(
        "# Import the standard header which load the modules/plugins to be used later.\n"));
    writeLine(VyrmScriptText::line(
        "import(\"%1\")\n",
        {Arg::literal(getPrivateFilePath() + QLatin1String("StandardHeader.pat"))}));
}

bool VyrmAVSScriptGeneratorPrivate::endScript(GEN_TYPE type, VyrEffectModel *finalModel)
{
    if (!hasItems) {
        logFailure(VyrmFailure::NoItems);
        return false;
    }
    switch (type) {
    case GEN_FULL:
    case GEN_PLAIN:
    case GEN_ITEM_EFFECTS:
        if (finalStarted) {
            // The rest of the last item after the last transition's overlap.
            writePiece(QStringLiteral("clipB.Trim(length2, length=clipB.FrameCount - length2)"));
            writeLine(VyrmScriptText::line("final = %1\n", {Arg::raw(joinedPieces(1, pieces))}));
        } else {
            writeLine(VyrmScriptText::line("final = clip\n"));
        }
        break;
    case GEN_TRANSITION:
    case GEN_TRANSITION_PLAIN:
        if (middleWritten)
            writeLine(VyrmScriptText::line("final = middle\n"));
        break;
    default:
        logFailure(VyrmFailure::UnknownScriptType);
        logFailure(VyrmFailure::UnknownScriptTypeEnd);
        return false;
    }

    // Fixed order: the whole-timeline effects see the timeline without the
    // trailers, the watermark goes on before them, the video is dropped last.
    processFinalEffectItems(type, finalModel);
    if (settings.scrollWaterMark)
        addScrollingWaterMark();
    if (settings.headSeconds != 0 && !settings.headImage.isEmpty())
        addTrailHeadTail(true);
    if (settings.tailSeconds != 0 && !settings.tailImage.isEmpty())
        addTrailHeadTail(false);
    if (settings.audioOnly)
        writeLine(VyrmScriptText::line("final = final.KillVideo()\n"));
    writeLine(VyrmScriptText::line("return final\n"));
    return true;
}

double VyrmAVSScriptGeneratorPrivate::headPhase(const VideoAudioInfo &info)
{
    // The timeline starts where the head image's seconds end, which need
    // not be on a frame's start.
    if (info.headSeconds == 0 || info.headImage.isEmpty() ||
        !(framesOf(info.headSeconds, info.frameRate) > 0))
        return 0;
    const double end = double(info.headSeconds) * info.frameRate;
    return std::isfinite(end) ? end - std::floor(end) : 0;
}

QString VyrmAVSScriptGeneratorPrivate::joinedPieces(int first, int last)
{
    if (first >= last)
        return QStringLiteral("piece%1").arg(first);
    const int middle = first + (last - first) / 2;
    // ++ starts each piece's sound with its first frame, so no piece's
    // rounding moves the sound of the pieces after it.
    const auto side = [](int from, int to) {
        return from == to ? joinedPieces(from, to)
                          : QLatin1Char('(') + joinedPieces(from, to) + QLatin1Char(')');
    };
    return side(first, middle) + QLatin1String(" ++ ") + side(middle + 1, last);
}

void VyrmAVSScriptGeneratorPrivate::writeLine(const QString &text)
{
    // A host's text may hold what the script host cannot read: the NUL
    // would end the line there, and a lone surrogate has no UTF-8 form. The
    // line keeps its shape with U+FFFD in their place; the script fails.
    QString line;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (c.unicode() != 0 && (pair || !c.isSurrogate())) {
            i += pair ? 1 : 0;
            continue;
        }
        if (line.isEmpty())
            line = text;
        line[i] = QChar::ReplacementCharacter;
        textLost = true;
    }
    scriptFile.write((line.isEmpty() ? text : line).toUtf8());
}

bool VyrmAVSScriptGeneratorPrivate::startScript(const QString &path, const QString &cacheDirectory)
{
    cacheDir = cacheDirectory;
    pictureLost = false;
    textLost = false;
    if (scriptResult.open(path))
        return true;
    logFailure(VyrmFailure::ScriptNotOpened);
    return false;
}

bool VyrmAVSScriptGeneratorPrivate::startScript(const VideoAudioInfo &info, const QString &path,
                                                const QString &cacheDirectory)
{
    nextIsClipA = true;
    hasItems = false;
    finalStarted = false;
    timelinePhase = headPhase(info);
    pieces = 0;
    overlapCarried = false;
    middleWritten = false;
    settings = info;
    if (!startScript(path, cacheDirectory))
        return false;
    beginScript();
    return true;
}

bool VyrmAVSScriptGeneratorPrivate::closeScript()
{
    // A full disk shows only here; a cut-off script must not count as
    // written, nor take the place of the last one.
    const bool written = scriptResult.commit();
    if (!written)
        logFailure(VyrmFailure::ScriptNotWritten);
    if (textLost)
        logFailure(VyrmFailure::ScriptTextLost);
    // No script at all is the cause, not a character of it.
    if (!written)
        keepAsLastFailure(VyrmFailure::ScriptNotWritten);
    return written && !pictureLost && !textLost;
}

namespace {
QString &patternDirectory()
{
    static QString dir;
    return dir;
}
} // namespace

void VyrmAVSScriptGenerator::setPatternDirectory(const QString &dir)
{
    // Absolute: the script is run from a folder of the script host's choice.
    // Not withTrailingSeparator: an empty folder keeps its meaning (the
    // bundle's own) instead of becoming "/".
    const QString absolute = dir.isEmpty() ? dir : QFileInfo(dir).absoluteFilePath();
    patternDirectory() = absolute.isEmpty() || absolute.endsWith(QLatin1Char('/'))
                             ? absolute
                             : absolute + QLatin1Char('/');
}

QString VyrmAVSScriptGeneratorPrivate::getPrivateFilePath() const
{
    if (!patternDirectory().isEmpty())
        return patternDirectory();
    const QString bundle =
        QCoreApplication::applicationDirPath() + QLatin1String("/../Resources/AVSScripts/Pattern/");
    // A host without a bundle (a Linux package) uses the installed patterns.
    if (!QFileInfo(bundle).isDir()) {
        const QString installed = installedPatternFolder();
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return bundle;
}
