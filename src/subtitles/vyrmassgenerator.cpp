// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmassgenerator.h"

#include "assscriptfiles_p.h"
#include "assscriptlines_p.h"
#include "assscriptoutput_p.h"
#include "vyrmasscolor_p.h"
#include "vyrmfontweight.h"
#include "vyrmlog.h"

#include <QStringView>
#include <QTextStream>

namespace {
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
// split the style line and let the name write lines of its own; so does a
// NUL, where a renderer would end the line and lose the style's fields.
QString fontName(const QFont &font)
{
    const QString family = font.family();
    int end = 0;
    while (end < family.size() && family.at(end) != QLatin1Char(',') &&
           family.at(end) != QLatin1Char('\r') && family.at(end) != QLatin1Char('\n') &&
           family.at(end) != QChar(0))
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
    const QString colourText = assColorText(colour);
    // 58, not QFont::Bold (75): the host's threshold, so DemiBold (63) is bold.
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

// A side under 1 (QSize()'s -1 x -1, the request's default) is no play
// resolution: a renderer would read "PlayResX: -1" as its own 384 x 288, so
// the output keeps the script's own lines, and a style file gets none.
bool hasPlaySize(const QSize &size)
{
    return size.width() >= 1 && size.height() >= 1;
}

// Wraps around like the host's 32-bit int arithmetic instead of overflowing.
int scaledFontSize(int playWidth, int size, int sourceWidth)
{
    const auto product =
        static_cast<qint32>(static_cast<quint32>(playWidth) * static_cast<quint32>(size));
    return product / sourceWidth;
}

// UTF-8 without byte-order mark, whatever the locale.
void writeUtf8(QTextStream &out)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    out.setEncoding(QStringConverter::Utf8);
#else
    out.setCodec("UTF-8");
#endif
    out.setGenerateByteOrderMark(false);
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

// Flushes and closes; false when any write to the file failed.
bool finishOutput(QTextStream &out, QFile &file)
{
    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// Whether a line may begin with a header key once white space is skipped; a
// line that cannot is copied unchanged. Anything beyond ASCII at the start of
// a UTF-8 line may be a Unicode blank, so the text itself decides then.
// The entry of a copy that could not begin.
VyrmFailure copyNotBegun(AssScriptOpen opened)
{
    switch (opened) {
    case AssScriptOpen::SourceMissing:
        return VyrmFailure::CopySourceMissing;
    case AssScriptOpen::IsSource:
        return VyrmFailure::CopyIsSource;
    case AssScriptOpen::SourceUnreadable:
        return VyrmFailure::CopySourceUnreadable;
    case AssScriptOpen::OutputNotOpened:
    case AssScriptOpen::Opened:
        break;
    }
    return VyrmFailure::CopyNotOpened;
}

bool mayHoldKey(const AssRawLine &raw)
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
    Restyler(AssScriptLines &in, AssScriptOutput &out, QSize playResolution, bool keepStyles,
             const QFont &font, const QColor &colour, int marginV)
        : input(in), output(out), resolution(playResolution), keepingStyles(keepStyles),
          styleFont(font), styleColour(colour), styleMarginV(marginV)
    {
    }

    // True when the script had a styles section.
    bool run()
    {
        AssRawLine raw;
        while (input.next(&raw)) {
            if (!mayHoldKey(raw)) {
                output.bytes(raw.data, raw.size);
                continue;
            }
            const QString line = AssScriptLines::text(raw, &escaped);
            // Only header lines count: dialogue text naming a key is text.
            if (startsWithKey(line, "ScriptType")) {
                v4Plus = line.contains(QLatin1String("4.00+"));
                write(v4Plus ? QLatin1String("ScriptType:v4.00+")
                             : QLatin1String("ScriptType:v4.00"));
            } else if (startsWithKey(line, "PlayResX")) {
                const int colon = line.indexOf(QLatin1Char(':'));
                if (colon >= 0)
                    sourceWidth = decimalOrZero(QStringView(line).mid(colon + 1));
                write(hasPlaySize(resolution)
                          ? QLatin1String("PlayResX:") + QString::number(resolution.width())
                          : line);
            } else if (startsWithKey(line, "PlayResY")) {
                write(hasPlaySize(resolution)
                          ? QLatin1String("PlayResY:") + QString::number(resolution.height())
                          : line);
            } else if (startsWithKey(line, "[") && line.contains(QLatin1String("Styles]"))) {
                hadStyles = true;
                if (keepingStyles)
                    keepStylesSection(line);
                else
                    replaceStylesSection();
            } else {
                write(line);
            }
        }
        return hadStyles;
    }

private:
    // Lines are written in the form they were read in: UTF-8, or the bytes
    // of a line that was not.
    void write(const QString &line)
    {
        const QByteArray bytes = AssScriptLines::bytes(line, escaped);
        output.bytes(bytes.constData(), int(bytes.size()));
    }

    bool next(QString *line)
    {
        AssRawLine raw;
        if (!input.next(&raw))
            return false;
        *line = AssScriptLines::text(raw, &escaped);
        return true;
    }

    void keepStylesSection(const QString &header)
    {
        write(header);
        const int playWidth = resolution.width();
        if (sourceWidth < 1 || !hasPlaySize(resolution) || sourceWidth == playWidth)
            return;

        QString line;
        if (!next(&line))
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

        while (next(&line)) {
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
                  QString::number(scaledFontSize(playWidth, size, sourceWidth)) +
                  QStringView(line).mid(sizeEnd));
        }
    }

    void replaceStylesSection()
    {
        // Lines of our own: UTF-8.
        escaped = false;
        if (v4Plus) {
            write(QStringLiteral("[V4+ Styles]"));
            write(QLatin1String(kV4PlusReplacedFormat));
        } else {
            write(QStringLiteral("[V4 Styles]"));
            write(QLatin1String(kV4Format));
        }
        write(
            defaultStyleLine(v4Plus, styleFont, styleFont.pointSize(), styleColour, styleMarginV));
        // The script's own Format line no longer fits the section.
        QString dropped;
        next(&dropped);
    }

    AssScriptLines &input;
    AssScriptOutput &output;
    const QSize resolution;
    const bool keepingStyles;
    const QFont &styleFont;
    const QColor &styleColour;
    const int styleMarginV;

    int sourceWidth = 0;
    // The line in hand was not UTF-8 (see AssScriptLines::text).
    bool escaped = false;
    bool v4Plus = false;
    bool hadStyles = false;
};
} // namespace

