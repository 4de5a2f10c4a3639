// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

#include <initializer_list>

// The one place that turns values into script text: lines from their format
// texts, string literals, and the fixed number forms of the script lines.
class VyrmScriptText
{
public:
    // A value for one %N place of a format text.
    class Arg
    {
    public:
        Arg(int value) : text(QString::number(value)) {}
        // Text goes in only through a named form, so that choosing between
        // script code and a string literal is never left to a conversion.
        Arg(const QString &) = delete;
        Arg(const char *) = delete;

        // Text that is script already (a variable name, a number form of
        // ours); never a host value.
        static Arg raw(const QString &value) { return Arg(value, false); }
        // A host value that the line writes bare (a number argument): kept as
        // it is when it reads as numbers, else written as a literal, so that
        // no value can add code to the script.
        static Arg bare(const QString &value) { return Arg(value, !isNumberList(value)); }
        // Text written as a script string literal; a "%N" place inside double
        // quotes is replaced together with its quotes.
        static Arg literal(const QString &value) { return Arg(value, true); }

    private:
        friend class VyrmScriptText;
        Arg(const QString &value, bool literal) : text(value), isLiteral(literal) {}
        QString text;
        bool isLiteral = false;
    };

    // Fills the %1, %2, ... places of format in ascending order of their
    // numbers in one pass, so values that hold "%1" are never re-read.
    static QString line(const char *format, std::initializer_list<Arg> args = {});

    // A script string literal that represents text exactly: "text" when it
    // holds no double quote or line break, else a concatenation with Chr(34),
    // Chr(13) and Chr(10), because "..." has no escapes and would end early.
    static QString literal(const QString &text);

    // Filter-graph texts (file names, font names) for the graph parser of the
    // ffilter plug-in, which unescapes twice: the option value of a filter
    // (backslash before \ ' : and =, and before blanks at either end, which
    // the parser would trim) and then the whole graph.
    static QString filterOptionValue(const QString &text);
    // One graph token in single quotes; inside them only ' needs care, so it
    // closes the quotes, is written as \' and reopens them: 'Tom'\''s'.
    static QString filterGraphText(const QString &text);
    // Decimal numbers separated by commas ("1.5", "-2", "1, 0.5").
    static bool isNumberList(const QString &text);

    // General form, at most 6 significant digits, no trailing zeros (25, 29.97).
    static QString general(double value);
    // Fixed point with exactly 3 decimals (1.778).
    static QString fixed3(double value);
    // Fixed point with exactly 1 and 2 decimals (50.0; 0.50).
    static QString fixed1(double value);
    static QString fixed2(double value);
    // A frame number: truncated toward zero, held to the int range (NaN is 0).
    static int truncated(double value);
};
