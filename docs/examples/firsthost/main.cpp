// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The first host of docs/host-guide.md: indexes one video through the
// listener, waits for it the safe way, gives an SRT file a style, and writes
// the timeline script of two stretches of the video joined by a dissolve,
// with the subtitles burned in.
//
//   firsthost VIDEO SUBTITLE.srt WORKDIR
//
// Writes WORKDIR/index/ (the index files), WORKDIR/timeline.avs and
// SUBTITLE.srt.style; exits 0 when the video has a valid index file and both
// files were written.
#include <videoaudioinfo.h>
#include <vyreffectmodel.h>
#include <vyrmasffmsindex.h>
#include <vyrmasffmsindexlistener.h>
#include <vyrmassgenerator.h>
#include <vyrmavsscriptgenerator.h>
#include <vyrmavsscriptutils.h>
#include <vyrmtransparser.h>
#include <vyrpref.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QSize>
#include <QTimer>
#include <QVector>

#include <cstdio>
#include <utility>

// The listener calls endWaiting() once every file it was given has been
// reported by a finished indexer run.
class Waiter : public QObject
{
    Q_OBJECT
public:
    QEventLoop loop;
public Q_SLOTS:
    void endWaiting() { loop.quit(); }
};

namespace {

// Indexes files into the listener's index directory and returns those that
// have a valid index file afterwards. Never waits for a report that cannot
// come, and never longer than timeoutMs.
QStringList indexFiles(const QStringList &files, int timeoutMs)
{
    VyrmASFfmSIndexListener *listener = VyrmASFfmSIndexListener::instance();
    VyrmASFfmSIndex *index = listener->indexObject();

    // 1. Files that already have a valid index need no run, and a file
    //    without a run is never reported: leave them out.
    QStringList pending;
    for (const QString &file : files) {
        if (index->indexFileState(file) == VyrmASFfmSIndex::StateFinished)
            std::printf("%s: already indexed\n", qUtf8Printable(file));
        else if (!pending.contains(file)) // a second equal entry is never reported
            pending.append(file);
    }

    if (!pending.isEmpty()) {
        Waiter waiter;
        listener->add(&waiter, pending);
        // 2. State 5 right after the request means it was dropped (missing
        //    source or tool): it will not be reported either.
        QStringList waited;
        for (const QString &file : std::as_const(pending)) {
            if (index->indexFileState(file) == VyrmASFfmSIndex::StateUnknown)
                std::printf("%s: dropped (missing file or indexing tool)\n", qUtf8Printable(file));
            else
                waited.append(file);
        }
        if (waited != pending)
            listener->add(&waiter, waited); // replaces the list; queued files keep their place

        // 3. Wait on the event loop: for endWaiting(), or until none of the
        //    files is queued or running any more (a run that fails to start
        //    or crashes is never reported), or for the timeout.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &waiter, [&] {
            const QStringList busy = index->queuedFiles() + index->runningFiles();
            for (const QString &file : std::as_const(waited))
                if (busy.contains(file))
                    return;
            waiter.loop.quit();
        });
        QTimer::singleShot(timeoutMs, &waiter.loop, [&] {
            std::printf("gave up waiting after %d ms\n", timeoutMs);
            waiter.loop.quit();
        });
        if (!waited.isEmpty()) {
            poll.start(100);
            waiter.loop.exec();
        }
        listener->remove(&waiter);
    }

    // 4. A reported run may still have failed: the index file decides.
    QStringList ready;
    for (const QString &file : files) {
        if (index->isFinished(file))
            ready.append(file);
        else
            std::printf("%s: no valid index (state %d)\n", qUtf8Printable(file),
                        index->indexFileState(file));
    }
    return ready;
}

MediaInfo stretch(const QString &video, double ss, double t)
{
    MediaInfo item;
    item.properties.insert(QStringLiteral("url"), video);
    item.properties.insert(QStringLiteral("type"), QStringLiteral("video"));
    item.properties.insert(QStringLiteral("useaudio"), true);
    // Both or neither: with only one of them the item is not trimmed at all.
    item.properties.insert(QStringLiteral("ss"), ss);
    item.properties.insert(QStringLiteral("t"), t);
    // The size the effect pass works at (the subtitles' position): the
    // source's picture size. Absent, it is 0 x 0.
    item.properties.insert(QStringLiteral("rw"), 160);
    item.properties.insert(QStringLiteral("rh"), 120);
    return item;
}

} // namespace

