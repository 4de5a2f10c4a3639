// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "assscriptlines_p.h"

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <algorithm>
#include <cstring>

namespace {
// True when data is well-formed UTF-8, so that decoding and encoding it again
// gives the same bytes.
bool isUtf8(const char *data, int size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *const end = p + size;
    while (p < end) {
        // Plain ASCII, the bulk of most lines, eight bytes at a time.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (!(word & Q_UINT64_C(0x8080808080808080))) {
                p += 8;
                continue;
            }
        }
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned low = 0x80, high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xbf)
                return false;
        p += more + 1;
    }
    return true;
}
} // namespace

AssScriptLines::AssScriptLines(QFile &file) : device(file)
{
    // FF FE 00 00 is the UTF-32LE mark: as UTF-16 it would be a mark and a
    // NUL character, which no script holds.
    const QByteArray head = file.peek(4);
    const char *codec = nullptr;
    int mark = 0;
    if (head == QByteArray("\xff\xfe\0\0", 4)) {
        codec = "UTF-32LE";
        mark = 4;
    } else if (head == QByteArray("\0\0\xfe\xff", 4)) {
        codec = "UTF-32BE";
        mark = 4;
    } else if (head.startsWith("\xff\xfe")) {
        codec = "UTF-16LE";
        mark = 2;
    } else if (head.startsWith("\xfe\xff")) {
        codec = "UTF-16BE";
        mark = 2;
    } else if (head.startsWith("\xef\xbb\xbf")) {
        mark = 3;
    }
    byteOrderMark = mark > 0;
    file.read(mark);
    if (codec)
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        decoder = std::make_unique<Decoder>(codec, QStringConverter::Flag::ConvertInitialBom);
#else
        decoder.reset(QTextCodec::codecForName(codec)->makeDecoder(QTextCodec::IgnoreHeader));
#endif
}

AssScriptLines::~AssScriptLines() = default;

bool AssScriptLines::next(AssRawLine *raw)
{
    *raw = AssRawLine();
    if (decoder) {
        QString line;
        if (!nextText(&line))
            return false;
        converted = line.toUtf8();
        *raw = AssRawLine{converted.constData(), int(converted.size())};
        return true;
    }
    const char *data = nullptr;
    int size = 0;
    if (!nextBytes(&data, &size, &endSeen))
        return false;
    if (first) {
        first = false;
        while (size >= 3 && !std::memcmp(data, "\xef\xbb\xbf", 3)) {
            data += 3;
            size -= 3;
        }
    }
    *raw = AssRawLine{data, size};
    return true;
}

namespace {
// Where the bytes beyond ASCII of a line that is not UTF-8 stand in its text.
constexpr ushort kEscapedBytes = 0xf700;
} // namespace

QString AssScriptLines::text(const AssRawLine &raw, bool *escaped)
{
    *escaped = !isUtf8(raw.data, raw.size);
    if (!*escaped) {
        // fromUtf8 would drop a leading mark, which here is text.
        QString marks;
        int skip = 0;
        while (raw.size - skip >= 3 && !std::memcmp(raw.data + skip, "\xef\xbb\xbf", 3)) {
            marks += QChar(0xfeff);
            skip += 3;
        }
        return marks + QString::fromUtf8(raw.data + skip, raw.size - skip);
    }
    QString text(raw.size, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < raw.size; ++i) {
        const auto c = static_cast<unsigned char>(raw.data[i]);
        out[i] = QChar(ushort(c < 0x80 ? c : kEscapedBytes + c));
    }
    return text;
}

QByteArray AssScriptLines::bytes(const QString &text, bool escaped)
{
    if (!escaped)
        return text.toUtf8();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        bytes[i] = char(c >= kEscapedBytes ? c - kEscapedBytes : c);
    }
    return bytes;
}

