// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the tests; not installed.

// What every test program shares: files, the isolated temporary directory
// and its diagnostic log, child processes, and golden text compared line by
// line. One header, so that there is one way to do each.

#include "testmain.h"
#include "vyreffectmodel.h"
#include "vyreffectmodeljson.h"
#include "vyrjsonreader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <ctime>
#include <unistd.h>

// The whole file; empty when it cannot be read (*found says which).
inline QByteArray readFile(const QString &path, bool *found = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (found)
        *found = opened;
    return opened ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

// A child process run to its end (killed after timeoutMs).
struct ProgramRun
{
    int exitCode = -1; // -1 when the program crashed or did not finish
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// env empty: the test's own environment.
inline ProgramRun runProgram(const QString &program, const QStringList &args,
                             const QString &workDir = QString(), int timeoutMs = 30000,
                             const QProcessEnvironment &env = QProcessEnvironment())
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    if (!r.crashed)
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A joint's effect model as a project file gives it: a transition of
// lengthMs milliseconds, switched on by its "_checkstate" (which the
// generator reads before the item's own check state).
inline QJsonObject transitionJson(int lengthMs, const QJsonValue &checkState = 2,
                                  const QString &pattern = QStringLiteral("Dissolve"))
{
    const QJsonObject data{{QStringLiteral("_checkstate"), checkState},
                           {QStringLiteral("trans_pattern"), pattern},
                           {QStringLiteral("trans_length"), lengthMs}};
    return {{QStringLiteral("groups"), QJsonObject{{QStringLiteral("Transition"),
                                                    QJsonObject{{QStringLiteral("data"), data}}}}}};
}

// A child of this process as /proc shows it (zombies included).
struct ChildProcess
{
    int pid = 0;
    QByteArray name;
    char state = 0;
};

inline QList<ChildProcess> childProcesses()
{
    QList<ChildProcess> children;
    const QByteArray self = QByteArray::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // pid (comm) state ppid ...; comm may hold blanks, so split after ")".
        const int open = stat.indexOf('(');
        const int close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields.at(1) != self || fields.at(0).isEmpty())
            continue;
        children.append({pid, stat.mid(open + 1, close - open - 1), fields.at(0).at(0)});
    }
    return children;
}

// text in UTF-8, UTF-16 or UTF-32 (LE or BE), without a byte-order mark.
inline QByteArray encoded(const QString &text, const QByteArray &encoding)
{
    if (encoding == "UTF-8")
        return text.toUtf8();
    const bool little = encoding.endsWith("LE");
    const auto append = [&](QByteArray &bytes, uint unit, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char(unit >> (8 * (little ? i : size - 1 - i))));
    };
    QByteArray bytes;
    if (encoding.startsWith("UTF-32")) {
        for (const uint c : text.toUcs4())
            append(bytes, c, 4);
    } else {
        for (const QChar c : text)
            append(bytes, c.unicode(), 2);
    }
    return bytes;
}

// An effect model read from its project-file JSON ("groups", "audioEffect",
// ...), so that a fixture obeys the rules a host's project does; false, with
// the fault in *error, when the JSON is not a model.
inline bool readModel(const QJsonObject &json, VyrEffectModel &model, QString *error = nullptr)
{
    VyrJsonReader reader;
    const bool read = VyrEffectModelJson::read(json, QString(), model, reader);
    if (error)
        *error = reader.error();
    return read;
}

// Other spellings of file in its folder d: "link.ass" (a symbolic link),
// "hard.ass" (a hard link) and "linked-dir" (a link to the folder itself).
inline bool makeOtherSpellings(const QDir &d, const QString &file)
{
    return QFile::link(file, d.filePath(QStringLiteral("link.ass"))) &&
           ::link(QFile::encodeName(file).constData(),
                  QFile::encodeName(d.filePath(QStringLiteral("hard.ass"))).constData()) == 0 &&
           QFile::link(d.path(), d.filePath(QStringLiteral("linked-dir")));
}

// An argument list from literals, texts and lists: L("-o", path, more).
namespace TestArgs {

inline QString text(const char *s)
{
    return QString::fromUtf8(s);
}
inline QString text(const QString &s)
{
    return s;
}
inline QStringList text(const QStringList &s)
{
    return s;
}

template<typename... Parts> QStringList L(const Parts &...parts)
{
    QStringList list;
    (list << ... << text(parts));
    return list;
}

} // namespace TestArgs

