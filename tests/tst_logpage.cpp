// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// docs/log.md lists every log entry the library can write: every
// logFailure() call of the library's sources, read from the code, has its
// row there, and every row has its call.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

struct Source
{
    QString path;
    QString text;
};

struct Reader
{
    QList<Source> sources;
    QStringList problems;

    static int lineOf(const QString &text, int offset)
    {
        return text.left(offset).count(u'\n') + 1;
    }

    // A constant of the call's own file, else of any other source.
    QString constant(const Source &in, const QString &pattern) const
    {
        const QRegularExpression re(pattern);
        QRegularExpressionMatch m = re.match(in.text);
        for (int i = 0; !m.hasMatch() && i < sources.size(); ++i)
            m = re.match(sources.at(i).text);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // The definition that holds offset: its name and its parameter names.
    static bool enclosing(const QString &text, int offset, QString *name, QStringList *params)
    {
        static const QRegularExpression definition(
            QStringLiteral("^[A-Za-z_][^;\\n]*?(\\w+)\\s*\\(([^)]*)\\)[^;\\n]*$"),
            QRegularExpression::MultilineOption);
        QRegularExpressionMatchIterator it = definition.globalMatch(text.left(offset));
        QRegularExpressionMatch last;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) != QLatin1String("if") && m.captured(1) != QLatin1String("for"))
                last = m;
        }
        if (!last.hasMatch())
            return false;
        *name = last.captured(1);
        params->clear();
        for (QString p : last.captured(2).split(u',')) {
            p = p.section(u'=', 0, 0).trimmed();
            static const QRegularExpression word(QStringLiteral("(\\w+)$"));
            params->append(word.match(p).captured(1));
        }
        return true;
    }

    // The arguments of a call whose name ends at open: split at the commas
    // outside parentheses, up to the closing one.
    static QStringList arguments(const QString &text, int open)
    {
        QStringList args;
        QString current;
        int depth = 0;
        for (int i = open + 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (depth-- == 0) {
                    args.append(current.trimmed());
                    return args;
                }
            } else if (c == u',' && depth == 0) {
                args.append(current.trimmed());
                current.clear();
                continue;
            }
            current += c;
        }
        return QStringList();
    }

    // What the calls of function pass as argument index. Declarations
    // ("const char *function") are no calls.
    QStringList passedValues(const QString &function, int index) const
    {
        QStringList values;
        const QRegularExpression call(QStringLiteral("[^:\\w]%1\\(").arg(function));
        for (const Source &s : sources) {
            QRegularExpressionMatchIterator it = call.globalMatch(s.text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const QStringList args = arguments(s.text, m.capturedEnd() - 1);
                if (index < args.size() && !args.at(index).contains(u' '))
                    values.append(args.at(index));
            }
        }
        return values;
    }

    // The values an argument stands for at a call site.
    QStringList resolve(const Source &in, int offset, const QString &arg, bool number)
    {
        const QString a = arg.trimmed();
        static const QRegularExpression literal(QStringLiteral("^(\\d+|\"(\\w+)\")$"));
        const QRegularExpressionMatch lit = literal.match(a);
        if (lit.hasMatch())
            return {lit.captured(2).isEmpty() ? lit.captured(1) : lit.captured(2)};
        QString function;
        QStringList params;
        const bool inside = enclosing(in.text, offset, &function, &params);
        if (a == QLatin1String("__LINE__"))
            return {QString::number(lineOf(in.text, offset))};
        if (a == QLatin1String("__func__") && inside)
            return {function};
        const QString value =
            number ? constant(in, QStringLiteral("\\bint\\s+%1\\s*=\\s*(\\d+)\\s*;").arg(a))
                   : constant(in, QStringLiteral("\\b%1\\s*\\[\\s*\\]\\s*=\\s*\"(\\w+)\"").arg(a));
        if (!value.isEmpty())
            return {value};
        const int index = inside ? params.indexOf(a) : -1;
        QStringList values;
        if (index >= 0)
            for (const QString &passed : passedValues(function, index))
                values += resolve(in, offset, passed, number);
        if (values.isEmpty())
            problems << QStringLiteral("%1:%2: cannot read '%3'")
                            .arg(in.path)
                            .arg(lineOf(in.text, offset))
                            .arg(a);
        return values;
    }

    // "unit(line) function" of every logFailure() call.
    QSet<QString> sites()
    {
        QSet<QString> found;
        static const QRegularExpression call(QStringLiteral("\\blogFailure\\s*\\("));
        static const QRegularExpression declaration(QStringLiteral("[\\w*&]\\s+$"));
        for (const Source &s : std::as_const(sources)) {
            QRegularExpressionMatchIterator it = call.globalMatch(s.text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const int lineStart = s.text.lastIndexOf(u'\n', m.capturedStart()) + 1;
                if (declaration.match(s.text.mid(lineStart, m.capturedStart() - lineStart))
                        .hasMatch())
                    continue;
                const QStringList args = arguments(s.text, m.capturedEnd() - 1);
                if (args.size() != 3) {
                    problems << QStringLiteral("%1:%2: a call without three arguments")
                                    .arg(s.path)
                                    .arg(lineOf(s.text, m.capturedStart()));
                    continue;
                }
                const int at = m.capturedStart();
                const QStringList units = resolve(s, at, args.at(0), false);
                const QStringList lines = resolve(s, at, args.at(1), true);
                const QStringList functions = resolve(s, at, args.at(2), false);
                for (const QString &unit : units)
                    for (const QString &line : lines)
                        for (const QString &function : functions)
                            found << QStringLiteral("%1(%2) %3").arg(unit, line, function);
            }
        }
        return found;
    }
};

