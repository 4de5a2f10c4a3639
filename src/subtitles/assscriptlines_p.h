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
// become a mark at the start of a copy, and is dropped. A script without a
// UTF-16/32 mark is read as bytes and never decoded: old scripts are often
// Latin-1 or cp1252, which the renderer shows as their authors meant, and a
// copy keeps every byte it does not rewrite. UTF-16/32 comes as UTF-8. The
// reader does not own the file.
class AssScriptLines
{
public:
    explicit AssScriptLines(QFile &file);
    ~AssScriptLines();

    // The next line's bytes, valid until the next call. False at the end.
    bool next(AssRawLine *raw);

    // A line as text to match and rewrite: decoded when it is UTF-8;
    // otherwise each byte beyond ASCII stands for itself as a private-use
    // character (no blank, no letter), so that bytes() gives it back as it
    // was. *escaped tells which.
    static QString text(const AssRawLine &raw, bool *escaped);
    static QByteArray bytes(const QString &text, bool escaped);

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
    QByteArray converted;
    int textPos = 0;
    int searched = 0;
    bool atEnd = false;
    bool endSeen = false;
    bool first = true;
    bool byteOrderMark = false;
    const char *currentLineEnd = "";
};
