// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrmindexprocess_p.h"

#include "vyrdisc.h"
#include "vyrmindexname_p.h"
#include "vyrminstalldirs_p.h"
#include "vyrmlog.h"
#include "vyrmownfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <climits>
#include <sys/stat.h>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// The file of a run that remove() stopped, kept on its process object.
const char kRemovedFile[] = "vyrmRemovedFile";
// Why each file's last request made no index, kept on the manager: a
// host-declared class has no room for it.
const char kFileFailures[] = "vyrmFileFailures";
constexpr int kHeaderBytes = 96;
constexpr int kVersionAttempts = 3;
constexpr int kVersionWaitMs = 3000;
// A tool asked to terminate gets this long before it is killed.
constexpr int kTerminateWaitMs = 1000;
// Output lines longer than this cannot be a version line and are dropped.
constexpr int kMaxLineBytes = 1024;
constexpr int kReadChunk = 4096;
// What a start takes at most (pipes, the redirections, the child's status
// descriptor) and what is kept free beyond that, for the log and the host.
constexpr int kStartDescriptors = 8;
constexpr int kSpareDescriptors = 16;

// Whether manager's thread can serve the call; logs failure when not. Runs
// started elsewhere would never report: no finish, zombie children and a
// parallel limit that stays full.
bool servedHere(const QObject *manager, VyrmFailure failure)
{
    if (indexThreadCanServe(manager))
        return true;
    logFailure(failure);
    return false;
}

// Logs failure and notes it as file's cause, unless its run already has one
// (the run's end says less than what its start saw).
void failFile(QObject *manager, const QString &file, VyrmFailure failure)
{
    logFailure(failure);
    QVariantHash causes = manager->property(kFileFailures).toHash();
    if (!causes.contains(file)) {
        causes.insert(file, int(failure));
        manager->setProperty(kFileFailures, causes);
    }
}

QString versionFileName()
{
    return QStringLiteral("indexversion.dat");
}

QLatin1String versionPrefix()
{
    return QLatin1String("current_idx_version=");
}

