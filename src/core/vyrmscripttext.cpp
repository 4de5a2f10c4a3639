// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmscripttext.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Turns format texts, host strings and doubles into pieces of script text. A format text is first
// scanned for its numbered places, then copied once from left to right with the values put in, so
// nothing inserted is scanned again. Values marked as literals pass through the quoting code on
// the way, and the number check decides whether a bare value needs that too. No state is kept
// between calls.
struct Place
{
    int start;  // first character replaced
    int length; // characters replaced
    int number;
};

// Places written as %1..%99, like QString::arg.
QVarLengthArray<Place, 8> findPlaces(const QString &format)
{
    QVarLengthArray<Place, 8> places;
    for (int i = 0; i + 1 < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%') || !format.at(i + 1).isDigit())
            continue;
        int number = format.at(i + 1).digitValue();
        int length = 2;
        if (i + 2 < format.size() && format.at(i + 2).isDigit()) {
            number = number * 10 + format.at(i + 2).digitValue();
            length = 3;
        }
        // A "%0" is no place and stays in the text; "%100" is read as place 10 followed by a plain
        // "0".
        if (number > 0)
            places.append({i, length, number});
        i += length - 1;
    }
    return places;
}
} // namespace

QString VyrmScriptText::line(const char *format, std::initializer_list<Arg> args)
{
    const QString text = QString::fromLatin1(format);
    // Without values every place stays as written: the text is the line.
    if (args.size() == 0)
        return text;
    const QVarLengthArray<Place, 8> places = findPlaces(text);

    QVarLengthArray<int, 8> numbers;
    for (const Place &p : places)
        numbers.append(p.number);
    std::sort(numbers.begin(), numbers.end());
    // Values go by rank among the distinct numbers, not by the number itself: with "%2 %5 %2" this
    // leaves 2 and 5, so both %2 take the first value and %5 the second.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    QString out;
    out.reserve(text.size() + 64);
    int from = 0;
    for (const Place &p : places) {
        const int rank =
            int(std::lower_bound(numbers.begin(), numbers.end(), p.number) - numbers.begin());
        // As from does not move here, the next copy carries the unfilled place along.
        if (rank >= int(args.size()))
            continue; // no value: the place stays as written
        const Arg &arg = *(args.begin() + rank);
        int start = p.start;
        int end = p.start + p.length;
        QString value = arg.text;
        if (arg.isLiteral) {
            value = literal(arg.text);
            // literal() brings its own quotes, so the pair around the place is swallowed. start >
            // from keeps a quote that an earlier place already consumed from counting twice: in
            // "%1"%2" the middle one belongs to %1.
            const bool quoted = start > from && text.at(start - 1) == QLatin1Char('"') &&
                                end < text.size() && text.at(end) == QLatin1Char('"');
            if (quoted) {
                --start;
                ++end;
            }
        }
        out += QStringView(text).mid(from, start - from);
        out += value;
        from = end;
    }
    out += QStringView(text).mid(from);
    return out;
}

QString VyrmScriptText::literal(const QString &text)
{
    const auto special = [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    // Empty text also leaves here, as a pair of quotes, so the loop below always yields at least
    // one part.
    if (std::none_of(text.begin(), text.end(), special))
        return QLatin1Char('"') + text + QLatin1Char('"');

    QString out;
    int plainStart = 0;
    const auto join = [&out](const QString &part) {
        if (!out.isEmpty())
            out += QLatin1String(" + ");
        out += part;
    };
    // Runs one step past the end to flush the last plain run: a"b becomes "a" + Chr(34) + "b".
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !special(text.at(i)))
            continue;
        if (i > plainStart)
            join(QLatin1Char('"') + text.mid(plainStart, i - plainStart) + QLatin1Char('"'));
        if (i < text.size())
            join(QStringLiteral("Chr(%1)").arg(text.at(i).unicode()));
        plainStart = i + 1;
    }
    return out;
}

// Inner blanks stay bare: C:\a b becomes C\:\\a b. The result still has to go through
// filterGraphText(), whose quotes keep these backslashes for the second unescaping.
QString VyrmScriptText::filterOptionValue(const QString &text)
{
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    };
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // '=' matters where a value stands without its key (a file name first
        // in the options): "a=b" would be read as option a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(':') ||
            c == QLatin1Char('=') || (blank(c) && (i == 0 || i == text.size() - 1)))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString VyrmScriptText::filterGraphText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString VyrmScriptText::general(double value)
{
    // QString::number ignores the user's locale, so the decimal separator is always a point;
    // 1234567 comes out as 1.23457e+06.
    return QString::number(value, 'g', 6);
}

QString VyrmScriptText::fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

QString VyrmScriptText::fixed1(double value)
{
    return QString::number(value, 'f', 1);
}

QString VyrmScriptText::fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

bool VyrmScriptText::isNumberList(const QString &text)
{
    // Unlike $, \z does not accept a line feed at the end. "5." and ".5" pass; empty text, "1e3"
    // and "1,,2" do not.
    static const QRegularExpression numbers(QStringLiteral(
        "\\A *[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)( *, *[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+))* *\\z"));
    return numbers.match(text).hasMatch();
}

int VyrmScriptText::truncated(double value)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it
    // as for values outside int.
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(t);
}
