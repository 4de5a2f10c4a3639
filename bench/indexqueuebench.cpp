// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Drives the index manager over a list of media files at a parallel limit
// and reports how long it took from the first start to the last report.
//   bench-indexqueue --dir DIR --parallel N --list FILE
// Prints "finished COUNT" (files whose index is valid) and "seconds TIME".
#include "vyrmasffmsindex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString dir, list;
    int parallel = 2;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--dir"))
            dir = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--parallel"))
            parallel = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--list"))
            list = args.at(i + 1);
    }
    QFile listing(list);
    if (dir.isEmpty() || !listing.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: bench-indexqueue --dir DIR --parallel N --list FILE\n");
        return 2;
    }
    QStringList files;
    while (!listing.atEnd()) {
        const QString line = QString::fromUtf8(listing.readLine()).trimmed();
        if (!line.isEmpty())
            files.append(line);
    }

    // The version query of the directory set-up is not part of the figure.
    VyrmASFfmSIndex index;
    index.setIndexFileDir(dir);
    index.setMaxParallelTaskNum(parallel);

    int reports = 0;
    QElapsedTimer clock;
    qint64 lastReport = 0;
    QObject::connect(&index, &VyrmASFfmSIndex::processFinished, &app, [&] {
        lastReport = clock.nsecsElapsed();
        if (++reports == files.size())
            app.quit();
    });
    // Runs that end in an error report send no signal; stop once nothing is
    // left queued or running.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, &app, [&] {
        if (index.queuedFiles().isEmpty() && index.runningFiles().isEmpty())
            app.quit();
    });
    idle.start(100);
    clock.start();
    index.start(files, VyrmASFfmSIndex::NormalPriority);
    app.exec();

    int finished = 0;
    for (const QString &f : files)
        finished += index.isFinished(f) ? 1 : 0;
    std::printf("finished %d\nseconds %.6f\n", finished, lastReport / 1e9);
    return 0;
}
