// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrmavsscript_export.h"

#include <QString>

namespace VyrmAvsScriptUtils {
// Processors of this machine, at least 1; asked once per process.
VYRMAVSSCRIPT_EXPORT int cpuNumber();

// The folder of the diagnostic log, for a host whose system temporary folder
// is shared by several users (/tmp on Linux). Empty, the default, keeps
// QDir::tempPath(). Process-wide and not synchronised: set it at start-up,
// before anything is logged.
VYRMAVSSCRIPT_EXPORT void setLogDirectory(const QString &dir);
// The log file the next entry goes to: the log folder, the program's file
// name and ".1.log"; empty when nothing is logged (no application path).
VYRMAVSSCRIPT_EXPORT QString logFilePath();
} // namespace VyrmAvsScriptUtils

// A new file path in dir: a braced UUID followed by suffix (".png").
VYRMAVSSCRIPT_EXPORT QString makeUniqueFileName(const QString &dir, const QString &suffix);

// A decimal number text rounded down to a multiple of 4; not a number reads as 0.
VYRMAVSSCRIPT_EXPORT QString roundTo4Multi(QString number);
