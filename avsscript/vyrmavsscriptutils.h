#pragma once

#include "vyrmavsscript_export.h"

#include <QString>

namespace VyrmAvsScriptUtils {
// Processors of this machine, at least 1; asked once per process.
VYRMAVSSCRIPT_EXPORT int cpuNumber();
} // namespace VyrmAvsScriptUtils

// A new file path in dir: a braced UUID followed by suffix (".png").
VYRMAVSSCRIPT_EXPORT QString makeUniqueFileName(const QString &dir, const QString &suffix);

// A decimal number text rounded down to a multiple of 4; not a number reads as 0.
VYRMAVSSCRIPT_EXPORT QString roundTo4Multi(QString number);