// A name the library's index files have now (64 hex digits) or had under the
// older digit rule (any number of hex digits, none at all included). Letter
// case is ignored: on a case-insensitive disk "AB.FFINDEX" is "ab.ffindex".
// Another program's "movie.mkv.ffindex" is none of them.
bool isOwnIndexName(const QString &name)
{
    static const QRegularExpression own(QStringLiteral("\\A[0-9a-f]*\\.ffindex\\z"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch();
}

// The header of an index file that is a regular file of the folder itself
// (a FIFO would block the host, a link names a file elsewhere) and longer
// than the header; size is the file's.
bool readIndexHeader(const QString &path, QByteArray &header, qint64 *size = nullptr)
{
    QFile index;
    if (!VyrmOwnFile::openForReading(index, path) || index.size() <= kHeaderBytes)
        return false;
    if (size)
        *size = index.size();
    header = index.read(kHeaderBytes);
    return header.size() == kHeaderBytes;
}

// makeidx's file is its 128-byte header, 48 bytes per stream (count at 12)
// and 32 per packet record (count at 40): a file of another length was cut
// off or is not its.
bool hasIndexLength(const QByteArray &header, qint64 size)
{
    constexpr qint64 kToolHeaderBytes = 128;
    const qint64 streams = qFromLittleEndian<qint32>(header.constData() + 12);
    const qint64 records = qFromLittleEndian<qint64>(header.constData() + 40);
    // Counts no file could hold are refused before they are multiplied.
    if (streams < 0 || records < 0 || streams > size / 48 || records > size / 32)
        return false;
    return kToolHeaderBytes + 48 * streams + 32 * records == size;
}

// makeidx records the source's size and modification time (seconds, as
// stat gives them) at offsets 16 and 24. A key that names no regular file
// (a DVD title's key, a disc that is not inserted) has nothing to compare.
bool sourceMatchesHeader(const QString &source, const QByteArray &header)
{
    struct stat info;
    if (::stat(QFile::encodeName(source).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    return qFromLittleEndian<qint64>(header.constData() + 16) == qint64(info.st_size) &&
           qFromLittleEndian<qint64>(header.constData() + 24) == qint64(info.st_mtime);
}

// An unsigned decimal number with surrounding white space; 0 for anything
// else, also for numbers no header field could carry.
int unsignedNumber(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok && value <= uint(INT_MAX) ? int(value) : 0;
}

bool validPriority(VyrmASFfmSIndex::IndexTaskPriority priority)
{
    return uint(priority) <= uint(VyrmASFfmSIndex::HighPriority);
}

// A name that begins with "-" reaches the tool as "./-...": the same file,
// never read as an option. Other names are passed as they are.
QString toolArgument(const QString &path)
{
    return path.startsWith(QLatin1Char('-')) ? QLatin1String("./") + path : path;
}

QString computeToolPath()
{
    // Without the application object there is no bundle to look in; an
    // empty path never runs anything.
    if (!QCoreApplication::instance())
        return QString();
    const QString app = QCoreApplication::applicationDirPath();
    // "vud.mac" is the folder of the host's macOS bundle that holds its tools;
    // the name is the bundle's, not a typo to mend.
    QString path = app + QLatin1String("/vud.mac") + QLatin1String("/makeidx");
    if (!QFileInfo::exists(path))
        path = app + QLatin1String("/makeidx");
    // A host without a bundle (a Linux package) runs the installed tool.
    if (!QFileInfo::exists(path) && QFileInfo::exists(installedToolPath()))
        path = installedToolPath();
    return QDir::toNativeSeparators(path);
}

QString &toolOverride()
{
    static QString path;
    return path;
}

// Whether count more descriptors can be opened now, by opening them; a start
// without them would fail half-way with only Qt's own warnings.
bool descriptorsFree(int count)
{
#ifdef Q_OS_UNIX
    int fds[kStartDescriptors + kSpareDescriptors];
    Q_ASSERT(count <= int(sizeof fds / sizeof *fds));
    int opened = 0;
    fds[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fds[0] >= 0)
        for (opened = 1; opened < count; ++opened)
            if ((fds[opened] = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 0)) < 0)
                break;
    for (int i = 0; i < opened; ++i)
        ::close(fds[i]);
    return opened == count;
#else
    Q_UNUSED(count)
    return true;
#endif
}
} // namespace

IndexPathProblem indexPathProblem(const QString &indexFile)
{
    // makeidx writes INDEX.XXXXXX first and keeps 16 bytes of room for it.
    constexpr int kTemporaryRoom = 16;
    const QByteArray path = QFile::encodeName(indexFile);
    if (path.size() + kTemporaryRoom > PATH_MAX)
        return IndexPathProblem::TooLong;
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return IndexPathProblem::NameTaken;
    return IndexPathProblem::None;
}

VyrmFailure indexFileFailure(const VyrmASFfmSIndex *index, const QString &file)
{
    const QVariant cause = index->property(kFileFailures).toHash().value(file);
    return cause.isValid() ? VyrmFailure(cause.toInt()) : VyrmFailure::None;
}

bool indexThreadCanServe(const QObject *manager)
{
    // The reports of a run arrive through the event loop of the manager's
    // thread: the application's thread runs one sooner or later, another
    // thread only while it is inside one (a pool thread never is).
    QThread *own = manager->thread();
    if (own != QThread::currentThread())
        return false;
    const QCoreApplication *app = QCoreApplication::instance();
    return (app && own == app->thread()) || own->loopLevel() > 0;
}

QString indexToolPath()
{
    if (!toolOverride().isEmpty())
        return toolOverride();
    static const QString path = computeToolPath();
    return path;
}

void VyrmASFfmSIndex::setToolPath(const QString &path)
{
    // Absolute, so that a bare name is never looked up in PATH.
    toolOverride() =
        path.isEmpty() ? path : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString VyrmASFfmSIndex::toolPath()
{
    return indexToolPath();
}

VyrmASFfmSIndex::VyrmASFfmSIndex(QObject *parent) : QObject(parent) {}

VyrmASFfmSIndex::~VyrmASFfmSIndex()
{
    tasks.clear();
    QList<QProcess *> processes = running.values();
    running.clear();
    for (const QPointer<QProcess> &p : std::as_const(retired))
        if (p && !processes.contains(p.data()))
            processes.append(p.data());
    retired.clear();
    // No process outlives the manager, and none reports to it any more. All
    // are asked to end first, so that the tools remove their temporary files
    // side by side, then what is left after the grace time is killed.
    // Qt says Running only once its event loop has seen the exec, which can
    // be long after the tool began to write, and no event loop will run for
    // these any more: learn it here, so that a tool that runs is asked to
    // end (and removes its temporary file) rather than killed.
    const QDeadlineTimer grace(kTerminateWaitMs);
    for (QProcess *p : std::as_const(processes)) {
        disconnect(p, nullptr, this, nullptr);
        if (p->state() == QProcess::Starting)
            p->waitForStarted(int(qMax<qint64>(0, grace.remainingTime())));
        static_cast<VyrmIndexProcess *>(p)->askToEnd();
    }
    for (QProcess *p : std::as_const(processes)) {
        if (p->state() == QProcess::NotRunning ||
            p->waitForFinished(int(qMax<qint64>(0, grace.remainingTime()))))
            continue;
        p->kill();
        p->waitForFinished(kTerminateWaitMs);
    }
    // A manager deleted from its own processFinished is inside the report of
    // one of these processes, which Qt still uses when the report returns.
    const QObject *reporting = sender();
    for (QProcess *p : std::as_const(processes)) {
        if (p == reporting)
            p->deleteLater();
        else
            delete p;
    }
}

void VyrmASFfmSIndex::setIndexFileDir(const QString &dir)
{
    clearLastFailure();
    hostNamedDir = !dir.isEmpty();
    // Nothing here can be created or deleted; said once, as the runs will fail.
    if (hostNamedDir && !QFileInfo(dir).isDir())
        logFailure(VyrmFailure::IndexDirNotAFolder);
    // Not withTrailingSeparator: the host's manager adds "/" after a final
    // "\" too, and the index files it made are found again by those names.
    indexDir = dir;
    if (!indexDir.endsWith(QLatin1Char('/')))
        indexDir += QLatin1Char('/');
    initIndexFileVersion();
}

bool VyrmASFfmSIndex::directoryNamed() const
{
    return hostNamedDir;
}

bool VyrmASFfmSIndex::initIndexFileVersion()
{
    // No answer (a missing, silent, crashed or slow tool, or "version:0") is
    // not another version: the folder keeps its files and its version file,
    // or its lack of one, until the tool answers.
    if (!queryToolVersion())
        return true;
    if (!QFileInfo::exists(indexDir + versionFileName())) {
        delAllIdxFile();
        createIdxVerFile();
    }
    const int stored = readCurrIdxVer();
    const int reported = newIdxVersion;
    if (reported != stored) {
        delAllIdxFile();
        writeCurrIdxVer(reported);
    }
    return true;
}

QString VyrmASFfmSIndex::createUniqueOutputFileName(const QString &file) const
{
    return indexFileName(indexDir, file);
}

void VyrmASFfmSIndex::delAllIdxFile()
{
    if (!directoryNamed())
        return;
    // Hidden and System: the digit rule's ".ffindex" and dangling links are
    // ours too. A folder under such a name is not removed.
    const QDir dir(indexDir);
    const QStringList names =
        dir.entryList(QStringList(QStringLiteral("*") + QLatin1String(".ffindex")),
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        if (isOwnIndexName(name))
            QFile::remove(indexDir + name);
}

void VyrmASFfmSIndex::createIdxVerFile()
{
    if (!directoryNamed())
        return;
    // Only where nothing has the name: a file (or a link, even a dangling
    // one) that is there or appears meanwhile is never touched.
    VyrmOwnFile::createNew(indexDir + versionFileName(),
                           QByteArray(versionPrefix().latin1()) + "0\n");
}

int VyrmASFfmSIndex::readCurrIdxVer()
{
    // Only a regular file of the folder itself: a FIFO would block the host,
    // a link would name a file elsewhere.
    QFile file;
    if (!VyrmOwnFile::openForReading(file, indexDir + versionFileName()))
        return 0;
    QString line = QString::fromLatin1(file.readLine(kMaxLineBytes));
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (line.isEmpty() || !line.startsWith(versionPrefix()))
        return 0;
    return unsignedNumber(line.mid(versionPrefix().size()));
}

int VyrmASFfmSIndex::writeCurrIdxVer(int version)
{
    if (!directoryNamed())
        return 0;
    // A new file renamed over the old one: a link is replaced, not written
    // through, and a reader never sees a half-written version.
    const QByteArray text = versionPrefix().latin1() + QByteArray::number(version) + '\n';
    if (!VyrmOwnFile::replace(indexDir + versionFileName(), text)) {
        logFailure(VyrmFailure::VersionFileNotWritten);
        return 0;
    }
    return version;
}

int VyrmASFfmSIndex::readNewIdxVer()
{
    queryToolVersion();
    return newIdxVersion;
}

bool VyrmASFfmSIndex::queryToolVersion()
{
    VyrmIndexProcess process;
    connect(&process, &QProcess::readyReadStandardOutput, this,
            &VyrmASFfmSIndex::slt_readyReadStandardOutput);
    // Never read; discarded so that it cannot pile up.
    process.setStandardErrorFile(QProcess::nullDevice());
    bool answered = false;
    for (int attempt = 0; attempt < kVersionAttempts && !answered; ++attempt) {
        versionLine.clear();
        versionFound = false;
        versionOutputEnded = false;
        // "--verion" (sic) is what the host's tool answers; a tool that knows
        // only "--version" would not be asked the right question.
        process.start(indexToolPath(), QStringList(QStringLiteral("--verion")),
                      QIODevice::ReadWrite);
        const bool finished = process.waitForFinished(kVersionWaitMs);
        if (!finished && process.state() != QProcess::NotRunning) {
            process.terminate();
            // A process object cannot be started again while it runs.
            if (!process.waitForFinished(kTerminateWaitMs)) {
                process.kill();
                process.waitForFinished(kTerminateWaitMs);
            }
        }
        drainVersionOutput(&process);
        // The last line may come without a line feed.
        versionOutputEnded = true;
        parseVersionLine();
        answered =
            finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    disconnect(&process, nullptr, this, nullptr);
    // An answer is a version line with a positive number from a run that
    // exited with 0; the tool version keeps what any query delivered.
    answered = answered && versionFound && newIdxVersion > 0;
    if (!answered)
        logFailure(VyrmFailure::NoToolVersion);
    return answered;
}

void VyrmASFfmSIndex::slt_readyReadStandardOutput()
{
    if (auto *process = qobject_cast<QProcess *>(sender()))
        drainVersionOutput(process);
}

int VyrmASFfmSIndex::scanVersionOutput(QIODevice *output)
{
    versionLine.clear();
    versionFound = false;
    versionOutputEnded = false;
    drainVersionOutput(output);
    versionOutputEnded = true;
    parseVersionLine();
    return newIdxVersion;
}

void VyrmASFfmSIndex::drainVersionOutput(QIODevice *output)
{
    char chunk[kReadChunk];
    // Everything available is taken out of the process's buffer, so hostile
    // output cannot pile up; only a bounded partial line is kept.
    for (;;) {
        const qint64 n = output->read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        if (versionFound || versionOutputEnded)
            continue;
        for (qint64 i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\0') {
                // The text of this report ends at a NUL byte.
                parseVersionLine();
                versionLine.clear();
                break;
            }
            if (c == '\n') {
                parseVersionLine();
                versionLine.clear();
                if (versionFound)
                    break;
                continue;
            }
            if (versionLine.size() <= kMaxLineBytes)
                versionLine.append(c);
        }
    }
}

void VyrmASFfmSIndex::parseVersionLine()
{
    if (versionFound || versionLine.size() > kMaxLineBytes)
        return;
    const QString line = QString::fromLatin1(versionLine);
    if (!line.startsWith(QLatin1String("version:")))
        return;
    newIdxVersion = unsignedNumber(line.mid(8));
    versionFound = true;
}

int VyrmASFfmSIndex::IndexHeaderInfo(const QString &file, indexHeaderType type)
{
    QByteArray header;
    if (!readIndexHeader(createUniqueOutputFileName(file), header))
        return -1;
    switch (type) {
    case HeaderIndexVersion:
        return qFromLittleEndian<qint32>(header.constData() + 4);
    case HeaderFrameRateType:
        return qFromLittleEndian<qint32>(header.constData() + 88);
    }
    return -1;
}

int VyrmASFfmSIndex::framRateType(const QString &file)
{
    return IndexHeaderInfo(file, HeaderFrameRateType);
}

bool VyrmASFfmSIndex::isFinished(const QString &file)
{
    // Version 0 means the tool has not answered: nothing is valid then,
    // also not a header that happens to hold 0.
    if (newIdxVersion <= 0)
        return false;
    QByteArray header;
    qint64 size = 0;
    if (!readIndexHeader(createUniqueOutputFileName(file), header, &size))
        return false;
    // An index of what the source's name held before is not its index, and
    // a cut-off one is no index.
    return qFromLittleEndian<qint32>(header.constData() + 4) == newIdxVersion &&
           hasIndexLength(header, size) && sourceMatchesHeader(file, header);
}

int VyrmASFfmSIndex::indexFileState(const QString &file)
{
    if (isFinished(file))
        return StateFinished;
    if (running.contains(file))
        return StateIndexing;
    if (failed.contains(file))
        return StateFailed;
    for (const IndexTask &task : std::as_const(tasks))
        if (task.file == file)
            return StateQueued;
    return StateUnknown;
}

bool VyrmASFfmSIndex::removeIndexFile(const QString &file)
{
    if (!directoryNamed()) {
        logFailure(VyrmFailure::RemoveWithoutIndexDir);
        return false;
    }
    return QFile::remove(createUniqueOutputFileName(file));
}

int VyrmASFfmSIndex::start(const QString &file, IndexTaskPriority priority,
                           const QStringList &arguments)
{
    if (!validPriority(priority) || !servedHere(this, VyrmFailure::WrongThreadStart))
        return StateUnknown;
    const int result = addTaskToList(file, priority, arguments);
    startNewTask();
    return result;
}

int VyrmASFfmSIndex::start(const QStringList &files, IndexTaskPriority priority,
                           const QStringList &arguments)
{
    if (!validPriority(priority) || !servedHere(this, VyrmFailure::WrongThreadStart))
        return 0;
    for (const QString &file : files) {
        addTaskToList(file, priority, arguments);
        startNewTask();
    }
    return 0;
}

int VyrmASFfmSIndex::addTaskToList(const QString &file, IndexTaskPriority priority,
                                   const QStringList &arguments)
{
    if (!validPriority(priority) || !servedHere(this, VyrmFailure::WrongThreadAddTaskToList))
        return StateUnknown;
    if (running.contains(file))
        return StateIndexing;
    if (isFinished(file))
        return StateFinished;
    const IndexTask task{file, priority, arguments};
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).file != file)
            continue;
        if (tasks.at(i).priority == priority) {
            tasks[i].arguments = arguments;
            return StateQueued;
        }
        tasks.removeAt(i);
        break;
    }
    insertTask(task);
    return StateQueued;
}

void VyrmASFfmSIndex::insertTask(const IndexTask &task)
{
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).priority <= task.priority) {
            tasks.insert(i, task);
            return;
        }
    }
    tasks.append(task);
}

