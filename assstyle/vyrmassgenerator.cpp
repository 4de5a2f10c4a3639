#include "vyrmassgenerator.h"

#include "vyrmfontweight.h"
#include "vyrmlog.h"

#include <QFileInfo>
#include <QTextStream>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
const char kUnit[] = "vyrmassgenerator";

const char kV4PlusFormat[] =
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding";
// The replacing section names the fourth colour TertiaryColour, its SSA
// name, which renderers take for OutlineColour.
const char kV4PlusReplacedFormat[] =
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding";
const char kV4Format[] =
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, "
    "Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding";
const char kV4PlusStyle[] =
    "Style: Default,%1,%2,&H%3,&HFF000000,&HFF000000,&HFF000000,%4,%5,%6,%7,"
    "100,100,0,0,1,2,2,2,10,10,%8,1";
const char kV4Style[] =
    "Style: Default,%1,%2,&H%3,&HFF000000,&HFF000000,&HFF000000,%4,%5,1,2,2,2,10,10,%6,1";

QString flag(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// The family up to its first comma. A line break ends it as well: it would
// split the style line and let the name write lines of its own.
QString fontName(const QFont &font)
{
    const QString family = font.family();
    int end = 0;
    while (end < family.size() && family.at(end) != QLatin1Char(',') &&
           family.at(end) != QLatin1Char('\r') && family.at(end) != QLatin1Char('\n'))
        ++end;
    return family.left(end);
}

// The Default style of every style line written here; fontSize is the only
// field that differs between them.
QString defaultStyleLine(bool v4Plus, const QFont &font, qint64 fontSize, const QColor &colour,
                         int marginV)
{
    const QString name = fontName(font);
    const QString size = QString::number(fontSize);
    const QString colourText = colorToString(colour);
    const QString bold = flag(VyrmFontWeight::isBold(font));
    const QString italic = flag(font.style() != QFont::StyleNormal);
    const QString margin = QString::number(marginV);
    // One pass over the placeholders, so a "%1" inside the font name stays.
    if (!v4Plus)
        return QLatin1String(kV4Style).arg(name, size, colourText, bold, italic, margin);
    return QLatin1String(kV4PlusStyle)
        .arg(name, size, colourText, bold, italic, flag(font.underline()), flag(font.strikeOut()),
             margin);
}

// A font that names no family (or an empty one) is Arial, one without a size
// 12 points: the platform's default font differs between systems and Qt
// versions.
QFont withStatedDefaults(QFont font)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const uint given = font.resolveMask();
    const uint family = QFont::FamilyResolved | QFont::FamiliesResolved;
#else
    const uint given = font.resolve();
    const uint family = QFont::FamilyResolved;
#endif
    if (!(given & family) || font.family().isEmpty())
        font.setFamily(QStringLiteral("Arial"));
    if (!(given & QFont::SizeResolved))
        font.setPointSize(12);
    return font;
}

// The same file under another spelling: "./", a symbolic or a hard link.
bool isSameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#endif
}

