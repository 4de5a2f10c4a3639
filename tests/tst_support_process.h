#pragma once

// Runs a program to its end for the tests that drive the command-line tools.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int exitCode = -1; // -1 when the program crashed or did not finish
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// env, when not empty, replaces the program's environment.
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