void VyrmASFfmSIndex::startNewTask()
{
    if (tasks.isEmpty() || !servedHere(this, VyrmFailure::WrongThreadStartNewTask))
        return;
    // A task that starts nothing (its file is gone, the tool is missing) is
    // dropped and the decision made again: the tasks behind it would
    // otherwise wait for a report that never comes.
    while (!tasks.isEmpty()) {
        const int i = nextStartableTask();
        if (i < 0)
            return;
        // Out of the queue before the start: a failed start reports at
        // once and makes its own start decision, which must not pick this
        // task a second time.
        const IndexTask chosen = tasks.takeAt(i);
        switch (launch(chosen.file, chosen.arguments)) {
        case Launch::Started:
            return;
        case Launch::Dropped:
            break;
        case Launch::Wait:
            // Back to its place until a run ends and frees descriptors.
            tasks.insert(i, chosen);
            return;
        }
    }
}

int VyrmASFfmSIndex::nextStartableTask() const
{
    QStringList discsInUse;
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        QString disc;
        if (Vyr::isInDisc(it.key(), disc) && !discsInUse.contains(disc))
            discsInUse.append(disc);
    }
    for (int i = 0; i < tasks.size(); ++i) {
        const IndexTask &task = tasks.at(i);
        // The queue is in priority order: past the high ones, the limit
        // turns every task away alike.
        if (task.priority != HighPriority &&
            (maxParallel == 0 || (maxParallel > 0 && running.size() >= maxParallel)))
            return -1;
        if (!discsInUse.isEmpty()) {
            QString disc;
            if (Vyr::isInDisc(task.file, disc) && discsInUse.contains(disc))
                continue;
        }
        return i;
    }
    return -1;
}