// A decimal integer with white space around it; 0 when it is none or does
// not fit in an int.
int decimalOrZero(QStringView text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Calls visit(index, start, end) for each comma-separated field of line from
// position from on (empty fields included) until visit returns true.
template<typename Visit> void forEachField(const QString &line, int from, Visit visit)
{
    for (int index = 0;; ++index) {
        const int comma = line.indexOf(QLatin1Char(','), from);
        const int end = comma < 0 ? line.size() : comma;
        if (visit(index, from, end) || comma < 0)
            return;
        from = comma + 1;
    }
}

bool startsWithKey(const QString &line, const char *key)
{
    int first = 0;
    while (first < line.size() && line.at(first).isSpace())
        ++first;
    return QStringView(line).mid(first).startsWith(QLatin1String(key));
}

// Wraps around like the host's 32-bit int arithmetic instead of overflowing.
int scaledFontSize(int playWidth, int size, int sourceWidth)
{
    const auto product =
        static_cast<qint32>(static_cast<quint32>(playWidth) * static_cast<quint32>(size));
    return product / sourceWidth;
}

bool openForWriting(QFile &file, const QString &path)
{
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// UTF-8 without byte-order mark, whatever the locale.
void useUtf8(QTextStream &out)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    out.setEncoding(QStringConverter::Utf8);
#else
    out.setCodec("UTF-8");
#endif
    out.setGenerateByteOrderMark(false);
}

// Flushes and closes; false when any write to the file failed.
bool finishOutput(QTextStream &out, QFile &file)
{
    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// Decodes one line of a UTF-8 script as the text stream did: a U+FEFF inside
// the text is kept, and each byte of a sequence that the line end cuts off
// becomes U+FFFD, except at the very end of the file, where it is dropped.
QString decodeLine(const char *data, int size, bool ended)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // A stateless decoder turns each byte of a cut-off sequence into U+FFFD;
    // the stateful one keeps them back for more input, which never comes.
    QStringDecoder utf8(QStringConverter::Utf8, ended ? QStringConverter::Flag::ConvertInitialBom |
                                                            QStringConverter::Flag::Stateless
                                                      : QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(data, size));
#else
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = utf8->toUnicode(data, size, &state);
    if (ended && state.remainingChars > 0)
        text += QString(state.remainingChars, QChar(QChar::ReplacementCharacter));
    return text;
#endif
}

// Decoders of UTF-16 and UTF-32 that keep their state from block to block and
// keep a byte-order mark inside the text as U+FEFF.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using TextDecoder = QStringDecoder;
std::unique_ptr<TextDecoder> makeDecoder(const char *codec)
{
    return std::make_unique<QStringDecoder>(codec, QStringConverter::Flag::ConvertInitialBom);
}
QString decodeMore(TextDecoder &decoder, const QByteArray &bytes)
{
    return decoder.decode(bytes);
}
#else
using TextDecoder = QTextDecoder;
std::unique_ptr<TextDecoder> makeDecoder(const char *codec)
{
    return std::unique_ptr<TextDecoder>(
        QTextCodec::codecForName(codec)->makeDecoder(QTextCodec::IgnoreHeader));
}
QString decodeMore(TextDecoder &decoder, const QByteArray &bytes)
{
    return decoder.toUnicode(bytes);
}
#endif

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

// A line's bytes inside the reader's buffer; data is null when the line is
// given as text instead.
struct RawLine
{
    const char *data = nullptr;
    int size = 0;
};

// The source's lines, each without its line end: a line feed, a carriage
// return, or both in this order (renderers end lines at either, and a script
// saved with carriage returns alone is one line otherwise). A leading
// byte-order mark chooses UTF-8 (also without one), UTF-16 or UTF-32; a
// U+FEFF right after it is text that would become a mark at the start of the
// copy, and is dropped. A UTF-8 script is read as bytes, so that the many
// lines that are copied unchanged are never decoded.
class ScriptLines
{
public:
    explicit ScriptLines(QFile &file) : m_file(file)
    {
        // FF FE 00 00 is the UTF-32LE mark: as UTF-16 it would be a mark and
        // a NUL character, which no script holds.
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
        file.read(mark);
        if (codec)
            m_decoder = makeDecoder(codec);
    }

    // The next line: its bytes in *raw when they are UTF-8 that passes
    // unchanged through decoding (valid until the next call), otherwise its
    // text in *text with *raw left null. False at the end.
    bool next(RawLine *raw, QString *text)
    {
        *raw = RawLine();
        if (m_decoder)
            return nextText(text);
        const char *data = nullptr;
        int size = 0;
        if (!nextBytes(&data, &size, &m_ended))
            return false;
        if (m_first) {
            m_first = false;
            while (size >= 3 && !std::memcmp(data, "\xef\xbb\xbf", 3)) {
                data += 3;
                size -= 3;
            }
        }
        if (isUtf8(data, size)) {
            *raw = RawLine{data, size};
        } else {
            *text = decodeLine(data, size, m_ended);
            // At the very end a cut-off sequence alone is no line at all.
            if (!m_ended && text->isEmpty())
                return false;
        }
        return true;
    }

    bool next(QString *text)
    {
        RawLine raw;
        if (!next(&raw, text))
            return false;
        if (raw.data)
            *text = decode(raw);
        return true;
    }

    // Decodes a line that next() gave as bytes.
    QString decode(const RawLine &raw) const { return decodeLine(raw.data, raw.size, m_ended); }

private:
    // Where the next line end lies in data[from, size): its position and
    // length (1, or 2 for CR LF); -1 when there is none. A carriage return
    // as the last byte waits for more unless the input has ended.
    static int lineEnd(const char *data, int from, int size, bool atEnd, int *length)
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

    // ended: a line end followed the line's text.
    bool nextBytes(const char **data, int *size, bool *ended)
    {
        for (;;) {
            const char *begin = m_buffer.constData() + m_pos;
            const int left = m_buffer.size() - m_pos;
            int length = 0;
            // Only what was not searched yet: a line longer than the buffer
            // is not searched again for every block read.
            const int at = lineEnd(begin, std::min(m_searched, left), left, m_atEnd, &length);
            if (at >= 0 || (m_atEnd && left > 0)) {
                const int text = at >= 0 ? at : left;
                m_pos += at >= 0 ? at + length : left;
                m_searched = 0;
                *ended = at >= 0;
                *data = begin;
                *size = text;
                return true;
            }
            if (m_atEnd)
                return false;
            // A carriage return at the end of the buffer is looked at again.
            m_searched = left > 0 && begin[left - 1] == '\r' ? left - 1 : left;
            // The unread rest moves to the front and the next chunk is read
            // in behind it, in the same block: Qt 6's remove() would leave
            // the room at the front and the append allocate a new block for
            // every chunk.
            std::memmove(m_buffer.data(), begin, size_t(left));
            m_pos = 0;
            m_buffer.resize(left + int(kReadChunk));
            const qint64 got = m_file.read(m_buffer.data() + left, kReadChunk);
            m_buffer.resize(left + int(qMax(got, qint64(0))));
            if (got <= 0)
                m_atEnd = true;
        }
    }

    bool nextText(QString *line)
    {
        for (;;) {
            const int left = m_text.size() - m_textPos;
            int at = -1;
            int length = 1;
            for (int i = m_textPos + std::min(m_searched, left); i < m_text.size(); ++i) {
                const QChar c = m_text.at(i);
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                    if (c == QLatin1Char('\r') && i + 1 == m_text.size() && !m_atEnd)
                        break;
                    at = i;
                    length = c == QLatin1Char('\r') && i + 1 < m_text.size() &&
                                     m_text.at(i + 1) == QLatin1Char('\n')
                                 ? 2
                                 : 1;
                    break;
                }
            }
            if (at >= 0 || (m_atEnd && left > 0)) {
                const int end = at >= 0 ? at : m_text.size();
                *line = m_text.mid(m_textPos, end - m_textPos);
                m_textPos = at >= 0 ? at + length : m_text.size();
                m_searched = 0;
                if (m_first) {
                    m_first = false;
                    while (line->startsWith(QChar(0xfeff)))
                        line->remove(0, 1);
                }
                return true;
            }
            if (m_atEnd)
                return false;
            m_searched =
                left > 0 && m_text.at(m_text.size() - 1) == QLatin1Char('\r') ? left - 1 : left;
            m_text.remove(0, m_textPos);
            m_textPos = 0;
            const QByteArray more = m_file.read(kReadChunk);
            if (more.isEmpty())
                m_atEnd = true;
            // An incomplete last code unit is dropped.
            m_text += decodeMore(*m_decoder, more);
        }
    }

    static constexpr qint64 kReadChunk = 1 << 16;
    QFile &m_file;
    std::unique_ptr<TextDecoder> m_decoder;
    QByteArray m_buffer;
    int m_pos = 0;
    QString m_text;
    int m_textPos = 0;
    int m_searched = 0;
    bool m_atEnd = false;
    bool m_ended = false;
    bool m_first = true;
};