namespace {
// Where the next line end lies in data[from, size): its position and length
// (1, or 2 for CR LF); -1 when there is none. A carriage return as the last
// byte waits for more unless the input has ended.
int findLineEnd(const char *data, int from, int size, bool atEnd, int *length)
{
    const void *feed = std::memchr(data + from, '\n', size_t(size - from));
    const int lf = feed ? int(static_cast<const char *>(feed) - data) : size;
    const void *ret = std::memchr(data + from, '\r', size_t(lf - from));
    if (!ret) {
        *length = 1;
        return feed ? lf : -1;
    }
    const int cr = int(static_cast<const char *>(ret) - data);
    if (cr + 1 == size && !atEnd)
        return -1;
    *length = cr + 1 < size && data[cr + 1] == '\n' ? 2 : 1;
    return cr;
}

const char *lineEndText(QChar first, int length)
{
    if (length == 2)
        return "\r\n";
    return first == QLatin1Char('\r') ? "\r" : "\n";
}
} // namespace

// ended: a line end followed the line's text.
bool AssScriptLines::nextBytes(const char **data, int *size, bool *ended)
{
    for (;;) {
        const char *begin = buffer.constData() + pos;
        const int left = buffer.size() - pos;
        int length = 0;
        // Only what was not searched yet: a line longer than the buffer is
        // not searched again for every block read.
        const int at = findLineEnd(begin, std::min(searched, left), left, atEnd, &length);
        if (at >= 0 || (atEnd && left > 0)) {
            const int text = at >= 0 ? at : left;
            currentLineEnd = at >= 0 ? lineEndText(QLatin1Char(begin[at]), length) : "";
            pos += at >= 0 ? at + length : left;
            searched = 0;
            *ended = at >= 0;
            *data = begin;
            *size = text;
            return true;
        }
        if (atEnd)
            return false;
        // A carriage return at the end of the buffer is looked at again.
        searched = left > 0 && begin[left - 1] == '\r' ? left - 1 : left;
        // The rest moves to the front and the next block is read in behind it,
        // in the same buffer: Qt 6's remove() would leave the room at the
        // front and the append allocate anew for every block.
        // Nothing to move while one line fills the buffer from its start; the
        // copy onto itself would cost a pass over the line for every block.
        if (pos > 0)
            std::memmove(buffer.data(), begin, size_t(left));
        pos = 0;
        buffer.resize(left + int(kReadChunk));
        const qint64 got = device.read(buffer.data() + left, kReadChunk);
        buffer.resize(left + int(qMax(got, qint64(0))));
        if (got <= 0)
            atEnd = true;
    }
}

bool AssScriptLines::nextText(QString *line)
{
    for (;;) {
        const int left = decodedText.size() - textPos;
        int at = -1;
        int length = 1;
        for (int i = textPos + std::min(searched, left); i < decodedText.size(); ++i) {
            const QChar c = decodedText.at(i);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                if (c == QLatin1Char('\r') && i + 1 == decodedText.size() && !atEnd)
                    break;
                at = i;
                length = c == QLatin1Char('\r') && i + 1 < decodedText.size() &&
                                 decodedText.at(i + 1) == QLatin1Char('\n')
                             ? 2
                             : 1;
                break;
            }
        }
        if (at >= 0 || (atEnd && left > 0)) {
            const int end = at >= 0 ? at : decodedText.size();
            *line = decodedText.mid(textPos, end - textPos);
            currentLineEnd = at >= 0 ? lineEndText(decodedText.at(at), length) : "";
            textPos = at >= 0 ? at + length : decodedText.size();
            searched = 0;
            if (first) {
                first = false;
                while (line->startsWith(QChar(0xfeff)))
                    line->remove(0, 1);
            }
            return true;
        }
        if (atEnd)
            return false;
        searched = left > 0 && decodedText.at(decodedText.size() - 1) == QLatin1Char('\r')
                       ? left - 1
                       : left;
        decodedText.remove(0, textPos);
        textPos = 0;
        const QByteArray more = device.read(kReadChunk);
        if (more.isEmpty())
            atEnd = true;
            // An incomplete last code unit is dropped.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        decodedText += decoder->decode(more);
#else
        decodedText += decoder->toUnicode(more);
#endif
    }
}
