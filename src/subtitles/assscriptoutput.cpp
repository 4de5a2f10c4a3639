// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "assscriptoutput_p.h"

// Gathers a script's bytes in memory and writes them out in blocks. A short write is only
// remembered, so finish() must be called last: it writes the remainder and reports the failure.
void AssScriptOutput::line(const QString &text, const char *end)
{
    const QByteArray utf8 = text.toUtf8();
    bytes(utf8.constData(), utf8.size(), end);
}

void AssScriptOutput::bytes(const char *data, int size, const char *end)
{
    buffer.append(data, size);
    buffer.append(end);
    if (buffer.size() >= kBlock)
        flush();
}

void AssScriptOutput::raw(const char *data, int size)
{
    buffer.append(data, size);
}

bool AssScriptOutput::finish()
{
    flush();
    // Taken before close(), which clears an earlier error when it succeeds.
    const bool written = allWritten && device.error() == QFileDevice::NoError;
    device.close();
    return written && device.error() == QFileDevice::NoError;
}

void AssScriptOutput::flush()
{
    if (device.write(buffer) != buffer.size())
        allWritten = false;
    buffer.resize(0);
}