void VyrmASFfmSIndex::makeIndex(const QString &file, const QStringList &arguments)
{
    if (servedHere(this, VyrmFailure::WrongThreadMakeIndex) &&
        launch(file, arguments) == Launch::Wait)
        failFile(this, file, VyrmFailure::NoDescriptors);
}

bool VyrmASFfmSIndex::runsPending() const
{
    if (!running.isEmpty())
        return true;
    for (const QPointer<QProcess> &p : retired)
        if (p && p->state() != QProcess::NotRunning)
            return true;
    return false;
}

VyrmASFfmSIndex::Launch VyrmASFfmSIndex::launch(const QString &file, const QStringList &arguments)
{
    // A new request starts without the cause of the last.
    QVariantHash causes = property(kFileFailures).toHash();
    if (causes.remove(file))
        setProperty(kFileFailures, causes);
    if (!QFileInfo::exists(file)) {
        failFile(this, file, VyrmFailure::IndexSourceMissing);
        return Launch::Dropped;
    }
    // The tool writes the index file: never into a directory that stands
    // in for one the host did not name.
    if (!directoryNamed()) {
        failFile(this, file, VyrmFailure::NoIndexDir);
        return Launch::Dropped;
    }
    const QString tool = indexToolPath();
    if (tool.isEmpty() || !QFileInfo::exists(tool)) {
        failFile(this, file, VyrmFailure::ToolMissing);
        return Launch::Dropped;
    }
    // Out of descriptors: a run that ends frees some, so wait for one; with
    // none left to end, nothing will change.
    if (!descriptorsFree(kStartDescriptors + kSpareDescriptors)) {
        if (runsPending())
            return Launch::Wait;
        failFile(this, file, VyrmFailure::NoDescriptors);
        return Launch::Dropped;
    }
    // The run still starts and fails, so that its end is reported as usual;
    // the log says why.
    const IndexPathProblem problem = indexPathProblem(createUniqueOutputFileName(file));
    if (problem == IndexPathProblem::TooLong)
        failFile(this, file, VyrmFailure::IndexPathTooLong);
    else if (problem == IndexPathProblem::NameTaken)
        failFile(this, file, VyrmFailure::IndexNameTaken);
    auto *process = new VyrmIndexProcess;
    QStringList list = arguments;
    if (list.isEmpty())
        list << QStringLiteral("-t") << QStringLiteral("-1") << QStringLiteral("-s")
             << QStringLiteral("3");
    list << toolArgument(file) << toolArgument(createUniqueOutputFileName(file));
    // The output is never read; discarding it keeps it from piling up.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &VyrmASFfmSIndex::slt_finished);
    connect(process, &QProcess::errorOccurred, this, &VyrmASFfmSIndex::slt_error);
    if (QProcess *previous = running.value(file))
        retire(previous);
    running.insert(file, process);
    // A run that does not end (a source that never ends, a hung tool) is
    // stopped and reported like a crash; the timer goes with the process.
    if (runLimitMs > 0) {
        auto *limit = new QTimer(process);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, process, [process] { process->stop(kTerminateWaitMs); });
        limit->start(runLimitMs);
    }
    process->start(tool, list, QIODevice::ReadWrite);
    return Launch::Started;
}

