// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include "vyrmfailures_p.h"

#include <QString>

// Appends one printf-formatted line (at most 1023 bytes) to the host's
// diagnostic log in the temporary directory; never fails loudly.
void writeLog(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);

// Writes the two-line failure entry of failure's row: "unit(number): in
// function : time 00000000" and an empty line. Every failure site calls this
// and nothing else; a failure that fails its call becomes this thread's
// lastFailure().
void logFailure(VyrmFailure failure);

// Why this thread's last failing call failed: the last failure logged since
// clearLastFailure() whose row fails its call; None when there is none. The
// calls that can fail clear it as they start.
VyrmFailure lastFailure();
void clearLastFailure();
// Makes failure the cause again, where an entry logged after it (a text lost
// from a script that was not written) is the smaller loss.
void keepAsLastFailure(VyrmFailure failure);

// Why the log file at path could not take an entry now, as a program says it
// after the file's name ("cannot be written"); empty when it can. Probes as
// the log opens it: appending leaves an existing file as it is, and a
// missing one is created only by the first entry.
QString logFileProblem(const QString &path);
// The log file an entry of this thread could not be written to since the
// last call, with logFileProblem()'s reason (empty, empty when every entry
// reached its file); the call forgets it.
struct LogWriteProblem
{
    QString path;
    QString problem;
};
LogWriteProblem takeLogWriteProblem();
