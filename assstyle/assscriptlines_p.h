#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <memory>

// A line's bytes inside the reader's buffer; data is null when the line is
// given as text instead.
struct AssRawLine
{
    const char *data = nullptr;
    int size = 0;
};

// The lines of an ASS/SSA script as a text stream gives them (without the
// line feed and one carriage return before it; a leading UTF-8 byte-order
// mark skipped), with the line end each one had. A UTF-8 script is read as
// bytes, so that the many lines that are copied unchanged are never decoded;
// a script with a UTF-16 or UTF-32 byte-order mark is decoded by a text
// stream. The reader does not own the file.
class AssScriptLines
{
public:
    explicit AssScriptLines(QFile &file);

    // The next line: its bytes in *raw when they are UTF-8 that passes
    // unchanged through decoding (valid until the next call), otherwise its
    // text in *text with *raw left null. False at the end.
    bool next(AssRawLine *raw, QString *text);
    bool next(QString *text);

    // Decodes a line that next() gave as bytes.
    QString decode(const AssRawLine &raw) const;

    // What ended the line last read: "\r\n", "\n", a carriage return at the
    // very end of the file "\r", or nothing "".
    const char *lineEnd() const { return m_lineEnd; }

    // The script began with a byte-order mark.
    bool hadByteOrderMark() const { return m_byteOrderMark; }

private:
    bool nextBytes(const char **data, int *size, bool *ended);
    bool nextText(QString *text);

    static constexpr qint64 kReadChunk = 1 << 16;
    QFile &m_file;
    std::unique_ptr<QTextStream> m_stream;
    QByteArray m_buffer;
    QString m_text;
    int m_pos = 0;
    bool m_atEnd = false;
    bool m_ended = false;
    bool m_byteOrderMark = false;
    const char *m_lineEnd = "";
};