int VyrmASFfmSIndex::remove(const QString &file)
{
    if (!servedHere(this, VyrmFailure::WrongThreadRemove))
        return 0;
    const auto it = running.find(file);
    if (it != running.end()) {
        QProcess *process = it.value();
        running.erase(it);
        retire(process);
        removeIndexFile(file);
        // A kill lands a moment later: a run that was starting can still
        // write its partial index; its last report removes that again.
        process->setProperty(kRemovedFile, file);
        startNewTask();
        return 1;
    }
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).file == file) {
            tasks.removeAt(i);
            return 1;
        }
    }
    return 0;
}

int VyrmASFfmSIndex::remove(const QStringList &files)
{
    int removed = 0;
    for (const QString &file : files)
        removed += remove(file) == 1 ? 1 : 0;
    return removed;
}

int VyrmASFfmSIndex::changeTaskPriority(const QString &file, IndexTaskPriority priority)
{
    if (!servedHere(this, VyrmFailure::WrongThreadChangeTaskPriority))
        return StateUnknown;
    for (const IndexTask &task : std::as_const(tasks)) {
        if (task.file != file)
            continue;
        if (!validPriority(priority))
            return StateUnknown;
        const QStringList arguments = task.arguments;
        const int result = addTaskToList(file, priority, arguments);
        startNewTask();
        return result;
    }
    return -1;
}