// The copy: UTF-8 lines, each ended with CR LF, written in large blocks.
class ScriptOutput
{
public:
    // One block kept for the whole copy: reserved, the buffer survives being
    // emptied on both Qt versions, where growing it anew for each block
    // costs Qt 6 a copy into fresh pages at every step.
    explicit ScriptOutput(QFile &file) : m_file(file) { m_buffer.reserve(2 * kBlock); }

    void line(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        bytes(utf8.constData(), utf8.size());
    }
    void bytes(const char *data, int size)
    {
        m_buffer.append(data, size);
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kBlock)
            flush();
    }
    // Writes what is pending and closes the file; false when any write failed.
    bool finish()
    {
        flush();
        const bool written = m_written && m_file.error() == QFileDevice::NoError;
        m_file.close();
        return written && m_file.error() == QFileDevice::NoError;
    }

private:
    void flush()
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            m_written = false;
        m_buffer.resize(0);
    }

    static constexpr int kBlock = 1 << 20;
    QFile &m_file;
    QByteArray m_buffer;
    bool m_written = true;
};

// Whether a UTF-8 line may begin with a header key once white space is
// skipped; a line that cannot is copied unchanged. Anything beyond ASCII at
// its start may be a Unicode blank, so the text itself decides then.
bool mayHoldKey(const RawLine &raw)
{
    for (int i = 0; i < raw.size; ++i) {
        const char c = raw.data[i];
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        return c == 'S' || c == 'P' || c == '[' || (static_cast<unsigned char>(c) & 0x80);
    }
    return false;
}