int main(int argc, char **argv)
{
    // Pattern folder, makeidx and the log are found from the program's path:
    // the application object comes first. A GUI application, because
    // watermarks are drawn with QPixmap.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: firsthost VIDEO SUBTITLE.srt WORKDIR\n");
        return 2;
    }
    const QString video = QFileInfo(args.at(1)).absoluteFilePath();
    const QString subtitle = QFileInfo(args.at(2)).absoluteFilePath();
    const QDir work(args.at(3));
    // The log goes to a folder of this user's (the default, the system
    // temporary folder, is shared by every user on Linux). It must exist.
    VyrmAvsScriptUtils::setLogDirectory(work.absolutePath());
    // One index folder for the index manager and the generator; it must exist.
    const QString indexDir = work.absoluteFilePath(QStringLiteral("index"));
    if (!QDir().mkpath(indexDir)) {
        std::fprintf(stderr, "firsthost: cannot make %s\n", qUtf8Printable(indexDir));
        return 1;
    }

    // Index. setIndexFileDir asks makeidx for its version (blocking up to
    // about 12 s) and empties the folder of the library's index files when
    // the answer differs from the folder's version file. Without an answer
    // the folder is kept but no index counts as finished: check the tool
    // first.
    VyrmASFfmSIndex *index = VyrmASFfmSIndexListener::instance()->indexObject();
    const QString tool = VyrmASFfmSIndex::toolPath(); // the one the index manager runs
    if (!QFileInfo(tool).isExecutable()) {
        std::fprintf(stderr, "firsthost: no %s; not touching the index folder\n",
                     qUtf8Printable(tool));
        return 1;
    }
    index->setIndexFileDir(indexDir);
    index->setMaxParallelTaskNum(2);
    const QStringList ready = indexFiles({video}, 60000);

    // The style file of the subtitles: the source path + ".style", one
    // Default style whose Fontsize is twice the point size (24 here).
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    VyrmASSGenerator styler;
    const bool styled = styler.generateScript(subtitle, subtitle + QStringLiteral(".style"),
                                              QSize(640, 360), font, Qt::yellow, 255, 20);

    // The timeline: two stretches of the video joined by a one-second
    // dissolve. A transition needs the parser's pattern file and a checked
    // Transition group with its pattern and length; anything less is a cut.
    VyrPref::setValue(QStringLiteral("effect_compare"), false);
    VyrmTransParser parser;
    parser.setPatternFile(QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat"));
    VyrEffectModel dissolve;
    VyrEffectItemData *transition = dissolve.group(QStringLiteral("Transition"));
    transition->setData(QStringLiteral("_checkstate"), 2);
    transition->setData(QStringLiteral("trans_pattern"), QStringLiteral("Dissolve"));
    transition->setData(QStringLiteral("trans_length"), 1000); // milliseconds

    // The subtitles burned into the first stretch. The script names the
    // subtitle file; the style file beside it is for the subtitle renderer.
    VyrEffectModel effects;
    effects.group(QStringLiteral("Subtitle"))->checkState = 2;
    VyrEffectItemData *sub = effects.group(QStringLiteral("Subtitle"))->appendChild();
    sub->checkState = 2;
    sub->setData(QStringLiteral("sub_fromfile"), true);
    sub->setData(QStringLiteral("sub_url"), subtitle);

    QVector<MediaInfo> items{stretch(video, 0, 2), stretch(video, 2, 2)};
    items[0].effectModel = &effects;
    QVector<VyrEffectModel *> joints{&dissolve}; // joint i lies between items i and i+1

    VideoAudioInfo output; // 320 x 240 at 25 fps unless set
    output.width = 640;
    output.height = 360;
    output.frameRate = 25;

    VyrmAVSScriptGenerator generator(&parser);
    const QString script = work.absoluteFilePath(QStringLiteral("timeline.avs"));
    const bool written =
        generator.generateScript(items, joints, /*whole-timeline model*/ nullptr, output,
                                 VyrmAVSScriptGenerator::GEN_FULL, script, indexDir);

    // The script's source lines name the index file the index manager made.
    const QString cacheFile = generator.makeCacheFile(items[0]);
    std::printf("index file %s: %s\n", qUtf8Printable(cacheFile),
                cacheFile == index->createUniqueOutputFileName(video) &&
                        QFileInfo::exists(cacheFile)
                    ? "named by the script and present"
                    : "MISSING");
    std::printf("style file: %s\nscript: %s\n", styled ? "written" : "FAILED",
                written ? "written" : "FAILED");
    return ready.contains(video) && styled && written && QFileInfo::exists(cacheFile) ? 0 : 1;
}

#include "main.moc"
