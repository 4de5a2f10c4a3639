// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmassresampler.h"

#include "assscriptfiles_p.h"
#include "assscriptlines_p.h"
#include "assscriptoutput_p.h"
#include "vyrmlog.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace {
// Aspect ratios closer than this count as the same (848x480 and 1280x720).
constexpr double kSameAspect = 0.01;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What the renderer's number reading skips first.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A view of part of a line; the bytes belong to the line.
struct Span
{
    const char *b = nullptr;
    const char *e = nullptr;

    int size() const { return int(e - b); }
    bool empty() const { return b == e; }
    Span trimmed() const
    {
        Span s = *this;
        while (s.b < s.e && (isBlank(*s.b) || *s.b == '\r'))
            ++s.b;
        while (s.e > s.b && (isBlank(s.e[-1]) || s.e[-1] == '\r'))
            --s.e;
        return s;
    }
    // Literals: their length is known without counting.
    template<size_t N>
    bool startsWith(const char (&text)[N], Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        // A length the compiler knows: the comparison is inlined.
        if (cs == Qt::CaseSensitive)
            return size() >= int(N - 1) && std::memcmp(b, text, N - 1) == 0;
        return startsWith(text, int(N - 1), cs);
    }
    bool startsWith(const char *text, int n, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        if (size() < n)
            return false;
        return cs == Qt::CaseSensitive ? std::memcmp(b, text, size_t(n)) == 0
                                       : qstrnicmp(b, text, uint(n)) == 0;
    }
    // Letter case ignored.
    template<size_t N> bool equals(const char (&text)[N]) const
    {
        return size() == int(N - 1) && qstrnicmp(b, text, uint(N - 1)) == 0;
    }
    QByteArray bytes() const { return QByteArray(b, size()); }
};

// A number as the renderer reads one: blanks, a sign, digits with an
// optional fraction and exponent. *end is set after it; false when there is
// none or it is not finite.
bool readNumber(const char *b, const char *e, double *value, const char **end)
{
    const char *p = b;
    while (p < e && isSpace(*p))
        ++p;
    const char *start = p;
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    while (p < e && *p >= '0' && *p <= '9')
        ++p, ++digits;
    if (p < e && *p == '.') {
        ++p;
        while (p < e && *p >= '0' && *p <= '9')
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (p < e && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        if (q < e && (*q == '+' || *q == '-'))
            ++q;
        if (q < e && *q >= '0' && *q <= '9') {
            while (q < e && *q >= '0' && *q <= '9')
                ++q;
            p = q;
        }
    }
    bool ok = false;
    const double v = QByteArray::fromRawData(start, int(p - start)).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    *end = p;
    return true;
}

// A whole field that is a number and nothing else (blanks around it).
bool fieldNumber(Span field, double *value)
{
    const Span t = field.trimmed();
    const char *end = nullptr;
    return readNumber(t.b, t.e, value, &end) && end == t.e;
}

// A decimal integer at the start of text, as atoi reads it (clamped).
bool leadingInt(Span text, long long *value)
{
    const char *p = text.b;
    while (p < text.e && isBlank(*p))
        ++p;
    bool negative = false;
    if (p < text.e && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == text.e || *p < '0' || *p > '9')
        return false;
    long long v = 0;
    while (p < text.e && *p >= '0' && *p <= '9') {
        v = qMin<long long>(v * 10 + (*p - '0'), INT_MAX);
        ++p;
    }
    *value = negative ? -v : v;
    return true;
}

// At most three decimals, no trailing zeros, no "-0".
void appendNumber(QByteArray &out, double v)
{
    // Thousandths as an integer, written by hand: no allocation, no locale.
    if (std::abs(v) < 1e12) {
        long long m = std::llround(v * 1000);
        if (m < 0)
            out += '-';
        m = std::abs(m);

        char digits[24];
        int n = 0;
        const long long whole = m / 1000;
        int fraction = int(m % 1000);
        char text[32];
        int t = 0;
        long long w = whole;
        do {
            digits[n++] = char('0' + w % 10);
            w /= 10;
        } while (w);
        while (n)
            text[t++] = digits[--n];
        if (fraction) {
            text[t++] = '.';
            int width = 3;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --width;
            }
            for (int i = width - 1; i >= 0; --i) {
                text[t + i] = char('0' + fraction % 10);
                fraction /= 10;
            }
            t += width;
        }
        out.append(text, t);
        return;
    }
    QByteArray text = QByteArray::number(v, 'f', 3);
    if (text.contains('.')) {
        int n = text.size();
        while (text.at(n - 1) == '0')
            --n;
        if (text.at(n - 1) == '.')
            --n;
        text.truncate(n);
    }
    if (text == "-0")
        text = "0";
    out += text;
}

int roundedInt(double v)
{
    return int(qBound<double>(INT_MIN, std::round(v), INT_MAX));
}

// How the values of the script map to the copy's.
struct Geometry
{
    double rx = 1, ry = 1;        // the PlayRes ratios of the picture's area
    double left = 0, top = 0;     // the borders, in the source's PlayRes units
    double right = 0, bottom = 0; // (an odd difference leaves one pixel more here)
    // The picture's area in the copy, when bars surround it: the renderer
    // clips every line of the original to the picture.
    bool bordered = false;
    int pictureX0 = 0, pictureY0 = 0, pictureX1 = 0, pictureY1 = 0;
    double textX = 1;              // the picture's stretch that text follows
    double videoX = 1, videoY = 1; // sizes in video pixels (unscaled borders)
    double blur = 1;
    bool scaledBorders = false;

    double borderX() const { return scaledBorders ? rx : videoX; }
    double borderY() const { return scaledBorders ? ry : videoY; }
    // Outlines of a line whose glyphs the copy scales otherwise than the
    // picture (a rotation on a stretched picture) follow that scale.
    double outlineScaleX = 1, outlineScaleY = 1;
    double outlineX() const { return borderX() * outlineScaleX; }
    double outlineY() const { return borderY() * outlineScaleY; }
    // Borders and shadows get an x part of their own only when it differs
    // visibly (848x480 from 1280x720 keeps one value).
    bool splitBorders() const { return std::abs(borderX() / borderY() - 1) > kSameAspect; }
    bool splitOutlines() const { return std::abs(outlineX() / outlineY() - 1) > kSameAspect; }
};

// Beyond this a value is no size or position of any picture; it stays as written.
constexpr double kAbsurd = 1e9;

// Writes value*factor + shift, or the original text when nothing changes.
void scaled(QByteArray &out, Span original, double value, double factor, double shift = 0)
{
    const double v = value * factor + shift;
    if ((factor == 1 && shift == 0) || !(std::abs(v) <= kAbsurd)) {
        out.append(original.b, original.size());
        return;
    }
    appendNumber(out, v);
}

