// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Internal to the tests: shared by the index manager's test programs.
#pragma once

#include "testsupport.h"

#include <QtTest>

#include <sys/stat.h>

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

// value as a little-endian integer of width bytes at offset at.
inline void putLittleEndian(QByteArray &data, int at, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        data[at + i] = char(value >> (8 * i));
}

// A 128-byte header for source as the tool writes it: with the source's size
// and modification time at offsets 16 and 24.
inline QByteArray indexHeaderFor(const QString &source, qint32 version, qint32 type)
{
    QByteArray data = indexHeader(128, version, type);
    struct stat info;
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return data;
    putLittleEndian(data, 16, quint64(info.st_size), 8);
    putLittleEndian(data, 24, quint64(info.st_mtime), 8);
    return data;
}

} // namespace ffmsindextest
