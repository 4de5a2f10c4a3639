// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

// Appends one printf-formatted line (at most 1023 bytes) to the host's
// diagnostic log in the temporary directory; never fails loudly.
void writeLog(QString format, ...);

// Writes the two-line failure entry: "unit(line): in function : time 00000000"
// and an empty line. Every failure site calls this and nothing else.
void logFailure(const char *unit, int line, const char *function);