// Whole-pixel left and right margins for exact ones (copy pixels). What the
// alignment makes of them lands nearest: the left edge of left-aligned text,
// the right edge of right-aligned text, the centre of centred text; then the
// wrapping width between them; then each margin rounded to nearest. A side
// that is not free keeps the value given.
void chooseMargins(double el, double er, int column, bool freeL, bool freeR, int *l, int *r)
{
    const int l0 = freeL ? roundedInt(std::floor(el)) : *l;
    const int r0 = freeR ? roundedInt(std::floor(er)) : *r;
    double best[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    for (int dl = 0; dl <= (freeL ? 1 : 0); ++dl) {
        for (int dr = 0; dr <= (freeR ? 1 : 0); ++dr) {
            const double L = double(l0) + dl, R = double(r0) + dr;
            const double cost[3] = {column == 0   ? std::abs(L - el)
                                    : column == 2 ? std::abs(R - er)
                                                  : std::abs((L - el) - (R - er)),
                                    std::abs(L + R - el - er),
                                    std::abs(L - std::round(el)) + std::abs(R - std::round(er))};
            int k = 0;
            while (k < 2 && std::abs(cost[k] - best[k]) < 1e-9)
                ++k;
            if (cost[k] < best[k] - 1e-9) {
                std::copy(cost, cost + 3, best);
                *l = roundedInt(L);
                *r = roundedInt(R);
            }
        }
    }
}

// A margin that is not zero does not become zero (0 means the style's).
int nonZero(int v, long long m)
{
    return v == 0 && m != 0 ? (m > 0 ? 1 : -1) : v;
}

// Calls visit(index, span) for each comma-separated field of [b, e); at most
// limit fields, the last one taking the rest (limit 0: no limit).
template<typename Visit> void splitFields(const char *b, const char *e, int limit, Visit visit)
{
    for (int index = 0;; ++index) {
        // Fields are short: a plain loop beats a call per field.
        const char *comma = nullptr;
        if (!limit || index != limit - 1) {
            const char *p = b;
            while (p < e && *p != ',')
                ++p;
            comma = p < e ? p : nullptr;
        }
        const char *end = comma ? comma : e;
        visit(index, Span{b, end});
        if (!comma)
            return;
        b = comma + 1;
    }
}

// An alignment as a numpad digit; SSA's (and \\a's) count 1-3 bottom, +4
// top, +8 middle. Anything else is the renderer's default, bottom centre.
int numpadAlignment(int v, bool legacy)
{
    if (!legacy)
        return v >= 1 && v <= 9 ? v : 2;
    if (v < 1 || v > 11 || (v & 3) == 0)
        return 2;
    return (v & 3) + ((v & 4) ? 6 : (v & 8) ? 3 : 0);
}

// What follows a backslash, from its tag's name: the renderer skips blanks.
Span afterBackslash(const char *backslash, const char *end)
{
    const char *p = backslash + 1;
    while (p < end && isBlank(*p))
        ++p;
    return Span{p, end};
}

// The alignment the renderer gives a line: its first \\an or \\a, else the style's.
int lineAlignment(Span text, int style)
{
    for (const char *p = text.b; p + 1 < text.e; ++p) {
        if (*p != '\\')
            continue;
        const Span rest = afterBackslash(p, text.e);
        if (rest.empty() || *rest.b != 'a')
            continue;
        const bool numpad = rest.size() > 1 && rest.b[1] == 'n';
        const char *digits = rest.b + (numpad ? 2 : 1);
        if (digits < text.e && *digits >= '0' && *digits <= '9') {
            long long v = 0;
            leadingInt(Span{digits, text.e}, &v);
            return numpadAlignment(int(qMin<long long>(v, 99)), !numpad);
        }
    }
    return style;
}

// What a reset to a style loses and the copy must state again: the x part of
// a border or shadow that differs from its y part, and the picture's stretch
// of a style without ScaleX.
struct StyleReset
{
    QByteArray xbord;
    QByteArray xshad;
    QByteArray fscx;
    // The style's own values, for rotated text on a stretched picture.
    double scaleX = 100;
    double scaleY = 100;
    double angle = 0;
    double fontSize = 18;
    double outline = 2, shadow = 2, spacing = 0;
    int alignment = 2; // numpad
    double marginL = 10, marginR = 10, marginV = 10;
    // The copy's margins, exact and as written.
    double exactL = 10, exactR = 10;
    int writtenL = 10, writtenR = 10, writtenV = 10;

    QByteArray all() const { return xbord + xshad + fscx; }
    bool empty() const { return xbord.isEmpty() && xshad.isEmpty() && fscx.isEmpty(); }
};

// A line whose text keeps one rotation: the renderer rotates it, then
// stretches the picture, which is a rotation by another angle after a scale
// and a shear of the glyphs. The anchor moves so that it lands where the
// stretch put it.
struct Rotation
{
    bool active = false;
    double angle = 0;                  // the copy's \frz
    double scaleX = 100, scaleY = 100; // the copy's \fscx, \fscy
    double outlineX = 1, outlineY = 1; // outlines follow the glyphs' scale
    double fax = 0, fay = 0;           // the copy's shear
    QByteArray opening;                // the glyphs' scale and shear
    bool hasPos = false;               // the line had \pos (else one is added)
    double posX = 0, posY = 0;         // the copy's \pos
    bool hasMove = false;              // ... or \move, whose two points these are
    double moveX[2] = {0, 0}, moveY[2] = {0, 0};
};

// A tag's arguments: the renderer keeps at most eight.
using Arguments = QVarLengthArray<Span, 8>;

// A number as the renderer reads an integer argument (strtoll, clamped to 32
// bits): *end is set after its digits; false when there is none.
bool readInt(const char *b, const char *e, int *value, const char **end)
{
    const char *p = b;
    while (p < e && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == e || *p < '0' || *p > '9')
        return false;
    long long v = 0;
    while (p < e && *p >= '0' && *p <= '9') {
        v = qMin<long long>(v * 10 + (*p - '0'), qint64(INT_MAX) + 1);
        ++p;
    }
    *value = int(std::clamp<long long>(negative ? -v : v, INT_MIN, INT_MAX));
    *end = p;
    return true;
}

// One override block as the renderer reads it, written to the copy with the
// values that change rewritten and every other byte as it was.
class TagWriter
{
public:
    using Resets = QHash<QByteArray, StyleReset>;

    // clipToPicture: the line may leave the picture's area, which the copy's
    // renderer would not cut it to by itself. motion: tags that open the
    // line (a Banner or Scroll as \move).
    TagWriter(const Geometry &g, const Resets &resets, const StyleReset &lineReset,
              const Rotation &rotation, bool clipToPicture = false,
              const QByteArray &motion = QByteArray())
        : geometry(g), styleResets(resets), lineStyleReset(lineReset), current(lineReset),
          lineRotation(rotation), pictureClip(clipToPicture), motionTags(motion)
    {
    }

    // The Text field: override blocks, and drawings outside them.
    void text(QByteArray &output, Span text)
    {
        out = &output;
        const char *p = text.b;
        // The style's reset tags open the line, inside its first block if it
        // begins with one.
        QByteArray opening = lineStyleReset.empty() && lineRotation.opening.isEmpty()
                                 ? QByteArray()
                                 : lineStyleReset.all() + lineRotation.opening;
        opening += motionTags;
        if (pictureClip) {
            // A vector clip of the line's own applies besides this one.
            opening += "\\clip(" + QByteArray::number(geometry.pictureX0) + ',' +
                       QByteArray::number(geometry.pictureY0) + ',' +
                       QByteArray::number(geometry.pictureX1) + ',' +
                       QByteArray::number(geometry.pictureY1) + ')';
        }
        const bool opensWithBlock =
            p < text.e && *p == '{' && std::memchr(p, '}', size_t(text.e - p));
        if (!opening.isEmpty() && !opensWithBlock) {
            *out += '{';
            *out += opening;
            *out += '}';
        }
        done = p;
        while (p < text.e) {
            const char *open = static_cast<const char *>(std::memchr(p, '{', size_t(text.e - p)));
            const char *close =
                open ? static_cast<const char *>(std::memchr(open, '}', size_t(text.e - open)))
                     : nullptr;
            const char *plainEnd = close ? open : text.e;
            if (drawingLevel > 0) {
                // The renderer ends a drawing at every "{", closed or not.
                for (const char *d = p; d < plainEnd;) {
                    const char *brace = static_cast<const char *>(
                        std::memchr(d + 1, '{', size_t(plainEnd - d - 1)));
                    const char *segmentEnd = brace ? brace : plainEnd;
                    drawing(Span{d, segmentEnd}, geometry.rx / geometry.textX, geometry.ry, 0, 0);
                    d = segmentEnd;
                }
            }
            if (!close)
                break;
            if (open == text.b && !opening.isEmpty())
                insert(open + 1, opening);
            tags(open + 1, close, false);
            p = close + 1;
        }
        copyTo(text.e);
    }

private:
    // ---- the copy: bytes up to a point as they were, then what replaces them

    void copyTo(const char *p)
    {
        if (p > done) {
            out->append(done, int(p - done));
            done = p;
        }
    }
    void insert(const char *at, const QByteArray &text)
    {
        copyTo(at);
        *out += text;
    }
    // The number in [b, e) becomes v.
    void replaceNumber(const char *b, const char *e, double v)
    {
        copyTo(b);
        appendNumber(*out, v);
        done = e;
    }

    // An argument's leading number times factor plus shift; the rest of the
    // argument, which the renderer ignores, stays.
    void scaleArgument(Span arg, double factor, double shift = 0)
    {
        double v = 0;
        const char *end = nullptr;
        if (!readNumber(arg.b, arg.e, &v, &end) || (factor == 1 && shift == 0))
            return;
        const double scaled = v * factor + shift;
        if (!(std::abs(scaled) <= kAbsurd))
            return;
        const char *start = arg.b;
        while (isSpace(*start))
            ++start;
        replaceNumber(start, end, scaled);
    }

    // Positions: shifted by the borders, then scaled.
    void position(Span arg, bool x)
    {
        scaleArgument(arg, x ? geometry.rx : geometry.ry,
                      x ? geometry.left * geometry.rx : geometry.top * geometry.ry);
    }

    // A clip rectangle's corner, which the renderer reads as an integer.
    void clipCorner(Span arg, bool x)
    {
        int v = 0;
        const char *end = nullptr;
        const double factor = x ? geometry.rx : geometry.ry;
        const double shift = x ? geometry.left * geometry.rx : geometry.top * geometry.ry;
        if (!readInt(arg.b, arg.e, &v, &end) || (factor == 1 && shift == 0))
            return;
        const double scaled = v * factor + shift;
        if (!(std::abs(scaled) <= kAbsurd))
            return;
        const char *start = arg.b;
        while (isSpace(*start))
            ++start;
        // A fraction, which the renderer ignores, goes with the number.
        double ignored = 0;
        const char *numberEnd = nullptr;
        if (readNumber(start, arg.e, &ignored, &numberEnd))
            end = qMax(end, numberEnd);
        copyTo(start);
        *out += QByteArray::number(roundedInt(scaled));
        done = end;
    }

    // Drawing commands: the renderer reads a coordinate pair after anything
    // that is not a number (a command letter, a comma) starts a new one.
    void drawing(Span text, double fx, double fy, double sx, double sy)
    {
        if (fx == 1 && fy == 1 && sx == 0 && sy == 0)
            return;
        int coordinate = 0;
        bool command = false;
        const char *p = text.b;
        while (p < text.e) {
            double v = 0;
            const char *end = nullptr;
            if (coordinate < 2 && readNumber(p, text.e, &v, &end)) {
                const bool x = coordinate++ == 0;
                // After a command a pair is complete; before one, the
                // next character ends it.
                if (!x && command)
                    coordinate = 0;
                const double scaled = v * (x ? fx : fy) + (x ? sx : sy);
                if (std::abs(scaled) <= kAbsurd) {
                    const char *start = p;
                    while (isSpace(*start))
                        ++start;
                    replaceNumber(start, end, scaled);
                }
                p = end;
                continue;
            }
            command = command || (*p && std::strchr("mnlbqs", *p));
            coordinate = 0;
            ++p;
        }
    }

    void clip(const Arguments &args, int count, bool inverse, bool nested)
    {
        if (count == 4 && geometry.bordered) {
            pictureRectangle(args, inverse, nested);
            return;
        }
        if (count == 4) {
            for (int i = 0; i < 4; ++i)
                clipCorner(args[i], i % 2 == 0);
            return;
        }
        if (count != 1 && count != 2)
            return;
        int scale = 1;
        const char *end = nullptr;
        if (count == 2 && !readInt(args[0].b, args[0].e, &scale, &end))
            scale = 0;
        // Scale s draws in units of 2^(s-1) pixels.
        const double unit = std::ldexp(1.0, qBound(1, scale, 64) - 1);
        drawing(args[count - 1], geometry.rx, geometry.ry, geometry.left * unit * geometry.rx,
                geometry.top * unit * geometry.ry);
    }

    // A rectangle on a picture between bars: the renderer cuts the original's
    // to the picture. An inverse one of a line that the copy clips to the
    // picture becomes a drawing, so that both clips apply.
    void pictureRectangle(const Arguments &args, bool inverse, bool nested)
    {
        int r[4];
        for (int i = 0; i < 4; ++i) {
            int v = 0;
            const char *end = nullptr;
            if (!readInt(args[i].b, args[i].e, &v, &end))
                return;
            const bool x = i % 2 == 0;
            const double mapped =
                (v + (x ? geometry.left : geometry.top)) * (x ? geometry.rx : geometry.ry);
            r[i] = roundedInt(qBound<double>(x ? geometry.pictureX0 : geometry.pictureY0, mapped,
                                             x ? geometry.pictureX1 : geometry.pictureY1));
        }
        copyTo(args[0].b);
        if (inverse && pictureClip && !nested) {
            *out += "m " + QByteArray::number(r[0]) + ' ' + QByteArray::number(r[1]) + " l " +
                    QByteArray::number(r[2]) + ' ' + QByteArray::number(r[1]) + ' ' +
                    QByteArray::number(r[2]) + ' ' + QByteArray::number(r[3]) + ' ' +
                    QByteArray::number(r[0]) + ' ' + QByteArray::number(r[3]);
        } else {
            for (int i = 0; i < 4; ++i) {
                if (i)
                    *out += ',';
                *out += QByteArray::number(r[i]);
            }
        }
        done = args[3].e;
    }

    // \bord/\shad: one value for both directions, split when they differ.
    void border(const char *tagStart, const char *tagEnd, Span arg, bool outline)
    {
        double v = 0;
        const char *end = nullptr;
        const double bx = outline ? geometry.outlineX() : geometry.borderX(),
                     by = outline ? geometry.outlineY() : geometry.borderY();
        const bool split = outline ? geometry.splitOutlines() : geometry.splitBorders();
        if (!readNumber(arg.b, arg.e, &v, &end))
            return;
        if (!split || !(std::abs(v * qMax(bx, by)) <= kAbsurd)) {
            scaleArgument(arg, by);
            return;
        }
        copyTo(tagStart);
        *out += outline ? "\\xbord" : "\\xshad";
        appendNumber(*out, v * bx);
        *out += outline ? "\\ybord" : "\\yshad";
        appendNumber(*out, v * by);
        done = tagEnd;
    }

    enum class Tag
    {
        Other,
        XBord,
        YBord,
        XShad,
        YShad,
        IClip,
        Blur,
        Fscx,
        Fscy,
        Fsc,
        Fsp,
        Fs,
        Bord,
        Move,
        Frz,
        Pos,
        Org,
        T,
        Clip,
        Reset,
        Shad,
        Pbo,
        P,
        Fax,
        Fay
    };

    // The renderer tries the names in this order, each as a prefix of what
    // follows the backslash; complex ones take no argument outside
    // parentheses.
    static Tag tagOf(const char **p, const char *nameEnd, bool *complex)
    {
        struct Name
        {
            const char *name;
            Tag tag;
            bool complex;
        };
        static const Name kNames[] = {{"xbord", Tag::XBord, false}, {"ybord", Tag::YBord, false},
                                      {"xshad", Tag::XShad, false}, {"yshad", Tag::YShad, false},
                                      {"fax", Tag::Fax, false},     {"fay", Tag::Fay, false},
                                      {"iclip", Tag::IClip, true},  {"blur", Tag::Blur, false},
                                      {"fscx", Tag::Fscx, false},   {"fscy", Tag::Fscy, false},
                                      {"fsc", Tag::Fsc, false},     {"fsp", Tag::Fsp, false},
                                      {"fs", Tag::Fs, false},       {"bord", Tag::Bord, false},
                                      {"move", Tag::Move, true},    {"frx", Tag::Other, false},
                                      {"fry", Tag::Other, false},   {"frz", Tag::Frz, false},
                                      {"fr", Tag::Frz, false},      {"fn", Tag::Other, false},
                                      {"alpha", Tag::Other, false}, {"an", Tag::Other, false},
                                      {"a", Tag::Other, false},     {"pos", Tag::Pos, true},
                                      {"fade", Tag::Other, true},   {"fad", Tag::Other, true},
                                      {"org", Tag::Org, true},      {"t", Tag::T, true},
                                      {"clip", Tag::Clip, true},    {"c", Tag::Other, false},
                                      {"1c", Tag::Other, false},    {"2c", Tag::Other, false},
                                      {"3c", Tag::Other, false},    {"4c", Tag::Other, false},
                                      {"1a", Tag::Other, false},    {"2a", Tag::Other, false},
                                      {"3a", Tag::Other, false},    {"4a", Tag::Other, false},
                                      {"r", Tag::Reset, false},     {"be", Tag::Other, false},
                                      {"b", Tag::Other, false},     {"i", Tag::Other, false},
                                      {"kt", Tag::Other, false},    {"kf", Tag::Other, false},
                                      {"K", Tag::Other, false},     {"ko", Tag::Other, false},
                                      {"k", Tag::Other, false},     {"shad", Tag::Shad, false},
                                      {"s", Tag::Other, false},     {"u", Tag::Other, false},
                                      {"pbo", Tag::Pbo, false},     {"p", Tag::P, false},
                                      {"q", Tag::Other, false},     {"fe", Tag::Other, false}};
        const size_t length = size_t(nameEnd - *p);
        for (const Name &n : kNames) {
            if (n.name[0] != **p)
                continue;
            const size_t size = std::strlen(n.name);
            if (size <= length && !std::memcmp(*p, n.name, size)) {
                *p += size;
                *complex = n.complex;
                return n.tag;
            }
        }
        *complex = true;
        return Tag::Other;
    }

    // What follows a backslash: the renderer's own reading of tags, so that
    // what it applies is what is scaled. A tag's name runs to "(", "\" or the
    // end; inside parentheses, empty arguments do not count, and an argument
    // with a backslash takes everything up to the first ")" (tags in \t); a
    // missing ")" ends at the end of the block. nested: the tags of a \t,
    // where no ")" is left, so each \t inside takes the rest in one step and
    // deep nesting costs neither stack nor a second pass.
    void tags(const char *p, const char *end, bool nested)
    {
        while (p < end) {
            while (p < end && *p != '\\')
                ++p;
            if (p == end)
                return;
            const char *tagStart = p++;
            while (p < end && isBlank(*p))
                ++p;
            const char *q = p;
            while (q < end && *q != '(' && *q != '\\')
                ++q;
            if (q == p)
                continue;
            const char *nameEnd = q;
            Arguments args;
            bool backslashArgument = false;
            if (q < end && *q == '(') {
                ++q;
                for (;;) {
                    while (q < end && isBlank(*q))
                        ++q;
                    const char *r = q;
                    while (r < end && *r != ',' && *r != '\\' && *r != ')')
                        ++r;
                    if (r < end && *r == ',') {
                        pushArgument(args, q, r);
                        q = r + 1;
                        continue;
                    }
                    if (r < end && *r == '\\') {
                        backslashArgument = true;
                        if (nested) {
                            r = end;
                        } else {
                            const void *paren = std::memchr(r, ')', size_t(end - r));
                            r = paren ? static_cast<const char *>(paren) : end;
                        }
                    }
                    pushArgument(args, q, r);
                    q = r < end ? r + 1 : end;
                    break;
                }
            }
            bool complex = false;
            const Tag tag = tagOf(&p, nameEnd, &complex);
            if (!complex)
                pushArgument(args, p, nameEnd);
            const int count = args.size();
            const Span first = count ? args[0] : Span{nameEnd, nameEnd};
            switch (tag) {
            case Tag::XBord:
            case Tag::XShad:
                if (count)
                    scaleArgument(first,
                                  tag == Tag::XBord ? geometry.outlineX() : geometry.borderX());
                else
                    // Back to the style's, whose x part is a tag of its own.
                    insert(q, tag == Tag::XBord ? current.xbord : current.xshad);
                break;
            case Tag::YBord:
            case Tag::YShad:
                if (count)
                    scaleArgument(first,
                                  tag == Tag::YBord ? geometry.outlineY() : geometry.borderY());
                break;
            case Tag::Bord:
            case Tag::Shad:
                if (count)
                    border(tagStart, q, first, tag == Tag::Bord);
                else
                    insert(q, tag == Tag::Bord ? current.xbord : current.xshad);
                break;
            case Tag::IClip:
            case Tag::Clip:
                clip(args, count, tag == Tag::IClip, nested);
                break;
            case Tag::Blur:
                if (count)
                    scaleArgument(first, geometry.blur);
                break;
            case Tag::Fscx:
                if (count && lineRotation.active) {
                    // The line's scale is part of the copy's scale and shear.
                    replaceArgument(first, lineRotation.scaleX);
                } else if (count) {
                    scaleArgument(first, geometry.textX);
                } else if (!current.fscx.isEmpty()) {
                    // Back to the style's, which is the picture's stretch.
                    copyTo(tagStart);
                    *out += current.fscx;
                    done = q;
                }
                break;
            case Tag::Fsc:
                insert(q, current.fscx);
                break;
            case Tag::Fsp:
                if (count)
                    scaleArgument(first, geometry.rx / geometry.textX);
                break;
            case Tag::Fs:
                // \fs+n and \fs-n are relative: size times (1 +- n/10).
                if (count && *first.b != '+' && *first.b != '-')
                    scaleArgument(first, geometry.ry);
                break;
            case Tag::Move:
                if ((count == 4 || count == 6) && lineRotation.hasMove) {
                    for (int i = 0; i < 4; ++i)
                        replaceArgument(args[i], i % 2 ? lineRotation.moveY[i / 2]
                                                       : lineRotation.moveX[i / 2]);
                } else if (count == 4 || count == 6) {
                    for (int i = 0; i < 4; ++i)
                        position(args[i], i % 2 == 0);
                }
                break;
            case Tag::Pos:
                if (count == 2 && lineRotation.active) {
                    replaceArgument(args[0], lineRotation.posX);
                    replaceArgument(args[1], lineRotation.posY);
                } else if (count == 2) {
                    position(args[0], true);
                    position(args[1], false);
                }
                break;
            case Tag::Org:
                if (count == 2) {
                    position(args[0], true);
                    position(args[1], false);
                }
                break;
            case Tag::Frz:
                if (count && lineRotation.active)
                    replaceArgument(first, lineRotation.angle);
                break;
            case Tag::Pbo:
                if (count)
                    scaleArgument(first, geometry.ry);
                break;
            case Tag::P: {
                int level = 0;
                const char *numberEnd = nullptr;
                drawingLevel = count && readInt(first.b, first.e, &level, &numberEnd) ? level : 0;
                break;
            }
            case Tag::Reset:
                if (!nested) {
                    // An unknown style resets to the line's.
                    const auto found =
                        count ? styleResets.constFind(args[0].bytes()) : styleResets.constEnd();
                    current = found != styleResets.constEnd() ? *found : lineStyleReset;
                    insert(q, current.all());
                }
                break;
            case Tag::T: {
                // Times and acceleration, then the tags: more arguments and
                // the renderer ignores the tag.
                const int last = count - 1;
                if (last < 0 || last > 3 || !backslashArgument)
                    break;
                const Span inner = args[last];
                if (!nested && inner.e < end) {
                    tags(inner.b, inner.e, true);
                } else {
                    q = inner.b;
                    nested = true;
                }
                break;
            }
            case Tag::Fscy:
                if (count && lineRotation.active)
                    replaceArgument(first, lineRotation.scaleY);
                break;
            case Tag::Fax:
            case Tag::Fay:
                // A turned line's shear is the copy's.
                if (count && lineRotation.active)
                    replaceArgument(first, tag == Tag::Fax ? lineRotation.fax : lineRotation.fay);
                break;
            case Tag::Other:
                break;
            }
            p = q;
        }
    }

    void replaceArgument(Span arg, double v)
    {
        double old = 0;
        const char *end = nullptr;
        if (!readNumber(arg.b, arg.e, &old, &end))
            return;
        const char *start = arg.b;
        while (isSpace(*start))
            ++start;
        replaceNumber(start, end, v);
    }

    // At most eight arguments count, as for the renderer; blanks at the end
    // are not part of one.
    static void pushArgument(Arguments &args, const char *b, const char *e)
    {
        if (args.size() > 7)
            return;
        while (e > b && isBlank(e[-1]))
            --e;
        if (e > b)
            args.append(Span{b, e});
    }

    const Geometry &geometry;
    const Resets &styleResets;
    const StyleReset &lineStyleReset;
    StyleReset current;
    const Rotation &lineRotation;
    const bool pictureClip;
    const QByteArray &motionTags;
    QByteArray *out = nullptr;
    const char *done = nullptr;
    int drawingLevel = 0;
};

// An event's time as the renderer reads it, h:mm:ss.cc, in ms; -1 if none.
long long eventTime(Span field)
{
    long long part[4] = {0, 0, 0, 0};
    const char *p = field.b;
    for (int i = 0; i < 4; ++i) {
        const char *q = p;
        while (q < field.e && isBlank(*q))
            ++q;
        if (!leadingInt(Span{q, field.e}, &part[i]))
            return -1;
        while (q < field.e && (isBlank(*q) || *q == '+' || *q == '-'))
            ++q;
        while (q < field.e && *q >= '0' && *q <= '9')
            ++q;
        if (i < 3 && (q == field.e || *q != (i < 2 ? ':' : '.')))
            return -1;
        p = q + 1;
    }
    return ((part[0] * 60 + part[1]) * 60 + part[2]) * 1000 + part[3] * 10;
}

// The renderer's default PlayRes when a script names only one or neither.
QSize resolvedPlayRes(int x, int y)
{
    if (x <= 0 && y <= 0)
        return QSize(384, 288);
    if (y <= 0)
        return QSize(x, x == 1280 ? 1024 : int(qint64(x) * 3 / 4));
    if (x <= 0)
        return QSize(y == 1024 ? 1280 : int(qMin<qint64>(qint64(y) * 4 / 3, INT_MAX)), y);
    return QSize(x, y);
}

// The start of a line as the renderer sees it: byte-order marks, then blanks
// skipped.
Span lineStart(Span line)
{
    const char *p = line.b;
    while (line.e - p >= 3 && p[0] == '\xef' && p[1] == '\xbb' && p[2] == '\xbf')
        p += 3;
    while (p < line.e && isBlank(*p))
        ++p;
    return Span{p, line.e};
}

// A header value as the renderer reads an integer: decimal, or hexadecimal
// after "&H" or "0x", wrapping around at 32 bits; 0 when it is none.
int headerInt(Span text, bool *digits = nullptr)
{
    const char *p = text.b;
    unsigned base = 10;
    if (text.startsWith("&h", Qt::CaseInsensitive) || text.startsWith("0x", Qt::CaseInsensitive)) {
        p += 2;
        base = 16;
    }
    while (p < text.e && isBlank(*p))
        ++p;
    quint32 sign = 1;
    if (p < text.e && (*p == '+' || *p == '-'))
        sign = *p++ == '-' ? quint32(-1) : 1;
    if (base == 16 && Span{p, text.e}.startsWith("0x", Qt::CaseInsensitive))
        p += 2;
    quint32 value = 0;
    if (digits)
        *digits = p < text.e && (std::isdigit(static_cast<unsigned char>(*p)) ||
                                 (base == 16 && std::isxdigit(static_cast<unsigned char>(*p))));
    for (; p < text.e; ++p) {
        const char c = *p;
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            digit = unsigned((c | 0x20) - 'a' + 10);
        else
            break;
        value = value * base + digit;
    }
    return int(value * sign);
}

// A margin field as the renderer reads it: decimal, or hexadecimal after
// "&H" or "0x", up to its first other character ("10.5" is 10); false when
// it holds no number.
bool marginField(Span field, long long *m)
{
    bool digits = false;
    *m = headerInt(field.trimmed(), &digits);
    return digits;
}

// A yes/no header value as the renderer reads one: "yes" in any letter case,
// or a number above 0; anything else ("true", "no", nothing) is no.
bool headerBool(Span text)
{
    Span t = text;
    while (t.b < t.e && isBlank(*t.b))
        ++t.b;
    if (t.startsWith("yes", Qt::CaseInsensitive))
        return true;
    int v = 0;
    const char *end = nullptr;
    return readInt(t.b, t.e, &v, &end) && v > 0;
}

// Whether two Format lines name the same fields, as the renderer compares
// them: blanks around names ignored, letter case ignored, Actor the same as
// Name.
bool sameFormat(Span a, Span b)
{
    const auto nextName = [](Span *s, Span *name) {
        while (s->b < s->e && isBlank(*s->b))
            ++s->b;
        if (s->b == s->e)
            return false;
        const char *comma = static_cast<const char *>(std::memchr(s->b, ',', size_t(s->size())));
        const char *end = comma ? comma : s->e;
        *name = Span{s->b, end};
        while (name->e > name->b && isBlank(name->e[-1]))
            --name->e;
        s->b = comma ? comma + 1 : s->e;
        static const char kName[] = "Name";
        if (name->size() == 5 && !std::memcmp(name->b, "Actor", 5))
            *name = Span{kName, kName + 4};
        return true;
    };
    for (;;) {
        Span x, y;
        const bool moreA = nextName(&a, &x);
        const bool moreB = nextName(&b, &y);
        if (!moreA || !moreB)
            return moreA == moreB;
        if (x.size() != y.size() || qstrnicmp(x.b, y.b, uint(x.size())) != 0)
            return false;
    }
}

const char kStyleFormatV4Plus[] =
    "Name,Fontname,Fontsize,PrimaryColour,SecondaryColour,OutlineColour,BackColour,Bold,Italic,"
    "Underline,StrikeOut,ScaleX,ScaleY,Spacing,Angle,BorderStyle,Outline,Shadow,Alignment,"
    "MarginL,MarginR,MarginV,Encoding";
const char kStyleFormatV4[] =
    "Name,Fontname,Fontsize,PrimaryColour,SecondaryColour,TertiaryColour,BackColour,Bold,Italic,"
    "BorderStyle,Outline,Shadow,Alignment,MarginL,MarginR,MarginV,AlphaLevel,Encoding";
const char kEventFormatV4Plus[] = "Layer,Start,End,Style,Name,MarginL,MarginR,MarginV,Effect,Text";
const char kEventFormatV4[] = "Marked,Start,End,Style,Name,MarginL,MarginR,MarginV,Effect,Text";

Span spanOf(const char *text)
{
    return Span{text, text + std::strlen(text)};
}

enum class Section
{
    None,
    Info,
    Styles,
    Events,
    Fonts
};

// The script as the renderer reads it, one line after the other: the
// section a line is in (an unknown "[...]" header leaves it unchanged), and
// what the header said so far, each key's last value winning wherever it
// stands. Both passes over a script read it through this.
class ScriptReader
{
public:
    enum class Kind
    {
        Header,
        InfoLine,
        StyleFormat,
        Style,
        EventFormat,
        Dialogue,
        Other
    };

    // The kind of line; *rest is what follows its "Key:" (the whole line
    // from its first character for other lines).
    Kind read(Span line, Span *rest)
    {
        const Span t = lineStart(line);
        *rest = t;
        if (!t.empty() && *t.b == '[' && header(t))
            return Kind::Header;
        // Every line below starts with one of these.
        if (section != Section::Info && (t.empty() || (*t.b != 'F' && *t.b != 'S' && *t.b != 'D')))
            return Kind::Other;
        switch (section) {
        case Section::Info:
            info(t);
            return Kind::InfoLine;
        case Section::Styles:
            if (t.startsWith("Format:")) {
                *rest = Span{t.b + 7, t.e};
                // The line's bytes go with the next line read.
                styleFormatCopy = rest->bytes();
                styleFormat = Span{styleFormatCopy.constData(),
                                   styleFormatCopy.constData() + styleFormatCopy.size()};
                if (!(flags & kScaledBorder) &&
                    !sameFormat(*rest,
                                spanOf(type == Type::Ass ? kStyleFormatV4Plus : kStyleFormatV4)))
                    scaledBorders = true;
                return Kind::StyleFormat;
            }
            if (t.startsWith("Style:")) {
                *rest = Span{t.b + 6, t.e};
                if (++styles == 1)
                    firstStyleIsDefault = nameField(*rest).startsWith("Default");
                return Kind::Style;
            }
            return Kind::Other;
        case Section::Events:
            if (t.startsWith("Format:")) {
                *rest = Span{t.b + 7, t.e};
                if (!(flags & kScaledBorder) &&
                    !sameFormat(*rest,
                                spanOf(type == Type::Ass ? kEventFormatV4Plus : kEventFormatV4)))
                    scaledBorders = true;
                // An old FFmpeg conversion of SRT: its exact header, one style.
                if (flags == (kScriptType | kPlayResX | kPlayResY | kByFfmpeg) && styles == 1 &&
                    firstStyleIsDefault)
                    scaledBorders = true;
                return Kind::EventFormat;
            }
            if (t.startsWith("Dialogue:")) {
                *rest = Span{t.b + 9, t.e};
                return Kind::Dialogue;
            }
            return Kind::Other;
        default:
            return Kind::Other;
        }
    }

    // An info line's key and value, for "Key:" letter case significant.
    static bool key(Span t, const char *name, Span *value)
    {
        const int n = int(std::strlen(name));
        if (!t.startsWith(name, n) || t.size() <= n || t.b[n] != ':')
            return false;
        *value = Span{t.b + n + 1, t.e};
        return true;
    }

    // The style Format in force: the last one, or the standard one.
    Span styleFields() const
    {
        if (styleFormat.b)
            return styleFormat;
        return spanOf(type == Type::Ass ? kStyleFormatV4Plus : kStyleFormatV4);
    }

    enum class Type
    {
        Unknown,
        Ass,
        Ssa
    };

    Section section = Section::None;
    Type type = Type::Unknown;
    int playResX = 0, playResY = 0, layoutResX = 0, layoutResY = 0;
    bool scaledBorders = false;
    bool playResXLine = false, playResYLine = false;
    int wrapStyle = 0;

private:
    bool header(Span t)
    {
        if (t.startsWith("[Script Info]", Qt::CaseInsensitive)) {
            section = Section::Info;
        } else if (t.startsWith("[V4 Styles]", Qt::CaseInsensitive)) {
            section = Section::Styles;
            type = Type::Ssa;
        } else if (t.startsWith("[V4+ Styles]", Qt::CaseInsensitive)) {
            section = Section::Styles;
            type = Type::Ass;
        } else if (t.startsWith("[Events]", Qt::CaseInsensitive)) {
            section = Section::Events;
        } else if (t.startsWith("[Fonts]", Qt::CaseInsensitive)) {
            section = Section::Fonts;
        } else {
            return false;
        }
        return true;
    }

    void info(Span t)
    {
        Span value;
        if (key(t, "PlayResX", &value)) {
            flags |= kPlayResX;
            playResXLine = true;
            playResX = headerInt(value);
        } else if (key(t, "PlayResY", &value)) {
            flags |= kPlayResY;
            playResYLine = true;
            playResY = headerInt(value);
        } else if (key(t, "LayoutResX", &value)) {
            flags |= kOther;
            layoutResX = headerInt(value);
        } else if (key(t, "LayoutResY", &value)) {
            flags |= kOther;
            layoutResY = headerInt(value);
        } else if (key(t, "ScaledBorderAndShadow", &value)) {
            flags |= kScaledBorder;
            scaledBorders = headerBool(value);
        } else if (key(t, "ScriptType", &value)) {
            flags |= kScriptType;
            scriptType(value);
        } else if (key(t, "WrapStyle", &value)) {
            flags |= kOther;
            wrapStyle = headerInt(value);
        } else if (key(t, "Timer", &value) || key(t, "Kerning", &value) ||
                   key(t, "YCbCr Matrix", &value) || key(t, "Language", &value)) {
            flags |= kOther;
        } else if (t.startsWith("; Script generated by FFmpeg/Lavc")) {
            flags |= kByFfmpeg;
        }
    }

    // "v4.00+" or "v4.00" read from its end, as the renderer does.
    void scriptType(Span value)
    {
        Span v = value;
        while (v.e > v.b && isBlank(v.e[-1]))
            --v.e;
        if (v.size() < 4)
            return;
        Type named = Type::Ssa;
        if (v.e[-1] == '+') {
            named = Type::Ass;
            --v.e;
        }
        if (v.size() >= 4 && !std::memcmp(v.e - 4, "4.00", 4))
            type = named;
    }

    // The Name of a style line by the Format in force, without its stars.
    Span nameField(Span fields) const
    {
        int column = -1;
        splitFields(styleFields().b, styleFields().e, 0, [&](int i, Span s) {
            if (column < 0 && s.trimmed().equals("Name"))
                column = i;
        });
        Span name;
        bool found = false;
        splitFields(fields.b, fields.e, 0, [&](int i, Span s) {
            if (i == column) {
                name = s.trimmed();
                found = true;
            }
        });
        if (!found)
            return spanOf("Default");
        while (name.b < name.e && *name.b == '*')
            ++name.b;
        return name;
    }

    static constexpr int kPlayResX = 1, kPlayResY = 2, kScaledBorder = 4, kScriptType = 8,
                         kByFfmpeg = 16, kOther = 32;
    int flags = 0;
    int styles = 0;
    bool firstStyleIsDefault = false;
    Span styleFormat;
    QByteArray styleFormatCopy;
};

// One run over a script.
class Resampler
{
public:
    Resampler(QFile &file, AssScriptOutput &out, QSize target, QSize sourceVideo,
              VyrmASSResampler::AspectMode mode, bool layoutResMode)
        : source(file), output(out), targetSize(target), sourceVideoSize(sourceVideo),
          modeInUse(mode), layoutRes(layoutResMode)
    {
    }

    void run()
    {
        // First the header as the renderer ends up with it, wherever its
        // lines stand, so that every line of the copy follows the same values.
        readHeader();
        source.seek(0);
        AssScriptLines input(source);
        if (input.hadByteOrderMark())
            output.raw("\xef\xbb\xbf", 3);
        AssRawLine raw;
        qint64 index = 0;
        while (input.next(&raw)) {
            const Span line{raw.data, raw.data + raw.size};
            handle(line, input.lineEnd(), index++);
        }
    }

private:
    void readHeader()
    {
        AssScriptLines input(source);
        AssRawLine raw;
        ScriptReader header;
        bool inFirstInfo = false;
        for (qint64 index = 0; input.next(&raw); ++index) {
            const Span line{raw.data, raw.data + raw.size};
            const char *end = input.lineEnd();
            if (!firstEnd && *end)
                firstEnd = end;
            Span rest;
            const ScriptReader::Kind kind = header.read(line, &rest);
            const bool bracket = !rest.empty() && *rest.b == '[';
            if (kind == ScriptReader::Kind::Header && header.section == Section::Info &&
                infoHeader < 0 && firstHeader < 0) {
                infoHeader = index;
                inFirstInfo = true;
                lastInfoLine = index;
                lastInfoEnd = end;
            } else if (bracket) {
                inFirstInfo = false;
                if (firstHeader < 0 && infoHeader < 0)
                    firstHeader = index;
            } else if (inFirstInfo && !line.trimmed().empty()) {
                lastInfoLine = index;
                lastInfoEnd = end;
            }
        }
        playResX = header.playResX;
        playResY = header.playResY;
        layoutResX = header.layoutResX;
        layoutResY = header.layoutResY;
        playResXLine = header.playResXLine;
        playResYLine = header.playResYLine;
        wrapStyle = header.wrapStyle;
        geometry.scaledBorders = header.scaledBorders;
        decide();
        added = additions();
    }

    void write(Span line, const char *end) { output.bytes(line.b, line.size(), end); }
    void write(const QByteArray &line, const char *end)
    {
        output.bytes(line.constData(), line.size(), end);
    }

    void handle(Span line, const char *end, qint64 index)
    {
        if (index == firstHeader && !added.isEmpty()) {
            // No [Script Info] before the first section: one is added to
            // state the play resolution.
            const char *e = *end ? end : "\r\n";
            write(QByteArray("[Script Info]"), e);
            for (const QByteArray &a : std::as_const(added))
                write(a, e);
            write(QByteArray(), e);
        }
        Span rest;
        switch (reader.read(line, &rest)) {
        case ScriptReader::Kind::InfoLine:
            if (index == lastInfoLine)
                return lastInfo(infoLine(line, rest), end);
            return write(infoLine(line, rest), end);
        case ScriptReader::Kind::Header:
            if (index == lastInfoLine)
                return lastInfo(line.bytes(), end);
            break;
        case ScriptReader::Kind::StyleFormat:
            styleColumns(rest);
            break;
        case ScriptReader::Kind::Style:
            return style(line, rest, end);
        case ScriptReader::Kind::EventFormat:
            eventFormat(rest);
            break;
        case ScriptReader::Kind::Dialogue:
            return dialogue(line, rest, end);
        case ScriptReader::Kind::Other:
            break;
        }
        write(line, end);
    }

    // The last line of the first [Script Info] that is not blank, and the
    // lines the script lacks after it.
    void lastInfo(const QByteArray &line, const char *end)
    {
        const char *addedEnd = *lastInfoEnd ? lastInfoEnd : firstEnd ? firstEnd : "\r\n";
        write(line, !*end && !added.isEmpty() ? addedEnd : end);
        // The file ended on that line: so it ends on the last added one.
        for (int j = 0; j < added.size(); ++j)
            write(added.at(j), j + 1 == added.size() && !*end ? "" : addedEnd);
    }

    // ---- script info

    void decide()
    {
        const QSize play = resolvedPlayRes(playResX, playResY);
        const double px = play.width(), py = play.height();
        hasLayoutRes = layoutResX > 0 && layoutResY > 0;
        QSize video = sourceVideoSize;
        if (!video.isValid() || video.isEmpty())
            video = hasLayoutRes ? QSize(layoutResX, layoutResY) : play;
        videoInUse = video;
        const QRect area = modeInUse == VyrmASSResampler::AddBorders
                               ? VyrmASSResampler::pictureArea(video, targetSize)
                               : QRect(QPoint(0, 0), targetSize);
        const double aw = area.width(), ah = area.height();
        const double sx = video.width(), sy = video.height();
        geometry.rx = aw / px;
        geometry.ry = ah / py;
        geometry.left = area.x() / geometry.rx;
        geometry.top = area.y() / geometry.ry;
        geometry.right = (targetSize.width() - area.x() - area.width()) / geometry.rx;
        geometry.bottom = (targetSize.height() - area.y() - area.height()) / geometry.ry;
        geometry.bordered = area != QRect(QPoint(0, 0), targetSize);
        geometry.pictureX0 = area.x();
        geometry.pictureY0 = area.y();
        geometry.pictureX1 = area.x() + area.width();
        geometry.pictureY1 = area.y() + area.height();

        const bool layout = layoutRes || hasLayoutRes;
        layoutSize = layout;
        // Within 1 % the picture keeps its aspect (848x480 from 1280x720).
        double stretch = (aw / ah) / (sx / sy);
        if (std::abs(stretch - 1) <= kSameAspect)
            stretch = 1;
        geometry.textX = layout ? 1 : stretch;
        geometry.videoX = layout ? 1 : aw / sx;
        geometry.videoY = layout ? 1 : ah / sy;
        geometry.blur = geometry.videoY;
        identity = geometry.rx == 1 && geometry.ry == 1 && geometry.left == 0 &&
                   geometry.top == 0 && geometry.textX == 1 && geometry.videoX == 1 &&
                   geometry.videoY == 1;

        // LayoutRes covers the source video; with borders it grows with the canvas.
        const QSize reference = hasLayoutRes ? QSize(layoutResX, layoutResY) : video;
        newLayoutRes = QSize(roundedInt(double(reference.width()) * targetSize.width() / aw),
                             roundedInt(double(reference.height()) * targetSize.height() / ah));
        addLayoutRes = !hasLayoutRes && layoutRes && video != targetSize;
    }

    // Whether the copy states PlayResX/PlayResY: the script does, or the
    // renderer would infer another size from what it states.
    bool mustAdd(bool x) const
    {
        const bool hasX = playResX > 0, hasY = playResY > 0;
        if ((hasX && hasY) || resolvedPlayRes(hasX ? targetSize.width() : 0,
                                              hasY ? targetSize.height() : 0) == targetSize)
            return false;
        return x ? !hasX : !hasY;
    }

    // Lines the script lacks: PlayRes the renderer would not infer, LayoutRes.
    // A PlayRes line that is there but no number is rewritten instead.
    QVector<QByteArray> additions() const
    {
        QVector<QByteArray> lines;
        if (mustAdd(true) && !playResXLine)
            lines.append("PlayResX: " + QByteArray::number(targetSize.width()));
        if (mustAdd(false) && !playResYLine)
            lines.append("PlayResY: " + QByteArray::number(targetSize.height()));
        if (addLayoutRes) {
            lines.append("LayoutResX: " + QByteArray::number(newLayoutRes.width()));
            lines.append("LayoutResY: " + QByteArray::number(newLayoutRes.height()));
        }
        return lines;
    }

    // A [Script Info] line with its value replaced, keeping what precedes it.
    QByteArray infoLine(Span line, Span t) const
    {
        Span value;
        int v = 0;
        if (ScriptReader::key(t, "PlayResX", &value) && (playResX > 0 || mustAdd(true)))
            v = targetSize.width();
        else if (ScriptReader::key(t, "PlayResY", &value) && (playResY > 0 || mustAdd(false)))
            v = targetSize.height();
        else if (ScriptReader::key(t, "LayoutResX", &value) && hasLayoutRes)
            v = newLayoutRes.width();
        else if (ScriptReader::key(t, "LayoutResY", &value) && hasLayoutRes)
            v = newLayoutRes.height();
        else
            return line.bytes();
        long long old = 0;
        if (leadingInt(value, &old) && old == v && headerInt(value) == v)
            return line.bytes();
        const char *p = value.b;
        while (p < value.e && isBlank(*p))
            ++p;
        return QByteArray(line.b, int(p - line.b)) + QByteArray::number(v);
    }

    // ---- styles

    struct StyleColumns
    {
        int count = 0;
        int name = -1, fontSize = -1, scaleX = -1, spacing = -1, outline = -1, shadow = -1,
            marginL = -1, marginR = -1, marginV = -1, scaleY = -1, angle = -1, alignment = -1;
    };

    void styleColumns(Span fields)
    {
        styleColumnIndex = StyleColumns();
        splitFields(fields.b, fields.e, 0, [&](int i, Span s) {
            const Span f = s.trimmed();
            styleColumnIndex.count = i + 1;
            if (f.equals("Name"))
                styleColumnIndex.name = i;
            else if (f.equals("Fontsize"))
                styleColumnIndex.fontSize = i;
            else if (f.equals("ScaleX"))
                styleColumnIndex.scaleX = i;
            else if (f.equals("ScaleY"))
                styleColumnIndex.scaleY = i;
            else if (f.equals("Angle"))
                styleColumnIndex.angle = i;
            else if (f.equals("Spacing"))
                styleColumnIndex.spacing = i;
            else if (f.equals("Outline"))
                styleColumnIndex.outline = i;
            else if (f.equals("Shadow"))
                styleColumnIndex.shadow = i;
            else if (f.equals("MarginL"))
                styleColumnIndex.marginL = i;
            else if (f.equals("MarginR"))
                styleColumnIndex.marginR = i;
            else if (f.equals("MarginV"))
                styleColumnIndex.marginV = i;
            else if (f.equals("Alignment"))
                styleColumnIndex.alignment = i;
        });
        styleFormatSeen = true;
    }

    void style(Span line, Span rest, const char *end)
    {
        if (!styleFormatSeen)
            styleColumns(reader.styleFields());
        const StyleColumns &c = styleColumnIndex;
        const char *fieldsStart = rest.b;
        QByteArray out(line.b, int(fieldsStart - line.b));
        QByteArray name;
        StyleReset reset;
        // The margins first: how they round depends on the alignment.
        long long margin[3] = {0, 0, 0};
        bool plain[3] = {false, false, false};
        const bool legacy = reader.type == ScriptReader::Type::Ssa;
        splitFields(fieldsStart, line.e, c.count, [&](int i, Span f) {
            double v = 0;
            const char *numberEnd = nullptr;
            if (i == c.alignment && readNumber(f.b, f.e, &v, &numberEnd))
                reset.alignment = numpadAlignment(int(qBound(-1.0, v, 99.0)), legacy);
            for (int k = 0; k < 3; ++k)
                if (i == (k == 0 ? c.marginL : k == 1 ? c.marginR : c.marginV))
                    plain[k] = marginField(f, &margin[k]);
        });
        margins(reset, margin, plain);
        const double bx = geometry.borderX(), by = geometry.borderY();
        splitFields(fieldsStart, line.e, c.count, [&](int i, Span f) {
            if (i)
                out += ',';
            double v = 0;
            bool numeric = fieldNumber(f, &v);
            // The renderer reads the number a field begins with ("20px" is
            // 20); such a field is scaled in place, its rest kept.
            const char *numberEnd = nullptr;
            if (!numeric && i != c.name && i != c.marginL && i != c.marginR && i != c.marginV &&
                readNumber(f.b, f.e, &v, &numberEnd)) {
                const double factor = i == c.fontSize  ? geometry.ry
                                      : i == c.scaleX  ? geometry.textX
                                      : i == c.spacing ? geometry.rx / geometry.textX
                                      : (i == c.outline || i == c.shadow) ? by
                                                                          : 1;
                const char *start = f.b;
                while (isSpace(*start))
                    ++start;
                out.append(f.b, int(start - f.b));
                scaled(out, Span{start, numberEnd}, v, factor);
                out.append(numberEnd, int(f.e - numberEnd));
                return;
            }
            if (i == c.name) {
                name = f.trimmed().bytes();
                out.append(f.b, f.size());
            } else if (numeric && i == c.fontSize) {
                reset.fontSize = v;
                scaled(out, f, v, geometry.ry);
            } else if (numeric && i == c.scaleX) {
                reset.scaleX = v;
                scaled(out, f, v, geometry.textX);
            } else if (numeric && i == c.spacing) {
                reset.spacing = v;
                scaled(out, f, v, geometry.rx / geometry.textX);
            } else if (numeric && (i == c.outline || i == c.shadow)) {
                (i == c.outline ? reset.outline : reset.shadow) = v;
                scaled(out, f, v, by);
                QByteArray x, y;
                appendNumber(x, v * bx);
                appendNumber(y, v * by);
                if (geometry.splitBorders() && x != y && std::abs(v * bx) <= kAbsurd)
                    (i == c.outline ? reset.xbord : reset.xshad) =
                        (i == c.outline ? "\\xbord" : "\\xshad") + x;
            } else if (i == c.marginL || i == c.marginR || i == c.marginV) {
                const int k = i == c.marginL ? 0 : i == c.marginR ? 1 : 2;
                if (plain[k] && marginsChange())
                    out += QByteArray::number(k == 0   ? reset.writtenL
                                              : k == 1 ? reset.writtenR
                                                       : reset.writtenV);
                else
                    out.append(f.b, f.size());
            } else if (numeric && (i == c.scaleY || i == c.angle)) {
                (i == c.scaleY ? reset.scaleY : reset.angle) = v;
                out.append(f.b, f.size());
            } else {
                out.append(f.b, f.size());
            }
        });
        // Styles without ScaleX (SSA) follow the picture's stretch through \fscx.
        if (c.scaleX < 0 && geometry.textX != 1) {
            reset.fscx = "\\fscx";
            appendNumber(reset.fscx, 100 * geometry.textX);
        }
        while (name.startsWith('*'))
            name.remove(0, 1);
        styleResets.insert(name, reset);
        lastReset = nullptr;
        if (name == "Default")
            defaultReset = reset;
        write(identity ? line.bytes() : out, end);
    }

    // ---- the picture's edge

    // Whether a line can reach beyond the picture's area, from what it says:
    // a box around its anchor no smaller than its text (a glyph at most as
    // wide as the font is high, lines as high as the font), its outline and
    // shadow. Whatever turns, grows or draws counts as leaving.
    bool mayLeavePicture(Span text, const StyleReset &style, Span marginFields[3],
                         Span effect) const
    {
        if (!effect.trimmed().empty())
            return true;
        double font = style.fontSize, scaleX = style.scaleX, scaleY = style.scaleY;
        double border = std::abs(style.outline) + std::abs(style.shadow);
        double spacing = std::abs(style.spacing);
        bool positioned = false, noWrap = wrapStyle == 2;
        double anchors[2][2] = {{0, 0}, {0, 0}};
        int points = 0;
        int lines = 1, longest = 0, chars = 0, longestWord = 0, word = 0;
        bool inBlock = false;
        for (const char *p = text.b; p < text.e; ++p) {
            const char ch = *p;
            if (inBlock) {
                if (ch == '}') {
                    inBlock = false;
                    continue;
                }
                if (ch != '\\')
                    continue;
                const Span rest = afterBackslash(p, text.e);
                double v = 0, w = 0;
                const char *end = nullptr;
                if (rest.startsWith("fr") || rest.startsWith("fax") || rest.startsWith("fay") ||
                    rest.startsWith("org") || rest.startsWith("t(") || rest.startsWith("t ") ||
                    (rest.startsWith("p") && rest.size() > 1 && rest.b[1] >= '1' &&
                     rest.b[1] <= '9'))
                    return true;
                if (rest.startsWith("fscx") || rest.startsWith("fscy")) {
                    if (readNumber(rest.b + 4, rest.e, &v, &end))
                        (rest.b[3] == 'x' ? scaleX : scaleY) =
                            qMax(rest.b[3] == 'x' ? scaleX : scaleY, v);
                } else if (rest.startsWith("fsp")) {
                    if (readNumber(rest.b + 3, rest.e, &v, &end))
                        spacing = qMax(spacing, std::abs(v));
                } else if (rest.startsWith("fs")) {
                    if (rest.size() > 2 && (rest.b[2] == '+' || rest.b[2] == '-'))
                        font *= 2; // relative steps, generously
                    else if (readNumber(rest.b + 2, rest.e, &v, &end))
                        font = qMax(font, v);
                } else if (rest.startsWith("bord") || rest.startsWith("shad") ||
                           rest.startsWith("xbord") || rest.startsWith("ybord") ||
                           rest.startsWith("xshad") || rest.startsWith("yshad")) {
                    const int skip = rest.b[0] == 'x' || rest.b[0] == 'y' ? 5 : 4;
                    if (readNumber(rest.b + skip, rest.e, &v, &end))
                        border += std::abs(v);
                } else if (rest.startsWith("blur") || rest.startsWith("be")) {
                    border += 8;
                } else if (rest.startsWith("q2")) {
                    noWrap = true;
                } else if (rest.startsWith("pos") || rest.startsWith("move")) {
                    const char *name = rest.startsWith("pos") ? "pos" : "move";
                    if (!pair(rest, name, &v, &w) && !std::strcmp(name, "pos"))
                        return true;
                    if (!std::strcmp(name, "move")) {
                        // Both ends of the way.
                        const char *q = rest.b + 4;
                        double m[4];
                        int n = 0;
                        while (n < 4 && q < rest.e && (*q == '(' || *q == ',' || isBlank(*q))) {
                            ++q;
                            if (readNumber(q, rest.e, &m[n], &end)) {
                                q = end;
                                ++n;
                            }
                        }
                        if (n < 4)
                            return true;
                        if (points == 0) {
                            anchors[0][0] = m[0], anchors[0][1] = m[1];
                            anchors[1][0] = m[2], anchors[1][1] = m[3];
                            points = 2;
                        }
                    } else if (points == 0) {
                        anchors[0][0] = anchors[1][0] = v;
                        anchors[0][1] = anchors[1][1] = w;
                        points = 1;
                    }
                    positioned = true;
                }
                continue;
            }
            if (ch == '{' && std::memchr(p, '}', size_t(text.e - p))) {
                inBlock = true;
                continue;
            }
            if (ch == '\\' && p + 1 < text.e && (p[1] == 'N' || p[1] == 'n')) {
                ++p;
                ++lines;
                chars = 0;
                word = 0;
                continue;
            }
            if ((uchar(ch) & 0xc0) == 0x80)
                continue; // one character, however many bytes
            ++chars;
            word = ch == ' ' ? 0 : word + 1;
            longest = qMax(longest, chars);
            longestWord = qMax(longestWord, word);
        }
        if (!(std::abs(font) + std::abs(scaleX) + std::abs(scaleY) + border <= kAbsurd))
            return true;
        const int alignment = lineAlignment(text, style.alignment);
        const int column = (alignment - 1) % 3, row = (alignment - 1) / 3;
        // Source units from here on.
        if (!(spacing <= kAbsurd))
            return true;
        const double em = std::abs(font), width = (em + spacing) * std::abs(scaleX) / 100,
                     height = em * std::abs(scaleY) / 100;
        const double playW = targetSize.width() / geometry.rx - geometry.left - geometry.right;
        const double playH = targetSize.height() / geometry.ry - geometry.top - geometry.bottom;
        const auto margin = [&](int k, double own) {
            long long m = 0;
            return marginField(marginFields[k], &m) && m != 0 ? double(m) : own;
        };
        const double ml = margin(0, style.marginL), mr = margin(1, style.marginR),
                     mv = margin(2, style.marginV);
        const double wrapWidth = playW - ml - mr;
        double textWidth = longest * width;
        if (!noWrap && !positioned && longestWord * width <= wrapWidth)
            textWidth = qMin(textWidth, wrapWidth);
        // Wrapped lines: as many as the text could need.
        if (!noWrap && wrapWidth > 0)
            lines += int(qMin(std::ceil(double(longest) * width / wrapWidth), 1e6));
        const double textHeight = lines * height;
        // Borders, shadows and blur reach out on every side.
        const double reachX = border * geometry.borderX() / geometry.rx + 1,
                     reachY = border * geometry.borderY() / geometry.ry + 1;
        for (int k = 0; k < qMax(points, 1); ++k) {
            double x = 0, y = 0;
            if (positioned) {
                x = anchors[k][0];
                y = anchors[k][1];
            } else {
                x = column == 0 ? ml : column == 1 ? (ml + playW - mr) / 2 : playW - mr;
                y = row == 0 ? playH - mv : row == 1 ? playH / 2 : mv;
            }
            const double x0 = x - textWidth * (column == 0 ? 0 : column == 1 ? 0.5 : 1) - reachX;
            const double y0 = y - textHeight * (row == 2 ? 0 : row == 1 ? 0.5 : 1) - reachY;
            if (x0 < 0 || y0 < 0 || x0 + textWidth + 2 * reachX > playW ||
                y0 + textHeight + 2 * reachY > playH)
                return true;
        }
        return false;
    }

    // ---- margins

    bool marginsChange() const
    {
        return geometry.rx != 1 || geometry.ry != 1 || geometry.left != 0 || geometry.top != 0 ||
               geometry.right != 0 || geometry.bottom != 0;
    }

    // Copy pixels: margins scale with the picture and grow by its bars;
    // MarginV counts from the bottom bar for bottom-aligned text.
    double exactL(double m) const { return (m + geometry.left) * geometry.rx; }
    double exactR(double m) const { return (m + geometry.right) * geometry.rx; }
    double exactV(double m, int alignment) const
    {
        return (m + (alignment <= 3 ? geometry.bottom : geometry.top)) * geometry.ry;
    }

    // A style's margins (source values, plain: an integer field) into its reset.
    void margins(StyleReset &reset, const long long margin[3], const bool plain[3]) const
    {
        reset.marginL = double(margin[0]);
        reset.marginR = double(margin[1]);
        reset.marginV = double(margin[2]);
        reset.exactL = exactL(reset.marginL);
        reset.exactR = exactR(reset.marginR);
        reset.writtenL = int(margin[0]);
        reset.writtenR = int(margin[1]);
        reset.writtenV = int(margin[2]);
        if (!marginsChange() || std::abs(reset.exactL) + std::abs(reset.exactR) > kAbsurd)
            return;
        chooseMargins(reset.exactL, reset.exactR, (reset.alignment - 1) % 3, plain[0], plain[1],
                      &reset.writtenL, &reset.writtenR);
        reset.writtenL = nonZero(reset.writtenL, margin[0]);
        reset.writtenR = nonZero(reset.writtenR, margin[1]);
        if (plain[2] && std::abs(reset.marginV) <= kAbsurd)
            reset.writtenV = nonZero(roundedInt(exactV(reset.marginV, reset.alignment)), margin[2]);
    }

    // A Dialogue line's margins: its own (0 is the style's), rounded with the
    // style's as they are written; MarginV stated when the line's alignment
    // counts it from the other bar than the style's.
    void eventMargins(const StyleReset &style, Span text, Span fields[3], int out[3],
                      bool change[3]) const
    {
        long long m[3] = {0, 0, 0};
        bool own[3];
        for (int k = 0; k < 3; ++k) {
            own[k] = marginField(fields[k], &m[k]) && m[k] != 0;
            change[k] = false;
        }
        if (!marginsChange() || (!own[0] && !own[1] && !own[2] && geometry.top == geometry.bottom))
            return;
        const int alignment = lineAlignment(text, style.alignment);
        if (own[0] || own[1]) {
            const double el = own[0] ? exactL(double(m[0])) : style.exactL;
            const double er = own[1] ? exactR(double(m[1])) : style.exactR;
            int l = style.writtenL, r = style.writtenR;
            if (std::abs(el) + std::abs(er) <= kAbsurd) {
                chooseMargins(el, er, (alignment - 1) % 3, own[0], own[1], &l, &r);
                out[0] = nonZero(l, m[0]);
                out[1] = nonZero(r, m[1]);
                change[0] = own[0];
                change[1] = own[1];
            }
        }
        if (own[2] && std::abs(double(m[2])) <= kAbsurd) {
            out[2] = nonZero(roundedInt(exactV(double(m[2]), alignment)), m[2]);
            change[2] = true;
        } else if (!own[2] && (alignment <= 3) != (style.alignment <= 3) &&
                   geometry.top != geometry.bottom && std::abs(style.marginV) <= kAbsurd) {
            const int v = roundedInt(exactV(style.marginV, alignment));
            if (v != style.writtenV && v != 0 && fields[2].b) {
                out[2] = v;
                change[2] = true;
            }
        }
    }

    // ---- events

    struct EventColumns
    {
        int count = 10, style = 3, marginL = 5, marginR = 6, marginV = 7, effect = 8, text = 9,
            start = 1, end = 2;
    };
    static EventColumns defaultEvents() { return EventColumns(); }

    void eventFormat(Span fields)
    {
        events = EventColumns{0, -1, -1, -1, -1, -1, -1, -1, -1};
        // The text is the rest of the line from the first field so named;
        // the renderer reads no field after it.
        splitFields(fields.b, fields.e, 0, [&](int i, Span s) {
            if (events.text >= 0)
                return;
            const Span f = s.trimmed();
            events.count = i + 1;
            if (f.equals("Style"))
                events.style = i;
            else if (f.equals("MarginL"))
                events.marginL = i;
            else if (f.equals("MarginR"))
                events.marginR = i;
            else if (f.equals("MarginV"))
                events.marginV = i;
            else if (f.equals("Effect"))
                events.effect = i;
            else if (f.equals("Text"))
                events.text = i;
            else if (f.equals("Start"))
                events.start = i;
            else if (f.equals("End"))
                events.end = i;
        });
        eventFormatSeen = true;
    }

    // A moving effect as the renderer runs it: Banner;delay[;left to right]
    // and Scroll up/down;y1;y2;delay, the delay in ms per pixel of the
    // script's video, truncated there (at least 1) and taken back to PlayRes.
    struct Motion
    {
        bool banner = false, scroll = false, up = false, leftToRight = false;
        double delay = 0;      // ms per copy pixel, as the original moves
        double y0 = 0, y1 = 0; // Scroll's band, copy pixels
        int written = 0;       // the copy's delay that comes nearest
        double achieved = 1;   // ... and what the renderer makes of it
    };

    // The renderer's delay for a written one, in ms per PlayRes pixel.
    static double effectiveDelay(long long delay, double layoutPerPlayRes)
    {
        return std::floor(qMax(double(delay) / layoutPerPlayRes, 1.0)) * layoutPerPlayRes;
    }

    bool motion(Span f, Motion *m) const
    {
        const Span t = f.trimmed();
        m->banner = t.startsWith("Banner;");
        m->scroll = t.startsWith("Scroll up;") || t.startsWith("Scroll down;");
        if (!m->banner && !m->scroll)
            return false;
        m->up = t.startsWith("Scroll up;");
        long long v[4] = {0, 0, 0, 0};
        int count = 0;
        for (const char *p = t.b; count < 4;) {
            p = static_cast<const char *>(std::memchr(p, ';', size_t(t.e - p)));
            if (!p)
                break;
            ++p;
            leadingInt(Span{p, t.e}, &v[count++]);
        }
        if (count < (m->banner ? 1 : 3))
            return false;
        const QSize play = resolvedPlayRes(playResX, playResY);
        const bool x = m->banner;
        const double playRes = x ? play.width() : play.height();
        // The original's layout: its LayoutRes, else its video.
        const double layout = hasLayoutRes ? (x ? layoutResX : layoutResY)
                                           : (x ? videoInUse.width() : videoInUse.height());
        const double picture =
            x ? geometry.pictureX1 - geometry.pictureX0 : geometry.pictureY1 - geometry.pictureY0;
        const double copyPlayRes = x ? targetSize.width() : targetSize.height();
        const double copyLayout = hasLayoutRes || addLayoutRes
                                      ? (x ? newLayoutRes.width() : newLayoutRes.height())
                                      : copyPlayRes;
        if (!(playRes > 0 && layout > 0 && picture > 0 && copyLayout > 0))
            return false;
        const long long delay = x ? v[0] : v[2];
        m->delay = effectiveDelay(delay, layout / playRes) * playRes / picture;
        if (!(m->delay > 0 && m->delay <= kAbsurd))
            return false;
        m->leftToRight = x && count >= 2 && v[1] != 0;
        if (m->scroll) {
            const double top = geometry.pictureY0, ry = geometry.ry;
            m->y0 = top + double(qMin(v[0], v[1])) * ry;
            m->y1 = top + double(qMax(v[0], v[1])) * ry;
        }
        // The written delay whose effect comes nearest to the original's.
        const double unit = copyLayout / copyPlayRes;
        const long long k = qMax<long long>(1, std::llround(m->delay / unit));
        long long best = 1;
        double error = HUGE_VAL;
        for (long long d = qMax<long long>(1, std::llround(k * unit) - 2);
             d <= std::llround(k * unit) + 2; ++d) {
            const double e = std::abs(effectiveDelay(d, unit) - m->delay);
            if (e < error - 1e-12) {
                error = e;
                best = d;
            }
        }
        m->written = int(std::clamp<long long>(best, 1, INT_MAX));
        m->achieved = effectiveDelay(best, unit);
        return true;
    }

    // The tags that move a line as its Banner or Scroll would, in the picture;
    // empty when the line positions itself (or, scrolling, clips itself) or
    // a Banner breaks lines. The renderer puts a Banner's text on one line
    // from the picture's right edge (its left edge, left to right) at the
    // height its alignment and MarginV give, and a Scroll's from the band's
    // bottom (its top, scrolling down) where the margins put it.
    QByteArray motionTags(Span text, const StyleReset &style, const Motion &m, double duration,
                          Span marginL, Span marginR, Span marginV) const
    {
        for (const char *p = text.b; p + 1 < text.e; ++p) {
            if (*p != '\\')
                continue;
            const Span rest = afterBackslash(p, text.e);
            if (rest.startsWith("pos") || rest.startsWith("move") ||
                (m.scroll && (rest.startsWith("clip") || rest.startsWith("iclip"))) ||
                (m.banner && (rest.startsWith("N") || rest.startsWith("n"))))
                return QByteArray();
        }
        const auto margin = [](Span field, double own) {
            long long v = 0;
            return marginField(field, &v) && v != 0 ? double(v) : own;
        };
        const double ml = margin(marginL, style.marginL) * geometry.rx,
                     mr = margin(marginR, style.marginR) * geometry.rx,
                     mv = margin(marginV, style.marginV) * geometry.ry;
        const double x0 = geometry.pictureX0, x1 = geometry.pictureX1, y0 = geometry.pictureY0,
                     y1 = geometry.pictureY1;
        const int alignment = lineAlignment(text, style.alignment);
        const int column = (alignment - 1) % 3, row = (alignment - 1) / 3;
        const double way = duration / m.delay;
        int an = 0;
        double from[2] = {0, 0}, to[2] = {0, 0};
        QByteArray tags;
        if (m.banner) {
            an = row * 3 + (m.leftToRight ? 3 : 1);
            from[0] = m.leftToRight ? x0 : x1;
            to[0] = from[0] + (m.leftToRight ? way : -way);
            from[1] = to[1] = row == 0 ? y1 - mv : row == 1 ? (y0 + y1) / 2 : y0 + mv;
        } else {
            an = (m.up ? 6 : 0) + column + 1;
            from[0] = to[0] = column == 0   ? x0 + ml
                              : column == 1 ? (x0 + ml + x1 - mr) / 2
                                            : x1 - mr;
            from[1] = m.up ? m.y1 : m.y0;
            to[1] = from[1] + (m.up ? -way : way);
        }
        if (!(std::abs(from[0]) + std::abs(from[1]) + std::abs(to[0]) + std::abs(to[1]) <= kAbsurd))
            return QByteArray();
        tags = "\\an" + QByteArray::number(an);
        if (m.banner)
            tags += "\\q2";
        tags += "\\move(";
        for (int i = 0; i < 4; ++i) {
            if (i)
                tags += ',';
            appendNumber(tags, i < 2 ? from[i] : to[i - 2]);
        }
        tags += ')';
        if (m.scroll) {
            tags += "\\clip(" + QByteArray::number(int(x0)) + ',' +
                    QByteArray::number(roundedInt(qMax(m.y0, y0))) + ',' +
                    QByteArray::number(int(x1)) + ',' +
                    QByteArray::number(roundedInt(qMin(m.y1, y1))) + ')';
        }
        return tags;
    }

    // Banner;delay and Scroll up/down;y1;y2;delay: delays are per PlayRes pixel.
    void effect(QByteArray &out, Span f, const Motion &m)
    {
        const Span t = f.trimmed();
        const bool banner = t.startsWith("Banner;");
        const bool scroll = t.startsWith("Scroll up;") || t.startsWith("Scroll down;");
        if (!banner && !scroll) {
            out.append(f.b, f.size());
            return;
        }
        const char *semicolon = static_cast<const char *>(std::memchr(t.b, ';', size_t(t.size())));
        out.append(f.b, int(semicolon + 1 - f.b));
        int index = 0;
        const char *p = semicolon + 1;
        while (p <= f.e) {
            const char *next = static_cast<const char *>(std::memchr(p, ';', size_t(f.e - p)));
            const Span part{p, next ? next : f.e};
            long long v = 0;
            const bool isInt = leadingInt(part, &v);
            const bool delay = banner ? index == 0 : index == 2;
            const bool y = scroll && index < 2;
            if (isInt && delay && m.written > 0) {
                out += QByteArray::number(m.written);
            } else if (isInt && delay && v > 0) {
                out += QByteArray::number(
                    qMax(1, roundedInt(v / (banner ? geometry.rx : geometry.ry))));
            } else if (isInt && y) {
                out += QByteArray::number(roundedInt((v + geometry.top) * geometry.ry));
            } else {
                out.append(part.b, part.size());
            }
            if (!next)
                break;
            out += ';';
            p = next + 1;
            ++index;
        }
    }

    void dialogue(Span line, Span rest, const char *end)
    {
        if (identity) {
            write(line, end);
            return;
        }
        const EventColumns c = eventFormatSeen ? events : defaultEvents();
        if (c.text != c.count - 1) {
            write(line, end);
            return;
        }
        const char *fieldsStart = rest.b;
        QVector<Span> &fields = currentFields;
        fields.resize(c.count);
        int fieldCount = 0;
        splitFields(fieldsStart, line.e, c.count, [&](int i, Span f) {
            fields[i] = f;
            fieldCount = i + 1;
        });
        fields.resize(fieldCount);
        // A line with missing fields is no event; templates are code.
        if (fields.size() < c.count ||
            (c.effect >= 0 && !fields[c.effect].empty() &&
             (fields[c.effect].trimmed().startsWith("template", Qt::CaseInsensitive) ||
              fields[c.effect].trimmed().startsWith("code", Qt::CaseInsensitive)))) {
            write(line, end);
            return;
        }
        Span styleName = c.style >= 0 ? fields[c.style].trimmed() : Span();
        // As the renderer looks a style up: without stars, "Default" in any
        // letter case, and an unknown one is Default.
        while (!styleName.empty() && *styleName.b == '*')
            ++styleName.b;
        if (styleName.equals("Default"))
            styleName = spanOf("Default");
        // Lines of one style follow each other: the last lookup is kept.
        if (!lastReset || styleName.size() != lastStyleName.size() ||
            (styleName.size() &&
             std::memcmp(styleName.b, lastStyleName.constData(), size_t(styleName.size())))) {
            lastStyleName = styleName.bytes();
            const auto found = styleResets.constFind(lastStyleName);
            lastReset = found != styleResets.constEnd() ? &*found : &defaultReset;
        }
        const StyleReset &lineReset = *lastReset;
        // Most lines hold nothing to change and are copied as they are.
        // (With bars of unequal height a line's own alignment can need its MarginV.)
        if (lineReset.empty() && (layoutSize || geometry.textX == 1) &&
            geometry.top == geometry.bottom && !needsWork(fields, c)) {
            write(line, end);
            return;
        }

        QByteArray &out = currentLine;
        out.clear();
        out.append(line.b, int(fieldsStart - line.b));
        const Span none;
        Span marginFields[3] = {c.marginL >= 0 ? fields[c.marginL] : none,
                                c.marginR >= 0 ? fields[c.marginR] : none,
                                c.marginV >= 0 ? fields[c.marginV] : none};
        // Banner and Scroll as \move where they would move across the bars,
        // or where no whole delay keeps them within half a pixel of the
        // original's way.
        Motion m;
        const bool hasMotion = c.effect >= 0 && motion(fields[c.effect], &m);
        double duration = -1;
        if (hasMotion && c.start >= 0 && c.end >= 0) {
            const long long a = eventTime(fields[c.start]), b = eventTime(fields[c.end]);
            if (a >= 0 && b >= a)
                duration = double(b - a);
        }
        const QByteArray moving = hasMotion && duration > 0 &&
                                          (geometry.bordered || std::abs(duration / m.achieved -
                                                                         duration / m.delay) > 0.5)
                                      ? motionTags(fields[c.text], lineReset, m, duration,
                                                   c.marginL >= 0 ? fields[c.marginL] : none,
                                                   c.marginR >= 0 ? fields[c.marginR] : none,
                                                   c.marginV >= 0 ? fields[c.marginV] : none)
                                      : QByteArray();
        int margin[3] = {0, 0, 0};
        bool marginChanged[3];
        eventMargins(lineReset, fields[c.text], marginFields, margin, marginChanged);
        for (int i = 0; i < c.count; ++i) {
            if (i)
                out += ',';
            const Span f = fields[i];
            if (i == c.marginL || i == c.marginR || i == c.marginV) {
                const int k = i == c.marginL ? 0 : i == c.marginR ? 1 : 2;
                if (marginChanged[k])
                    out += QByteArray::number(margin[k]);
                else
                    out.append(f.b, f.size());
            } else if (i == c.effect) {
                // A motion that became the line's \move leaves the field empty.
                if (moving.isEmpty())
                    effect(out, f, m);
            } else if (i == c.text) {
                const Rotation turn =
                    rotation(f, lineReset, marginFields[0], marginFields[1], marginFields[2]);
                Geometry lineGeometry = geometry;
                lineGeometry.outlineScaleX = turn.outlineX;
                lineGeometry.outlineScaleY = turn.outlineY;
                // A Banner enters from the bar; a Scroll's \move brings its band's clip.
                const bool clipped =
                    geometry.bordered && !(m.scroll && !moving.isEmpty()) &&
                    (hasMotion || mayLeavePicture(f, lineReset, marginFields,
                                                  c.effect >= 0 ? fields[c.effect] : none));
                TagWriter(lineGeometry, styleResets, lineReset, turn, clipped, moving).text(out, f);
            } else
                out.append(f.b, f.size());
        }
        write(out, end);
    }

    // A margin that is not zero, an effect with positions, or a tag that the
    // resample rewrites (or a drawing).
    static bool needsWork(const QVector<Span> &fields, const EventColumns &c)
    {
        for (const int i : {c.marginL, c.marginR, c.marginV}) {
            if (i < 0)
                continue;
            for (const char *p = fields[i].b; p < fields[i].e; ++p)
                if (*p != '0' && !isBlank(*p))
                    return true;
        }
        if (c.effect >= 0 && !fields[c.effect].trimmed().empty())
            return true;
        const Span text = fields[c.text];
        struct Name
        {
            const char *name;
            int size;
        };
        static const Name kRewritten[] = {{"xbord", 5}, {"ybord", 5}, {"xshad", 5}, {"yshad", 5},
                                          {"iclip", 5}, {"fscx", 4},  {"bord", 4},  {"shad", 4},
                                          {"blur", 4},  {"move", 4},  {"clip", 4},  {"fsp", 3},
                                          {"pos", 3},   {"org", 3},   {"pbo", 3},   {"fsc", 3},
                                          {"fs", 2},    {"t", 1},     {"p", 1},     {"r", 1}};
        for (const char *p = text.b; p < text.e; ++p) {
            p = static_cast<const char *>(std::memchr(p, '\\', size_t(text.e - p)));
            if (!p)
                return false;
            // The renderer skips blanks after the backslash.
            const char *start = p + 1;
            while (start < text.e && isBlank(*start))
                ++start;
            const Span rest{start, text.e};
            if (rest.empty())
                return false;
            for (const Name &n : kRewritten)
                if (*n.name == *rest.b && rest.startsWith(n.name, n.size))
                    return true;
        }
        return false;
    }

    // Two numbers in parentheses after a tag's name.
    static bool pair(Span rest, const char *name, double *x, double *y)
    {
        const char *p = rest.b + std::strlen(name);
        while (p < rest.e && isBlank(*p))
            ++p;
        const char *end = nullptr;
        if (p == rest.e || *p != '(' || !readNumber(p + 1, rest.e, x, &end))
            return false;
        p = end;
        while (p < rest.e && isBlank(*p))
            ++p;
        if (p == rest.e || *p != ',' || !readNumber(p + 1, rest.e, y, &end))
            return false;
        p = end;
        while (p < rest.e && isBlank(*p))
            ++p;
        return p < rest.e && *p == ')';
    }

    // Up to max numbers in parentheses after a tag's name; how many.
    static int numbers(Span rest, double *v, int max)
    {
        const char *p = rest.b;
        while (p < rest.e && isBlank(*p))
            ++p;
        if (p == rest.e || *p != '(')
            return 0;
        int n = 0;
        for (++p; n < max;) {
            const char *end = nullptr;
            if (!readNumber(p, rest.e, &v[n], &end))
                return 0;
            ++n;
            p = end;
            while (p < rest.e && isBlank(*p))
                ++p;
            if (p < rest.e && *p == ')')
                return n;
            if (p == rest.e || *p != ',')
                return 0;
            ++p;
        }
        return 0;
    }

    // Explicit values on a stretched picture: the rotation of a line that
    // keeps one angle. The renderer maps a glyph's point o to
    // anchor + P R(a) S o, where S is the line's scale, R(a) its rotation and
    // P = diag(f, 1) the picture's stretch; the copy draws R(b) S' H o with
    // a shear H, so P R(a) S is split into a rotation times a triangle.
    // Left-aligned text takes the lower triangle (\fay, exact for every
    // line of it: the renderer shears the baseline from the line's start);
    // other text the upper one (\fax), which the renderer applies to each
    // glyph about the line's top instead of about the centre of rotation:
    // for one line an offset of the shear times the distance from the top to
    // that centre (half the font size for a middle, all of it for a bottom
    // alignment), which the anchor makes good. Shadows move the renderer's
    // centre of rotation; the anchor makes that good as well.
    Rotation rotation(Span text, const StyleReset &style, Span marginL, Span marginR,
                      Span marginV) const
    {
        if (layoutSize || geometry.textX == 1)
            return Rotation();
        double angle = style.angle;
        double scale[2] = {style.scaleX, style.scaleY};
        double fontSize = style.fontSize;
        double shadow[2] = {style.shadow, style.shadow};
        int alignment = 0;
        int angles = 0, scales[2] = {0, 0}, shears = 0;
        double shear = 0; // the line's own \fax
        bool drawing = false;
        bool hasPos = false, hasOrg = false, hasMove = false;
        double pos[2] = {0, 0}, org[2] = {0, 0}, move[4] = {0, 0, 0, 0};
        for (const char *p = text.b; p < text.e; ++p) {
            if (*p != '\\')
                continue;
            const Span rest = afterBackslash(p, text.e);
            const char *end = nullptr;
            double v = 0;
            if (rest.startsWith("fax")) {
                if (!readNumber(rest.b + 3, rest.e, &shear, &end) || shears++)
                    return Rotation();
                continue;
            }
            if (rest.startsWith("move")) {
                // Both points move as the anchor does; times stay.
                double points[6];
                const int n = numbers(Span{rest.b + 4, rest.e}, points, 6);
                if (hasMove || hasPos || (n != 4 && n != 6))
                    return Rotation();
                std::copy(points, points + 4, move);
                hasMove = true;
                continue;
            }
            if (rest.startsWith("frx") || rest.startsWith("fry") || rest.startsWith("fay") ||
                rest.startsWith("t") || rest.startsWith("r"))
                return Rotation();
            if (rest.startsWith("p") && rest.size() > 1 && rest.b[1] >= '1' && rest.b[1] <= '9')
                drawing = true;
            if (rest.startsWith("fr")) {
                const char *name = rest.b + (rest.startsWith("frz") ? 3 : 2);
                if (!readNumber(name, rest.e, &angle, &end))
                    return Rotation();
                ++angles;
            } else if (rest.startsWith("fscx") || rest.startsWith("fscy")) {
                const int axis = rest.b[3] == 'x' ? 0 : 1;
                if (!readNumber(rest.b + 4, rest.e, &scale[axis], &end) || scales[axis]++)
                    return Rotation();
            } else if (rest.startsWith("fsp")) {
                continue;
            } else if (rest.startsWith("fs")) {
                if (readNumber(rest.b + 2, rest.e, &v, &end) && *(rest.b + 2) != '+' &&
                    *(rest.b + 2) != '-')
                    fontSize = v;
            } else if (rest.startsWith("xshad") || rest.startsWith("yshad")) {
                if (readNumber(rest.b + 5, rest.e, &v, &end))
                    shadow[rest.b[0] == 'x' ? 0 : 1] = v;
            } else if (rest.startsWith("shad")) {
                if (readNumber(rest.b + 4, rest.e, &v, &end))
                    shadow[0] = shadow[1] = v;
            } else if (rest.startsWith("an") || rest.startsWith("a")) {
                const bool numpad = rest.startsWith("an");
                if (!alignment && readNumber(rest.b + (numpad ? 2 : 1), rest.e, &v, &end))
                    alignment = numpadAlignment(int(qBound(-1.0, v, 99.0)), !numpad);
            } else if (rest.startsWith("pos")) {
                if (hasPos || hasMove || !pair(rest, "pos", &pos[0], &pos[1]))
                    return Rotation();
                hasPos = true;
            } else if (rest.startsWith("org")) {
                if (hasOrg || !pair(rest, "org", &org[0], &org[1]))
                    return Rotation();
                hasOrg = true;
            }
        }
        if (!alignment)
            alignment = style.alignment;
        if (angles > 1 || (hasOrg && !hasPos && !hasMove) || std::fmod(angle, 360) == 0 ||
            !(std::abs(pos[0]) + std::abs(pos[1]) + std::abs(org[0]) + std::abs(org[1]) +
                  std::abs(move[0]) + std::abs(move[1]) + std::abs(move[2]) + std::abs(move[3]) +
                  std::abs(scale[0]) + std::abs(scale[1]) + std::abs(fontSize) <=
              kAbsurd) ||
            scale[0] <= 0 || scale[1] <= 0)
            return Rotation();
        const double f = geometry.textX;
        const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
        const double sx = scale[0] / 100, sy = scale[1] / 100;
        // M = P R(a) S H, with the renderer's R(a) = [[c, s], [-s, c]] (y down)
        // and the line's own shear H = [[1, fax], [0, 1]].
        const double k = sx * shear;
        const double m11 = f * c * sx, m12 = f * (c * k + s * sy), m21 = -s * sx,
                     m22 = c * sy - s * k;
        const bool left = alignment % 3 == 1;
        // A drawing's top is not the font's: only the shear that needs none.
        if (drawing && !left)
            return Rotation();
        double b = 0, n11 = 0, n12 = 0, n21 = 0, n22 = 0;
        if (left) {
            // M = R(b) [[n11, 0], [n21, n22]]: R(b)'s second column is M's, normed.
            n22 = std::hypot(m12, m22);
            b = std::atan2(m12, m22);
            const double cb = m22 / n22, sb = m12 / n22;
            n11 = cb * m11 - sb * m21;
            n21 = sb * m11 + cb * m21;
        } else {
            // M = R(b) [[n11, n12], [0, n22]]: R(b)'s first column is M's, normed.
            n11 = std::hypot(m11, m21);
            b = std::atan2(-m21, m11);
            const double cb = m11 / n11, sb = -m21 / n11;
            n12 = cb * m12 - sb * m22;
            n22 = sb * m12 + cb * m22;
        }
        if (!(n11 > 0 && n22 > 0))
            return Rotation();
        Rotation r;
        r.active = true;
        r.angle = angle + std::remainder(b * 180 / M_PI - angle, 360);
        r.scaleX = 100 * n11;
        r.scaleY = 100 * n22;
        r.outlineX = n11 / (sx * f);
        r.outlineY = n22 / sy;
        r.opening = "\\fscx";
        appendNumber(r.opening, r.scaleX);
        r.opening += "\\fscy";
        appendNumber(r.opening, r.scaleY);
        r.fax = left ? 0 : n12 / n11;
        r.fay = left ? n21 / n22 : 0;
        r.opening += left ? "\\fay" : "\\fax";
        appendNumber(r.opening, left ? r.fay : r.fax);
        if (left && shears)
            r.opening += "\\fax0";
        if (angles == 0) {
            r.opening += "\\frz";
            appendNumber(r.opening, r.angle);
        }
        // Outlines follow the copy's scale of the glyphs.
        if (style.outline != 0) {
            r.opening += "\\xbord";
            appendNumber(r.opening, style.outline * geometry.borderX() * r.outlineX);
            r.opening += "\\ybord";
            appendNumber(r.opening, style.outline * geometry.borderY() * r.outlineY);
        }

        // The anchor: the line's \pos (or \move's points), or where its
        // alignment and margins put it.
        const int row = (alignment - 1) / 3;
        double px = 0, py = 0;
        if (hasPos) {
            px = (pos[0] + geometry.left) * geometry.rx;
            py = (pos[1] + geometry.top) * geometry.ry;
        } else if (!hasMove) {
            const auto margin = [](Span field, double own) {
                long long m = 0;
                return leadingInt(field, &m) && m != 0 ? double(m) : own;
            };
            const double ml = margin(marginL, style.marginL) * geometry.rx,
                         mr = margin(marginR, style.marginR) * geometry.rx,
                         mv = margin(marginV, style.marginV) * geometry.ry;
            const double w = targetSize.width(), h = targetSize.height();
            const int column = (alignment - 1) % 3;
            px = column == 0 ? ml : column == 1 ? (ml + w - mr) / 2 : w - mr;
            py = row == 0 ? h - mv : row == 1 ? h / 2 : mv;
        }
        // Q = P R(a) P^-1 maps the original's offsets from its centre.
        const auto q = [&](double x, double y, double *qx, double *qy) {
            *qx = f * (c * x / f + s * y);
            *qy = -s * x / f + c * y;
        };
        const double cb = std::cos(b), sb = std::sin(b);
        // R(b) and its inverse.
        const auto turn = [&](double x, double y, double *tx, double *ty) {
            *tx = cb * x + sb * y;
            *ty = -sb * x + cb * y;
        };
        const auto back = [&](double x, double y, double *tx, double *ty) {
            *tx = cb * x - sb * y;
            *ty = sb * x + cb * y;
        };
        // From the line's top to its anchor, in font pixels.
        const double depth = (row == 0 ? 1 : row == 1 ? 0.5 : 0) * fontSize * geometry.ry;
        const double offset = left ? 0 : n12 * depth;
        const double shx = shadow[0] * geometry.borderX(), shy = shadow[1] * geometry.borderY();
        double qsx = 0, qsy = 0;
        q(shx, shy, &qsx, &qsy);
        // The line's own shear about its top, stretched and rotated.
        qsx += f * c * k * depth;
        qsy += -s * k * depth;
        // Where the copy's anchor goes for an anchor at (x, y) of the copy.
        const auto place = [&](double x, double y, double *ax, double *ay) {
            if (hasOrg) {
                // org + R(b)^-1 (Q (pos - org) + Q sh) - sh - (offset, 0)
                const double ox = (org[0] + geometry.left) * geometry.rx,
                             oy = (org[1] + geometry.top) * geometry.ry;
                double qx = 0, qy = 0, bx = 0, by = 0;
                q(x - ox, y - oy, &qx, &qy);
                back(qx + qsx, qy + qsy, &bx, &by);
                *ax = ox + bx - shx - offset;
                *ay = oy + by - shy;
            } else {
                // pos + Q sh - R(b) (sh + (offset, 0))
                double tx = 0, ty = 0;
                turn(shx + offset, shy, &tx, &ty);
                *ax = x + qsx - tx;
                *ay = y + qsy - ty;
            }
        };
        if (hasMove) {
            for (int i = 0; i < 2; ++i)
                place((move[2 * i] + geometry.left) * geometry.rx,
                      (move[2 * i + 1] + geometry.top) * geometry.ry, &r.moveX[i], &r.moveY[i]);
        } else {
            place(px, py, &r.posX, &r.posY);
        }
        r.hasMove = hasMove;
        r.hasPos = hasPos;
        if (!hasPos && !hasMove) {
            r.opening += "\\pos(";
            appendNumber(r.opening, r.posX);
            r.opening += ',';
            appendNumber(r.opening, r.posY);
            r.opening += ')';
        }
        return r;
    }

    QFile &source;
    AssScriptOutput &output;
    const QSize targetSize;
    const QSize sourceVideoSize;
    const VyrmASSResampler::AspectMode modeInUse;
    const bool layoutRes;

    // The copy's own reading, line by line, for the section a line is in.
    ScriptReader reader;
    // From the first pass: the header's last values, and where lines go.
    int playResX = 0, playResY = 0, layoutResX = 0, layoutResY = 0;
    bool playResXLine = false, playResYLine = false;
    int wrapStyle = 0;
    const char *firstEnd = nullptr;
    qint64 infoHeader = -1;  // the first [Script Info]
    qint64 firstHeader = -1; // the first section header, when none is that
    qint64 lastInfoLine = -1;
    const char *lastInfoEnd = "";
    QVector<QByteArray> added;
    bool identity = false;
    bool hasLayoutRes = false;
    bool addLayoutRes = false;
    bool layoutSize = false;
    QSize newLayoutRes;
    QSize videoInUse;
    Geometry geometry;

    bool styleFormatSeen = false;
    StyleColumns styleColumnIndex;
    TagWriter::Resets styleResets;
    StyleReset defaultReset;
    QByteArray lastStyleName;
    const StyleReset *lastReset = nullptr;

    bool eventFormatSeen = false;
    EventColumns events;
    QByteArray currentLine;
    QVector<Span> currentFields;
};
} // namespace

