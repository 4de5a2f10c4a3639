#include "assscriptlines_p.h"

#include <QTextCodec>

#include <cstring>

namespace {
// Decodes one line of a UTF-8 script as the text stream did: a U+FEFF inside
// the text is kept, and each byte of a sequence that the line end cuts off
// becomes U+FFFD, except at the very end of the file, where it is dropped.
QString decodeLine(const char *data, int size, bool ended)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = utf8->toUnicode(data, size, &state);
    if (ended && state.remainingChars > 0)
        text += QString(state.remainingChars, QChar(QChar::ReplacementCharacter));
    return text;
}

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

AssScriptLines::AssScriptLines(QFile &file) : m_file(file)
{
    const QByteArray head = file.peek(4);
    if (head.startsWith("\xff\xfe") || head.startsWith("\xfe\xff") ||
        head.startsWith(QByteArray("\0\0\xfe\xff", 4))) {
        m_byteOrderMark = true;
        m_stream.reset(new QTextStream(&file));
        m_stream->setCodec("UTF-8");
        m_stream->setAutoDetectUnicode(true);
    } else if (head.startsWith("\xef\xbb\xbf")) {
        m_byteOrderMark = true;
        file.read(3);
    }
}

bool AssScriptLines::next(AssRawLine *raw, QString *text)
{
    if (m_stream) {
        *raw = AssRawLine();
        return nextText(text);
    }
    const char *data = nullptr;
    int size = 0;
    if (!nextBytes(&data, &size, &m_ended))
        return false;
    if (isUtf8(data, size)) {
        *raw = AssRawLine{data, size};
    } else {
        *raw = AssRawLine();
        *text = decodeLine(data, size, m_ended);
        // At the very end a cut-off sequence is dropped before the stream
        // looks for a carriage return to drop, and alone it is no line at all.
        if (!m_ended && text->endsWith(QLatin1Char('\r'))) {
            text->chop(1);
            m_lineEnd = "\r";
        } else if (!m_ended && text->isEmpty()) {
            return false;
        }
    }
    return true;
}

bool AssScriptLines::next(QString *text)
{
    AssRawLine raw;
    if (!next(&raw, text))
        return false;
    if (raw.data)
        *text = decode(raw);
    return true;
}

QString AssScriptLines::decode(const AssRawLine &raw) const
{
    return decodeLine(raw.data, raw.size, m_ended);
}

// ended: something (a line feed, or a carriage return dropped at the end of
// the file) followed the line's text.
bool AssScriptLines::nextBytes(const char **data, int *size, bool *ended)
{
    for (;;) {
        const char *begin = m_buffer.constData() + m_pos;
        const int left = m_buffer.size() - m_pos;
        const char *feed = static_cast<const char *>(std::memchr(begin, '\n', size_t(left)));
        if (feed || (m_atEnd && left > 0)) {
            int length = feed ? int(feed - begin) : left;
            m_pos += feed ? length + 1 : length;
            *ended = feed != nullptr;
            m_lineEnd = feed ? "\n" : "";
            if (length > 0 && begin[length - 1] == '\r') {
                --length;
                *ended = true;
                m_lineEnd = feed ? "\r\n" : "\r";
            }
            *data = begin;
            *size = length;
            return true;
        }
        if (m_atEnd)
            return false;
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        const QByteArray more = m_file.read(kReadChunk);
        if (more.isEmpty())
            m_atEnd = true;
        m_buffer += more;
    }
}

// Splits the decoded text as QTextStream::readLine does, keeping the line ends.
bool AssScriptLines::nextText(QString *text)
{
    for (;;) {
        const int feed = m_text.indexOf(QLatin1Char('\n'), m_pos);
        if (feed >= 0 || (m_atEnd && m_pos < m_text.size())) {
            const int end = feed >= 0 ? feed : m_text.size();
            const bool carriageReturn = end > m_pos && m_text.at(end - 1) == QLatin1Char('\r');
            *text = m_text.mid(m_pos, end - m_pos - (carriageReturn ? 1 : 0));
            m_pos = feed >= 0 ? feed + 1 : end;
            m_lineEnd = feed >= 0 ? (carriageReturn ? "\r\n" : "\n") : (carriageReturn ? "\r" : "");
            return true;
        }
        if (m_atEnd)
            return false;
        m_text.remove(0, m_pos);
        m_pos = 0;
        const QString more = m_stream->read(kReadChunk);
        if (more.isEmpty())
            m_atEnd = true;
        m_text += more;
    }
}
