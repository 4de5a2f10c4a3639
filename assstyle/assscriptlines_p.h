// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextDecoder>
#endif

#include <memory>

// A line's bytes inside the reader's buffer; data is null when the line is
// given as text instead.
struct AssRawLine
{
    const char *data = nullptr;
    int size = 0;
};

// The lines of an ASS/SSA script, each without its line end: a line feed, a
// carriage return, or both in this order (renderers end lines at either, and
// a script saved with carriage returns alone is one line otherwise), with the
// line end each one had. A leading byte-order mark chooses UTF-8 (also
// without one), UTF-16 or UTF-32; a U+FEFF right after it is text that would
// become a mark at the start of a copy, and is dropped. A UTF-8 script is read
// as bytes, so that the many lines that are copied unchanged are never
// decoded. The reader does not own the file.
class AssScriptLines
{
public:
    explicit AssScriptLines(QFile &file);
    ~AssScriptLines();

    // The next line: its bytes in *raw when they are UTF-8 that passes
    // unchanged through decoding (valid until the next call), otherwise its
    // text in *text with *raw left null. False at the end.
    bool next(AssRawLine *raw, QString *text);
    bool next(QString *text);

    // Decodes a line that next() gave as bytes.
    QString decode(const AssRawLine &raw) const;

    // What ended the line last read: "\r\n", "\n", "\r", or nothing "" (the
    // last line of a file without a final line end).
    const char *lineEnd() const { return currentLineEnd; }

    // The script began with a byte-order mark.
    bool hadByteOrderMark() const { return byteOrderMark; }

private:
    bool nextBytes(const char **data, int *size, bool *ended);
    bool nextText(QString *line);

    static constexpr qint64 kReadChunk = 1 << 16;
    QFile &device;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    using Decoder = QStringDecoder;
#else
    using Decoder = QTextDecoder;
#endif
    std::unique_ptr<Decoder> decoder;
    QByteArray buffer;
    int pos = 0;
    QString decodedText;
    int textPos = 0;
    int searched = 0;
    bool atEnd = false;
    bool endSeen = false;
    bool first = true;
    bool byteOrderMark = false;
    const char *currentLineEnd = "";
};