class VyrmASSResamplerPrivate
{
public:
    VyrmFailure resample(const QString &source, const QString &output, QSize target);

    QSize videoSize;
    VyrmASSResampler::AspectMode aspect = VyrmASSResampler::Stretch;
    bool layoutRes = true;
    VyrmFailure failure = VyrmFailure::None;
};

namespace {
// The host's Error of a failure: the number of its log entry.
VyrmASSResampler::Error errorOf(VyrmFailure failure)
{
    return failure == VyrmFailure::None ? VyrmASSResampler::NoError
                                        : VyrmASSResampler::Error(failureRow(failure).number);
}

VyrmFailure resampleNotBegun(AssScriptOpen opened)
{
    switch (opened) {
    case AssScriptOpen::SourceMissing:
        return VyrmFailure::ResampleSourceMissing;
    case AssScriptOpen::IsSource:
        return VyrmFailure::ResampleIsSource;
    case AssScriptOpen::SourceUnreadable:
        return VyrmFailure::ResampleSourceUnreadable;
    case AssScriptOpen::OutputNotOpened:
    case AssScriptOpen::Opened:
        break;
    }
    return VyrmFailure::ResampleNotOpened;
}
} // namespace

VyrmFailure VyrmASSResamplerPrivate::resample(const QString &source, const QString &output,
                                              QSize target)
{
    if (target.width() < 1 || target.height() < 1)
        return VyrmFailure::ResampleEmptyTarget;
    QFile input;
    QFile outputFile;
    VyrmResultFile result(outputFile);
    const AssScriptOpen opened = openScriptFiles(source, output, input, result);
    if (opened != AssScriptOpen::Opened)
        return resampleNotBegun(opened);
    AssScriptOutput out(outputFile);
    Resampler(input, out, target, videoSize, aspect, layoutRes).run();
    if (!out.finish() || !result.commit())
        return VyrmFailure::ResampleNotWritten;
    return VyrmFailure::None;
}

