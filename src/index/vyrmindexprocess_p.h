// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QProcess>

// A child process of the index manager that cannot outlive the thread that
// started it: on Linux the child asks the kernel for SIGTERM when that thread
// ends (also when the program is killed), and gives up at once when its parent
// is gone before it could ask. Elsewhere it is a plain QProcess.
class VyrmIndexProcess : public QProcess
{
public:
    explicit VyrmIndexProcess(QObject *parent = nullptr);

    // SIGTERM, so that the tool removes its temporary file (SIGKILL while
    // it is still starting).
    void askToEnd();
    // askToEnd, then SIGKILL for a tool still running after graceMs.
    void stop(int graceMs);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override;
#endif

private:
    // Runs in the child between fork and exec: async-signal-safe calls only.
    static void endWithParent(qint64 parent);
    qint64 parentPid;
};