QStringList VyrmASFfmSIndex::unhandledFiles(const QStringList &files)
{
    QStringList unhandled;
    for (const QString &file : files)
        if (!isFinished(file))
            unhandled.append(file);
    return unhandled;
}

bool VyrmASFfmSIndex::clearAllTasks(bool killRunning)
{
    if (!servedHere(this, VyrmFailure::WrongThreadClearAllTasks))
        return false;
    tasks.clear();
    if (killRunning) {
        const QList<QProcess *> processes = running.values();
        running.clear();
        for (QProcess *process : processes)
            retire(process);
    }
    return false;
}

QStringList VyrmASFfmSIndex::queuedFiles() const
{
    QStringList files;
    for (const IndexTask &task : tasks)
        files.append(task.file);
    return files;
}

QString VyrmASFfmSIndex::runningFileOf(const QObject *process) const
{
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        if (it.value() == process)
            return it.key();
    return QString();
}

void VyrmASFfmSIndex::retire(QProcess *process)
{
    // Its reports still arrive and only make start decisions; the finished
    // report releases it.
    static_cast<VyrmIndexProcess *>(process)->stop(kTerminateWaitMs);
    if (!retired.contains(process))
        retired.append(process);
}

void VyrmASFfmSIndex::release(QProcess *process)
{
    retired.removeAll(process);
    const QString removed = process->property(kRemovedFile).toString();
    if (!removed.isEmpty() && !running.contains(removed) && !isFinished(removed))
        removeIndexFile(removed);
    process->deleteLater();
}