// One run over an ASS/SSA script: reads it line by line and writes each line
// (or its replacement) with a CR LF line end.
class Restyler
{
public:
    Restyler(ScriptLines &in, ScriptOutput &out, QSize playResolution, bool keepStyles,
             const QFont &font, const QColor &colour, int marginV)
        : m_in(in), m_out(out), m_playResolution(playResolution), m_keepStyles(keepStyles),
          m_font(font), m_colour(colour), m_marginV(marginV)
    {
    }

    // True when the script had a styles section.
    bool run()
    {
        RawLine raw;
        QString line;
        while (m_in.next(&raw, &line)) {
            if (raw.data) {
                if (!mayHoldKey(raw)) {
                    m_out.bytes(raw.data, raw.size);
                    continue;
                }
                line = m_in.decode(raw);
            }
            // Only header lines count: dialogue text naming a key is text.
            if (startsWithKey(line, "ScriptType")) {
                m_v4Plus = line.contains(QLatin1String("4.00+"));
                write(m_v4Plus ? QLatin1String("ScriptType:v4.00+")
                               : QLatin1String("ScriptType:v4.00"));
            } else if (startsWithKey(line, "PlayResX")) {
                const int colon = line.indexOf(QLatin1Char(':'));
                if (colon >= 0)
                    m_sourceWidth = decimalOrZero(QStringView(line).mid(colon + 1));
                write(QLatin1String("PlayResX:") + QString::number(m_playResolution.width()));
            } else if (startsWithKey(line, "PlayResY")) {
                write(QLatin1String("PlayResY:") + QString::number(m_playResolution.height()));
            } else if (startsWithKey(line, "[") && line.contains(QLatin1String("Styles]"))) {
                m_hadStyles = true;
                if (m_keepStyles)
                    keepStylesSection(line);
                else
                    replaceStylesSection();
            } else {
                write(line);
            }
        }
        return m_hadStyles;
    }

private:
    void write(const QString &line) { m_out.line(line); }

    void keepStylesSection(const QString &header)
    {
        write(header);
        const int playWidth = m_playResolution.width();
        if (m_sourceWidth < 1 || playWidth < 1 || m_sourceWidth == playWidth)
            return;

        QString line;
        if (!m_in.next(&line))
            return;
        int colon = line.indexOf(QLatin1Char(':'));
        write(line);
        if (colon < 0)
            return;
        int column = -1;
        forEachField(line, colon + 1, [&](int index, int start, int end) {
            // Trimmed equality is the same as equality after reducing inner
            // white space: "Fontsize" itself has none.
            if (QStringView(line)
                    .mid(start, end - start)
                    .trimmed()
                    .compare(QLatin1String("Fontsize"), Qt::CaseInsensitive) != 0)
                return false;
            column = index;
            return true;
        });
        if (column < 0)
            return;

        while (m_in.next(&line)) {
            colon = line.indexOf(QLatin1Char(':'));
            int sizeStart = -1;
            int sizeEnd = -1;
            if (colon >= 0 && line.contains(QLatin1String("Style"))) {
                forEachField(line, colon + 1, [&](int index, int start, int end) {
                    if (index < column)
                        return false;
                    sizeStart = start;
                    sizeEnd = end;
                    return true;
                });
            }
            const int size =
                sizeStart < 0
                    ? 0
                    : decimalOrZero(QStringView(line).mid(sizeStart, sizeEnd - sizeStart));
            if (size < 1 || size > 199) {
                write(line);
                return;
            }
            // The text after the colon keeps its own blanks, so "Style: X"
            // comes out with two blanks after "Style:".
            write(QLatin1String("Style: ") +
                  QStringView(line).mid(colon + 1, sizeStart - colon - 1) +
                  QString::number(scaledFontSize(playWidth, size, m_sourceWidth)) +
                  QStringView(line).mid(sizeEnd));
        }
    }

    void replaceStylesSection()
    {
        if (m_v4Plus) {
            write(QStringLiteral("[V4+ Styles]"));
            write(QLatin1String(kV4PlusReplacedFormat));
        } else {
            write(QStringLiteral("[V4 Styles]"));
            write(QLatin1String(kV4Format));
        }
        write(defaultStyleLine(m_v4Plus, m_font, m_font.pointSize(), m_colour, m_marginV));
        // The script's own Format line no longer fits the section.
        QString dropped;
        m_in.next(&dropped);
    }

    ScriptLines &m_in;
    ScriptOutput &m_out;
    const QSize m_playResolution;
    const bool m_keepStyles;
    const QFont &m_font;
    const QColor &m_colour;
    const int m_marginV;

