// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyreffectdata_export.h"

#include <QMap>
#include <QString>

// Maps a transition's "trans_pattern" text to its pattern file name.
//
// patternFile is the first virtual function, as in the host's parser: the
// library calls it through vtable slot 0, so nothing virtual may come before
// it (the destructor follows). Its argument and result forms (const
// reference, const member) are this stand-in's choice where the host's
// documentation leaves them open.
class VYREFFECTDATA_EXPORT VyrmTransParser
{
public:
    VyrmTransParser() = default;

    // The pattern file name (in the pattern directory), empty when unknown.
    virtual QString patternFile(const QString &pattern) const;
    virtual ~VyrmTransParser();

    void setPatternFile(const QString &pattern, const QString &file);

private:
    QMap<QString, QString> table;
};
