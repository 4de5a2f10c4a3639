// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QByteArray>
#include <QFile>
#include <QString>

// A rewritten script: UTF-8 lines, each followed by its line end, written in
// large blocks. It does not own the file, which must be open for writing.
class AssScriptOutput
{
public:
    // One block kept for the whole copy: reserved, the buffer survives being
    // emptied on both Qt versions, where growing it anew for each block
    // costs Qt 6 a copy into fresh pages at every step.
    explicit AssScriptOutput(QFile &file) : device(file) { buffer.reserve(2 * kBlock); }

    void line(const QString &text, const char *end = "\r\n");
    void bytes(const char *data, int size, const char *end = "\r\n");
    // Bytes with no line end of their own, such as a byte-order mark.
    void raw(const char *data, int size);
    // Writes what is pending and closes the file; false when any write failed.
    bool finish();

private:
    void flush();

    static constexpr int kBlock = 1 << 20;
    QFile &device;
    QByteArray buffer;
    bool allWritten = true;
};