    int m_sourceWidth = 0;
    bool m_v4Plus = false;
    bool m_hadStyles = false;
};
} // namespace

QString colorToString(const QColor &colour)
{
    QString text;
    text.reserve(8);
    for (const int component : {255 - colour.alpha(), colour.blue(), colour.green(), colour.red()})
        text += QString::number(component, 16).rightJustified(2, QLatin1Char('0'));
    return text;
}

VyrmASSGenerator::VyrmASSGenerator() = default;

VyrmASSGenerator::~VyrmASSGenerator() = default;

bool VyrmASSGenerator::generateScript(QString source, QString output, QSize playResolution,
                                      QFont font, QColor colour, int alpha, int marginV)
{
    m_sourcePath = source;
    m_outputPath = output;
    m_playResolution = playResolution;
    m_font = withStatedDefaults(font);
    // Out of range Qt would make the colour invalid, and so black.
    m_colour = QColor(colour.red(), colour.green(), colour.blue(), qBound(0, alpha, 255));
    m_marginV = marginV;

    if (m_sourcePath.endsWith(QLatin1String("srt"), Qt::CaseInsensitive) ||
        m_sourcePath.endsWith(QLatin1String("sub"), Qt::CaseInsensitive))
        return generateScriptForSRTorSUB();
    if (m_sourcePath.endsWith(QLatin1String("ass"), Qt::CaseInsensitive) ||
        m_sourcePath.endsWith(QLatin1String("ssa"), Qt::CaseInsensitive))
        return generateScriptForASSorSSA();
    logFailure(kUnit, 66, "generateScript");
    return true;
}

bool VyrmASSGenerator::generateScriptForSRTorSUB()
{
    if (!m_outputPath.endsWith(QLatin1String(".style"), Qt::CaseInsensitive) ||
        !m_outputPath.startsWith(m_sourcePath, Qt::CaseInsensitive) ||
        isSameFile(m_sourcePath, m_outputPath)) {
        logFailure(kUnit, 120, "generateScriptForSRTorSUB");
        return false;
    }
    if (!openForWriting(m_outputFile, m_outputPath)) {
        logFailure(kUnit, 115, "generateScriptForSRTorSUB");
        return false;
    }
    QTextStream out(&m_outputFile);
    useUtf8(out);
    out << "[Script Info]\n"
           "Title:Tarnwick\n"
           "Original Script:Tarnwick\n"
           "ScriptType: v4.00+\n"
        << "PlayResX: " << QString::number(m_playResolution.width()) << '\n'
        << "PlayResY: " << QString::number(m_playResolution.height()) << '\n'
        << "\n"
           "[V4+ Styles]\n"
        << kV4PlusFormat << '\n'
        << defaultStyleLine(true, m_font, 2 * qint64(m_font.pointSize()), m_colour, m_marginV)
        << '\n';
    if (!finishOutput(out, m_outputFile)) {
        logFailure(kUnit, 115, "generateScriptForSRTorSUB");
        return false;
    }
    return true;
}

bool VyrmASSGenerator::generateScriptForASSorSSA()
{
    if (!QFileInfo::exists(m_sourcePath) ||
        m_outputPath.compare(m_sourcePath, Qt::CaseInsensitive) == 0 ||
        isSameFile(m_sourcePath, m_outputPath)) {
        logFailure(kUnit, 327, "generateScriptForASSorSSA");
        return false;
    }
    // A directory, a pipe or a device has no end to read up to.
    QFile input(m_sourcePath);
    if (!QFileInfo(m_sourcePath).isFile() || !input.open(QIODevice::ReadOnly)) {
        logFailure(kUnit, 322, "generateScriptForASSorSSA");
        return false;
    }
    if (!openForWriting(m_outputFile, m_outputPath)) {
        logFailure(kUnit, 322, "generateScriptForASSorSSA");
        return false;
    }

    // A byte-order mark chooses UTF-16 or UTF-8; without one the text is
    // UTF-8, whatever the locale.
    ScriptLines in(input);
    ScriptOutput out(m_outputFile);

    Restyler restyler(in, out, m_playResolution, m_keepStyles, m_font, m_colour, m_marginV);
    const bool hadStyles = restyler.run();
    if (!out.finish()) {
        logFailure(kUnit, 322, "generateScriptForASSorSSA");
        return false;
    }
    return hadStyles;
}

bool VyrmASSGenerator::keepStyles() const
{
    return m_keepStyles;
}

void VyrmASSGenerator::setKeepStyles(bool keep)
{
    m_keepStyles = keep;
}