// The command-line tool of this build.
// This process's processor time in milliseconds. Timing checks compare it,
// not the wall clock, which a loaded machine (a package build's parallel
// tests on few cores) stretches unevenly between two runs.
inline qint64 processorMs()
{
    return qint64(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

inline QString vyrmavsPath()
{
    return QStringLiteral(VYRM_BIN_DIR "/vyrmavs");
}

// vyrmavs's default log lies in its user's runtime folder; a run in
// cliLogEnvironment(dir) has dir (a folder of this user's alone, as a
// QTemporaryDir is) as that folder, and its log at cliLogPath(dir).
inline QProcessEnvironment cliLogEnvironment(const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    return env;
}

inline QString cliLogPath(const QString &dir)
{
    return dir + QLatin1String("/vyrmavs/vyrmavs.1.log");
}

// The diagnostic log of this program, in the temporary directory that
// VYRM_TEST_MAIN gave it.
namespace TestTmpDir {

inline QString logPath(int number = 1)
{
    return QDir::tempPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           QStringLiteral(".%1.log").arg(number);
}

inline QByteArray readLog(int number = 1)
{
    return readFile(logPath(number));
}

inline void clearLogs()
{
    QFile::remove(logPath(1));
    QFile::remove(logPath(2));
}

// The log so far, which is then removed.
inline QByteArray takeLog()
{
    const QByteArray log = readLog();
    QFile::remove(logPath());
    return log;
}

// The log so far is one failure entry of unit at line from function, or
// empty when line is 0; the log is then removed.
inline void checkOneEntry(const char *unit, int line, const QString &function)
{
    const QByteArray log = takeLog();
    if (line == 0) {
        QCOMPARE(log, QByteArray());
        return;
    }
    const QRegularExpression entry(
        QStringLiteral(
            "^%1\\(%2\\): in %3 : \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d 00000000\n\n$")
            .arg(QLatin1String(unit))
            .arg(line)
            .arg(QRegularExpression::escape(function)));
    QVERIFY2(entry.match(QString::fromUtf8(log)).hasMatch(), log.constData());
}

// Log entries whose first line names function.
inline int entries(const char *function)
{
    return int(readLog().count(QByteArray(QByteArray(": in ") + function + " : ")));
}

} // namespace TestTmpDir

namespace TestLines {

inline QString visible(const QString &line)
{
    return QString(line).replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

inline bool same(const QStringList &got, const QStringList &expected, QString *why)
{
    for (int i = 0; i < qMax(got.size(), expected.size()); ++i) {
        const QString g = i < got.size() ? got.at(i) : QStringLiteral("<end>");
        const QString e = i < expected.size() ? expected.at(i) : QStringLiteral("<end>");
        if (g != e) {
            *why = QStringLiteral("line %1 differs:\n  got      %2\n  expected %3")
                       .arg(i + 1)
                       .arg(visible(g), visible(e));
            return false;
        }
    }
    return true;
}

// Bytes split at line feeds and compared as bytes; a carriage return is
// shown as \r in the message.
inline bool same(const QByteArray &got, const QByteArray &expected, QString *why)
{
    const QList<QByteArray> g = got.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (int i = 0; i < qMax(g.size(), e.size()); ++i) {
        if (i < g.size() && i < e.size() && g.at(i) == e.at(i))
            continue;
        const QString gl = i < g.size() ? QString::fromUtf8(g.at(i)) : QStringLiteral("<end>");
        const QString el = i < e.size() ? QString::fromUtf8(e.at(i)) : QStringLiteral("<end>");
        *why = QStringLiteral("line %1 differs:\n  got      %2\n  expected %3")
                   .arg(i + 1)
                   .arg(visible(gl), visible(el));
        return false;
    }
    return true;
}

// VYRM_UPDATE_GOLDEN=1 makes a golden test write what it got into its
// expected file (in the form the test reads it) instead of comparing; the
// test then fails, so that every rewritten file is looked at in git diff.
inline bool updatingGolden()
{
    return qEnvironmentVariableIntValue("VYRM_UPDATE_GOLDEN") == 1;
}

} // namespace TestLines

// Golden text: fails naming the first line that differs.
#define COMPARE_LINES(got, expected)                                                               \
    do {                                                                                           \
        QString why_;                                                                              \
        QVERIFY2(TestLines::same(got, expected, &why_), qPrintable(why_));                         \
    } while (false)
