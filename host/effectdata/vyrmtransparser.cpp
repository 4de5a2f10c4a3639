// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmtransparser.h"

VyrmTransParser::~VyrmTransParser() = default;

QString VyrmTransParser::patternFile(const QString &pattern) const
{
    // Looking up an unknown pattern adds no entry to the table.
    return table.value(pattern);
}

void VyrmTransParser::setPatternFile(const QString &pattern, const QString &file)
{
    // Setting a pattern again replaces its earlier file name.
    table.insert(pattern, file);
}
