// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrmavsscript_export.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

// Keeps the index files of media sources in one index directory and runs the
// indexing tool for them, one child process per file, under a priority queue.
// Lives on a thread with an event loop: the ends of the runs arrive there.
class VYRMAVSSCRIPT_EXPORT VyrmASFfmSIndex : public QObject
{
    Q_OBJECT

public:
    enum IndexTaskPriority
    {
        LowPriority = 0,
        NormalPriority = 1,
        HighPriority = 2
    };
    // The state codes that indexFileState, start, addTaskToList and
    // changeTaskPriority return (as int, the host's declarations); the values
    // are the host's.
    enum IndexFileState
    {
        StateQueued = 1,
        StateIndexing = 2,
        StateFinished = 3,
        StateFailed = 4,
        StateUnknown = 5 // also: a request refused (a priority out of range)
    };
    enum indexHeaderType
    {
        HeaderFrameRateType = 0,
        HeaderIndexVersion = 1
    };

    explicit VyrmASFfmSIndex(QObject *parent = nullptr);

    // The indexing tool every index manager of the process runs: the
    // bundle's makeidx (<application dir>/vud.mac/makeidx, else
    // <application dir>/makeidx, else the installed one, as in a Linux
    // package's libexec/vyrmavsscript1/) unless setToolPath named another; empty,
    // the default, keeps the bundle's. Not synchronised: set it before the
    // first setIndexFileDir. A host checks toolPath() before naming an index
    // folder, since a missing tool empties it.
    static void setToolPath(const QString &path);
    static QString toolPath();
    ~VyrmASFfmSIndex() override;

    // Index directory and version file.
    void setIndexFileDir(const QString &dir);
    QString indexFileDir() const { return indexDir; }
    bool initIndexFileVersion();
    QString createUniqueOutputFileName(const QString &file) const;
    void delAllIdxFile();
    void createIdxVerFile();
    int readCurrIdxVer();
    int writeCurrIdxVer(int version);
    int readNewIdxVer();
    int toolVersion() const { return newIdxVersion; }
    // The version query's scan of the tool's output, over any device read to
    // its end; for tests and fuzzing. Returns the tool version afterwards.
    int scanVersionOutput(QIODevice *output);

    // Index file header and states (IndexFileState).
    int IndexHeaderInfo(const QString &file, indexHeaderType type);
    // The host calls it framRateType (sic); the name is its exported symbol.
    int framRateType(const QString &file);
    bool isFinished(const QString &file);
    int indexFileState(const QString &file);
    bool removeIndexFile(const QString &file);

    // Task queue and indexer processes.
    void setMaxParallelTaskNum(int n) { maxParallel = n; }
    int maxParallelTaskNum() const { return maxParallel; }
    // A run still going after this many milliseconds is killed and counts
    // as failed; 0 or less: no bound. The default is two hours.
    void setRunTimeLimit(int msecs) { runLimitMs = msecs; }
    int runTimeLimit() const { return runLimitMs; }
    int start(const QString &file, IndexTaskPriority priority = NormalPriority,
              const QStringList &arguments = QStringList());
    int start(const QStringList &files, IndexTaskPriority priority = NormalPriority,
              const QStringList &arguments = QStringList());
    int addTaskToList(const QString &file, IndexTaskPriority priority,
                      const QStringList &arguments);
    void startNewTask();
    void makeIndex(const QString &file, const QStringList &arguments);
    int remove(const QString &file);
    int remove(const QStringList &files);
    int changeTaskPriority(const QString &file, IndexTaskPriority priority);
    QStringList unhandledFiles(const QStringList &files);
    bool clearAllTasks(bool killRunning);

    // What the queue and the running table hold, front of the queue first.
    QStringList queuedFiles() const;
    QStringList runningFiles() const { return running.keys(); }
    QStringList failedFiles() const { return failed; }

Q_SIGNALS:
    void processFinished(const QString &name);

public Q_SLOTS:
    void slt_readyReadStandardOutput();
    void slt_finished(int exitCode, QProcess::ExitStatus exitStatus);
    void slt_error(QProcess::ProcessError error);

private:
    struct IndexTask
    {
        QString file;
        IndexTaskPriority priority;
        QStringList arguments;
    };

    // Not exported: the host's binary must not bind to the queue's helpers.
    // What a launch did: started a run, dropped the request, or left it
    // for a later start decision.
    enum class Launch
    {
        Started,
        Dropped,
        Wait
    };

    VYRMAVSSCRIPT_NO_EXPORT bool directoryNamed() const;
    // The version query; true when this query was answered.
    VYRMAVSSCRIPT_NO_EXPORT bool queryToolVersion();
    VYRMAVSSCRIPT_NO_EXPORT bool runsPending() const;
    VYRMAVSSCRIPT_NO_EXPORT void insertTask(const IndexTask &task);
    VYRMAVSSCRIPT_NO_EXPORT int nextStartableTask() const;
    VYRMAVSSCRIPT_NO_EXPORT Launch launch(const QString &file, const QStringList &arguments);
    VYRMAVSSCRIPT_NO_EXPORT QString runningFileOf(const QObject *process) const;
    VYRMAVSSCRIPT_NO_EXPORT void retire(QProcess *process);
    VYRMAVSSCRIPT_NO_EXPORT void release(QProcess *process);
    VYRMAVSSCRIPT_NO_EXPORT void drainVersionOutput(QIODevice *output);
    VYRMAVSSCRIPT_NO_EXPORT void parseVersionLine();

    QList<IndexTask> tasks;
    QMap<QString, QProcess *> running;
    // Killed runs whose last report has not arrived yet.
    QList<QPointer<QProcess>> retired;
    QString indexDir;
    // False while the host has not named a directory: then nothing is
    // deleted or written, since "/" or the working directory stands in.
    bool hostNamedDir = false;
    int maxParallel = 2;
    int runLimitMs = 2 * 60 * 60 * 1000;
    int newIdxVersion = 0;
    QStringList failed;
    // Partial line of the version query's output, bounded.
    QByteArray versionLine;
    bool versionFound = false;
    bool versionOutputEnded = false;
};