VyrmASSResampler::VyrmASSResampler() : d(std::make_unique<VyrmASSResamplerPrivate>()) {}

VyrmASSResampler::~VyrmASSResampler() = default;

bool VyrmASSResampler::resample(const QString &source, const QString &output, QSize target)
{
    clearLastFailure();
    d->failure = d->resample(source, output, target);
    if (d->failure == VyrmFailure::None)
        return true;
    logFailure(d->failure);
    return false;
}

VyrmASSResampler::Error VyrmASSResampler::error() const
{
    return errorOf(d->failure);
}

QString VyrmASSResampler::errorString() const
{
    return failureCause(d->failure);
}

QSize VyrmASSResampler::sourceVideoSize() const
{
    return d->videoSize;
}

void VyrmASSResampler::setSourceVideoSize(QSize size)
{
    d->videoSize = size;
}

VyrmASSResampler::AspectMode VyrmASSResampler::aspectMode() const
{
    return d->aspect;
}

void VyrmASSResampler::setAspectMode(AspectMode mode)
{
    d->aspect = mode;
}

bool VyrmASSResampler::layoutResMode() const
{
    return d->layoutRes;
}

void VyrmASSResampler::setLayoutResMode(bool on)
{
    d->layoutRes = on;
}

QRect VyrmASSResampler::pictureArea(QSize sourceVideo, QSize target)
{
    const QRect frame(QPoint(0, 0), target);
    if (sourceVideo.isEmpty() || target.isEmpty())
        return frame;
    const double source = double(sourceVideo.width()) / sourceVideo.height();
    const double output = double(target.width()) / target.height();
    if (std::abs(output / source - 1) <= kSameAspect)
        return frame;
    if (output > source) {
        const int width = qBound(1, roundedInt(target.height() * source), target.width());
        return QRect((target.width() - width) / 2, 0, width, target.height());
    }
    const int height = qBound(1, roundedInt(target.width() / source), target.height());
    return QRect(0, (target.height() - height) / 2, target.width(), height);
}
