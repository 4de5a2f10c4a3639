// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmindexprocess_p.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

VyrmIndexProcess::VyrmIndexProcess(QObject *parent)
    : QProcess(parent), parentPid(QCoreApplication::applicationPid())
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const qint64 parentOfChild = parentPid;
    setChildProcessModifier([parentOfChild] { endWithParent(parentOfChild); });
#endif
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
void VyrmIndexProcess::setupChildProcess()
{
    endWithParent(parentPid);
}
#endif

void VyrmIndexProcess::endWithParent(qint64 parent)
{
#ifdef Q_OS_LINUX
    // A stop that lands before the exec must end the child, not run the
    // parent's handler in its copy (which could write into the parent's
    // pipes); an ignored signal stays ignored, as exec would keep it.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current = {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
            current.sa_handler != SIG_DFL)
            signal(sig, SIG_DFL);
    }
    // SIGTERM rather than SIGKILL: makeidx then removes its temporary file.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != pid_t(parent))
        _exit(127);
#else
    Q_UNUSED(parent)
#endif
}

void VyrmIndexProcess::askToEnd()
{
    // Running only once the tool has been executed: before that the child is
    // a copy of this program, whose SIGTERM handlers it would run, and it
    // has written nothing yet. (Qt learns of the exec through its event
    // loop; a caller without one settles the state first, see the manager's
    // destructor.)
    if (state() == Running)
        terminate();
    else if (state() == Starting)
        kill();
}

void VyrmIndexProcess::stop(int graceMs)
{
    if (state() == NotRunning)
        return;
    askToEnd();
    // The timer goes with the process object, and a kill of a process that
    // has ended meanwhile does nothing.
    QTimer::singleShot(graceMs, this, [this] {
        if (state() != NotRunning)
            kill();
    });
}
