// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Shared by the index manager's test programs.
#pragma once

#include "testsupport.h"

#include <QtTest>

namespace ffmsindextest {

using ::readFile;
using ::writeFile;

// A header of size bytes with version at offset 4 and type at offset 88.
inline QByteArray indexHeader(int size, qint32 version, qint32 type)
{
    QByteArray data(qMax(size, 92), '\0');
    for (int i = 0; i < 4; ++i) {
        data[4 + i] = char(quint32(version) >> (8 * i));
        data[88 + i] = char(quint32(type) >> (8 * i));
    }
    data.truncate(size);
    return data;
}

} // namespace ffmsindextest