void VyrmASFfmSIndex::slt_finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    Q_UNUSED(exitCode)
    Q_UNUSED(exitStatus)
    auto *process = qobject_cast<QProcess *>(sender());
    const QString name = runningFileOf(sender());
    if (!name.isNull()) {
        if (!isFinished(name)) {
            failed.append(name);
            failFile(this, name, VyrmFailure::RunWithoutIndex);
        }
        const QPointer<VyrmASFfmSIndex> alive(this);
        Q_EMIT processFinished(name);
        // A receiver may have deleted the manager (which took the process
        // along), or removed the run and started another for name.
        if (!alive)
            return;
        if (running.value(name) == process)
            running.remove(name);
    }
    // The finished report is a process's last one.
    if (process)
        release(process);
    startNewTask();
}

void VyrmASFfmSIndex::slt_error(QProcess::ProcessError error)
{
    auto *process = qobject_cast<QProcess *>(sender());
    const QString name = runningFileOf(sender());
    if (!name.isNull()) {
        if (!isFinished(name)) {
            failed.append(name);
            failFile(this, name, VyrmFailure::RunError);
        }
        running.remove(name);
    }
    if (process) {
        if (error == QProcess::FailedToStart) {
            // No finished report follows a start that failed.
            release(process);
        } else if (error != QProcess::Crashed) {
            // A run that cannot be read from or written to any more still
            // runs: stop it; its finished report releases it. A crashed one
            // is already gone and its finished report follows at once.
            retire(process);
        }
    }
    startNewTask();
}