// "unit(line) function" of every row of the page's tables; a row needs its
// two describing cells.
QSet<QString> rows(const QString &page, QStringList *bare)
{
    QSet<QString> found;
    static const QRegularExpression row(
        QStringLiteral(
            "^\\|\\s*`(\\w+)\\((\\d+)\\)`\\s*\\|\\s*`(\\w+)`\\s*\\|([^|\\n]*)\\|([^|\\n]*)\\|"),
        QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = row.globalMatch(page);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key =
            QStringLiteral("%1(%2) %3").arg(m.captured(1), m.captured(2), m.captured(3));
        found << key;
        if (m.captured(4).trimmed().isEmpty() || m.captured(5).trimmed().isEmpty())
            bare->append(key);
    }
    return found;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

class TestLogPage : public QObject
{
    Q_OBJECT

private:
    Reader library;
    QSet<QString> librarySites;
    QString page;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *folder : {"src/core", "src/script", "src/subtitles", "src/index"}) {
            QDirIterator it(QStringLiteral(VYRM_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                library.sources.append({path, QString::fromUtf8(readFile(path))});
            }
        }
        QVERIFY(!library.sources.isEmpty());
        librarySites = library.sites();
        QVERIFY2(library.problems.isEmpty(), qPrintable(library.problems.join(u'\n')));
        page = QString::fromUtf8(readFile(QStringLiteral(VYRM_SOURCE_DIR "/docs/log.md")));
        QVERIFY(!page.isEmpty());
    }

    // The reader itself, on sources of each form a site takes.
    void readsSites_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected"); // sites joined by "|"
        QTest::newRow("literals") << QByteArray(
                                         "const char kUnit[] = \"unita\";\n"
                                         "void f()\n{\n"
                                         "    logFailure(kUnit, 66, \"generateScript\");\n}\n")
                                  << QByteArray("unita(66) generateScript");
        QTest::newRow("constant and __func__")
            << QByteArray("namespace {\nconst char kUnit[] = \"unitb\";\n"
                          "constexpr int kLogOpen = 72;\n}\n"
                          "bool C::open(const QString &path)\n{\n    if (!ok)\n"
                          "        logFailure(kUnit, kLogOpen, __func__);\n}\n")
            << QByteArray("unitb(72) open");
        QTest::newRow("__LINE__") << QByteArray("const char kUnit[] = \"unitc\";\nvoid C::g()\n{\n"
                                                "    logFailure(kUnit, __LINE__, __func__);\n}\n")
                                  << QByteArray("unitc(4) g");
        QTest::newRow("parameters from the callers")
            << QByteArray(
                   "static constexpr char logUnit[] = \"unitd\";\n"
                   "constexpr int kLogKey = 229;\n"
                   "void save(int w, int logLine);\n"
                   "void C::save(int w, int logLine)\n{\n"
                   "    logFailure(logUnit, logLine, \"pass\");\n}\n"
                   "void C::dvd(const MediaInfo &item, const char *function)\n{\n"
                   "    logFailure(logUnit, kLogKey, function);\n}\n"
                   "void C::a()\n{\n    const QString p = save(1, 1307);\n"
                   "    if (!save(f(2, 3), 1446))\n        return;\n"
                   "    dvd(item, \"processMediaItem\");\n    dvd(item, \"generateScript\");\n}\n")
            << QByteArray("unitd(1307) pass|unitd(1446) pass|unitd(229) generateScript|"
                          "unitd(229) processMediaItem");
        QTest::newRow("the declaration is no site")
            << QByteArray("void logFailure(const char *unit, int line, const char *function);\n")
            << QByteArray();
    }

    void readsSites()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        Reader reader;
        reader.sources.append({QStringLiteral("x.cpp"), QString::fromUtf8(source)});
        QStringList want = QString::fromUtf8(expected).split(u'|', Qt::SkipEmptyParts);
        want.sort();
        QCOMPARE(sorted(reader.sites()), want);
        QVERIFY2(reader.problems.isEmpty(), qPrintable(reader.problems.join(u'\n')));
    }

    void anUnreadableSiteFails()
    {
        Reader reader;
        reader.sources.append({QStringLiteral("x.cpp"), QStringLiteral("void f()\n{\n"
                                                                       "    logFailure(unit(), "
                                                                       "next(), \"f\");\n}\n")});
        QVERIFY(reader.sites().isEmpty());
        QCOMPARE(reader.problems.size(), 2);
    }

    void everySiteHasItsRow()
    {
        QStringList bare;
        const QSet<QString> documented = rows(page, &bare);
        QVERIFY(!librarySites.isEmpty());
        const QStringList missing = sorted(librarySites - documented);
        for (const QString &site : missing)
            qWarning("no row in docs/log.md for the log entry %s", qPrintable(site));
        QVERIFY2(missing.isEmpty(), "docs/log.md lacks rows (\"unit(line) function\" above)");
        QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("rows without their two describing "
                                                           "cells: ") +
                                            bare.join(QStringLiteral(", "))));
    }

    void everyRowHasItsSite()
    {
        QStringList bare;
        const QStringList stale = sorted(rows(page, &bare) - librarySites);
        for (const QString &row : stale)
            qWarning("docs/log.md has a row for %s, which the code no longer writes",
                     qPrintable(row));
        QVERIFY2(stale.isEmpty(), "docs/log.md has rows without a log site (above)");
    }
};

VYRM_TEST_MAIN(QCoreApplication, TestLogPage)
#include "tst_logpage.moc"

#include <utility>
