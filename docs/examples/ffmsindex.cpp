// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The index manager and the listener from a host's side: indexes the media
// files given on the command line into a temporary index directory with the
// bundle's makeidx, waiting on the event loop, and exits 0 when every file
// got a valid index.
#include <vyrmasffmsindex.h>
#include <vyrmasffmsindexlistener.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// A host object that waits for its files: the listener calls endWaiting()
// once every file of its list has been reported finished.
class Waiter : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void endWaiting() { QCoreApplication::quit(); }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = QCoreApplication::arguments().mid(1);
    QTemporaryDir indexDir;
    if (files.isEmpty() || !indexDir.isValid()) {
        std::fprintf(stderr, "usage: example_ffmsindex MEDIA...\n");
        return 2;
    }
    files.removeDuplicates(); // a file listed twice is reported once

    // Everything runs on this thread; the ends of the indexer runs arrive
    // through its event loop. Set the directory (and so the version check,
    // which can block for up to about 12 s) before the first request.
    VyrmASFfmSIndexListener *listener = VyrmASFfmSIndexListener::instance();
    VyrmASFfmSIndex *index = listener->indexObject();
    index->setIndexFileDir(indexDir.path()); // the generator's cacheDir must be the same
    index->setMaxParallelTaskNum(2);
    QObject::connect(index, &VyrmASFfmSIndex::processFinished, [index](const QString &file) {
        std::printf("%s: state %d, index file %s\n", qUtf8Printable(file),
                    index->indexFileState(file),
                    qUtf8Printable(index->createUniqueOutputFileName(file)));
    });

    Waiter waiter;
    listener->add(&waiter, files);
    // A file that needs no run, cannot start or crashes is never reported
    // to the waiter: stop waiting as well once nothing is queued or running.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [index] {
        if (index->queuedFiles().isEmpty() && index->runningFiles().isEmpty())
            QCoreApplication::quit();
    });
    idle.start(100);
    app.exec();
    listener->remove(&waiter);

    bool all = true;
    for (const QString &file : std::as_const(files))
        all = index->isFinished(file) && all;
    return all ? 0 : 1;
}

#include "ffmsindex.moc"

#include <utility>
