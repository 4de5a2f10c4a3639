/*
 * Gathers output in memory and writes it to the file in blocks; a failed write is only remembered
 * until finish() reports it.
 */
#include "assscriptoutput_p.h"

void AssScriptOutput::line(const QString &text, const char *end)
{
    const QByteArray utf8 = text.toUtf8();
    bytes(utf8.constData(), utf8.size(), end);
}

void AssScriptOutput::bytes(const char *data, int size, const char *end)
{
    m_buffer.append(data, size);
    m_buffer.append(end);
    if (m_buffer.size() >= kBlock)
        flush();
}

// Adds no line end and never flushes by itself, however large the buffer grows.
void AssScriptOutput::raw(const char *data, int size)
{
    m_buffer.append(data, size);
}

bool AssScriptOutput::finish()
{
    flush();
    // Taken before close(), which can reset the error or fail itself.
    const bool written = m_written && m_file.error() == QFileDevice::NoError;
    m_file.close();
    return written && m_file.error() == QFileDevice::NoError;
}

void AssScriptOutput::flush()
{
    if (m_file.write(m_buffer) != m_buffer.size())
        m_written = false;
    m_buffer.resize(0);
}