QString colorToString(const QColor &colour)
{
    return assColorText(colour);
}

VyrmASSGenerator::VyrmASSGenerator() = default;

VyrmASSGenerator::~VyrmASSGenerator() = default;

bool VyrmASSGenerator::generateScript(QString source, QString output, QSize playResolution,
                                      QFont font, QColor colour, int alpha, int marginV)
{
    clearLastFailure();
    sourcePath = source;
    outputPath = output;
    resolution = playResolution;
    styleFont = withStatedDefaults(font);
    // Out of range Qt would make the colour invalid, and so black.
    styleColour = QColor(colour.red(), colour.green(), colour.blue(), qBound(0, alpha, 255));
    styleMarginV = marginV;

    if (sourcePath.endsWith(QLatin1String("srt"), Qt::CaseInsensitive) ||
        sourcePath.endsWith(QLatin1String("sub"), Qt::CaseInsensitive))
        return generateScriptForSRTorSUB();
    if (sourcePath.endsWith(QLatin1String("ass"), Qt::CaseInsensitive) ||
        sourcePath.endsWith(QLatin1String("ssa"), Qt::CaseInsensitive))
        return generateScriptForASSorSSA();
    logFailure(VyrmFailure::UnknownSubtitleKind);
    return true;
}

bool VyrmASSGenerator::generateScriptForSRTorSUB()
{
    clearLastFailure();
    if (!outputPath.endsWith(QLatin1String(".style"), Qt::CaseInsensitive) ||
        !outputPath.startsWith(sourcePath, Qt::CaseInsensitive) ||
        isSameFile(sourcePath, outputPath)) {
        logFailure(VyrmFailure::StyleNameRefused);
        return false;
    }
    VyrmResultFile result(outputFile);
    if (!result.open(outputPath)) {
        logFailure(VyrmFailure::StyleNotOpened);
        return false;
    }
    QTextStream out(&outputFile);
    writeUtf8(out);
    out << "[Script Info]\n"
           "Title:Tarnwick\n"
           "Original Script:Tarnwick\n"
           "ScriptType: v4.00+\n";
    if (hasPlaySize(resolution))
        out << "PlayResX: " << QString::number(resolution.width()) << '\n'
            << "PlayResY: " << QString::number(resolution.height()) << '\n';
    out << "\n"
           "[V4+ Styles]\n"
        << kV4PlusFormat << '\n'
        << defaultStyleLine(true, styleFont, 2 * qint64(styleFont.pointSize()), styleColour,
                            styleMarginV)
        << '\n';
    if (!finishOutput(out, outputFile) || !result.commit()) {
        logFailure(VyrmFailure::StyleNotWritten);
        return false;
    }
    return true;
}

bool VyrmASSGenerator::generateScriptForASSorSSA()
{
    clearLastFailure();
    QFile input;
    VyrmResultFile result(outputFile);
    const AssScriptOpen opened = openScriptFiles(sourcePath, outputPath, input, result);
    if (opened != AssScriptOpen::Opened) {
        logFailure(copyNotBegun(opened));
        return false;
    }

    // A byte-order mark chooses UTF-16 or UTF-8; without one the text is
    // UTF-8, whatever the locale.
    AssScriptLines in(input);
    AssScriptOutput out(outputFile);

    Restyler restyler(in, out, resolution, keepingStyles, styleFont, styleColour, styleMarginV);
    const bool hadStyles = restyler.run();
    // Without a styles section the copy is still complete, and is kept.
    if (!out.finish() || !result.commit()) {
        logFailure(VyrmFailure::CopyNotWritten);
        return false;
    }
    if (!hadStyles)
        logFailure(VyrmFailure::NoStylesSection);
    return hadStyles;
}

bool VyrmASSGenerator::keepStyles() const
{
    return keepingStyles;
}

void VyrmASSGenerator::setKeepStyles(bool keep)
{
    keepingStyles = keep;
}
