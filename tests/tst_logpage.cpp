// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// docs/log.md lists every log entry the library can write: every row of the
// library's failure table (vyrmfailures_p.h) has its row there, and every
// row there is an entry of the table.
#include "testsupport.h"
#include "vyrmfailures_p.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// "unit(number) function" of every row of the page's tables; a row needs its
// two describing cells.
QSet<QString> pageEntries(const QString &page, QStringList *bare)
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

QString entryOf(const VyrmFailureRow &row)
{
    return QStringLiteral("%1(%2) %3")
        .arg(QLatin1String(row.unit))
        .arg(row.number)
        .arg(QLatin1String(row.function));
}

// The entries of the library's table.
QSet<QString> tableEntries()
{
    QSet<QString> found;
    for (int i = int(VyrmFailure::None) + 1; i < int(VyrmFailure::Count); ++i)
        found << entryOf(failureRow(VyrmFailure(i)));
    return found;
}

// QSet has no stable order, so sorting makes the messages repeatable and lets readsSites() compare
// lists directly.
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
    QString page;

private Q_SLOTS:
    void initTestCase()
    {
        page = QString::fromUtf8(readFile(QStringLiteral(VYRM_SOURCE_DIR "/docs/log.md")));
        QVERIFY(!page.isEmpty());
    }

    void everyEntryHasItsRow()
    {
        QStringList bare;
        const QSet<QString> documented = pageEntries(page, &bare);
        const QStringList missing = sorted(tableEntries() - documented);
        for (const QString &entry : missing)
            qWarning("no row in docs/log.md for the log entry %s", qPrintable(entry));
        QVERIFY2(missing.isEmpty(), "docs/log.md lacks rows (\"unit(number) function\" above)");
        QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("rows without their two describing "
                                                           "cells: ") +
                                            bare.join(QStringLiteral(", "))));
    }

    void everyRowIsAnEntry()
    {
        QStringList bare;
        const QStringList stale = sorted(pageEntries(page, &bare) - tableEntries());
        for (const QString &row : stale)
            qWarning("docs/log.md has a row for %s, which the library no longer writes",
                     qPrintable(row));
        QVERIFY2(stale.isEmpty(), "docs/log.md has rows without a log entry (above)");
    }

    // Each value has its own row, in the table's order, with a cause to show.
    void everyFailureHasItsRow()
    {
        QCOMPARE(failureRow(VyrmFailure::None).number, 0);
        QVERIFY(failureCause(VyrmFailure::None).isEmpty());
        for (int i = int(VyrmFailure::None) + 1; i < int(VyrmFailure::Count); ++i) {
            const VyrmFailureRow &row = failureRow(VyrmFailure(i));
            QCOMPARE(int(row.failure), i);
            QVERIFY2(row.number > 0 && *row.unit && *row.function, qPrintable(entryOf(row)));
            const QString cause = failureCause(row.failure);
            QVERIFY2(!cause.isEmpty() && cause.at(0).isLower() && !cause.endsWith(u'.'),
                     qPrintable(entryOf(row) + QLatin1String(": ") + cause));
        }
    }

    // The entries are the table's: the library writes its log through
    // logFailure() alone, which takes a row.
    void noEntryBesideTheTable()
    {
        static const QRegularExpression write(QStringLiteral("\\bwriteLog\\s*\\("));
        QDirIterator it(QStringLiteral(VYRM_SOURCE_DIR "/src"),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList writers;
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String("/core/vyrmlog.cpp")) &&
                !path.endsWith(QLatin1String("/core/vyrmlog.h")) &&
                write.match(QString::fromUtf8(readFile(path))).hasMatch())
                writers << path;
        }
        QVERIFY2(writers.isEmpty(), qPrintable(writers.join(QStringLiteral(", "))));
    }
};

VYRM_TEST_MAIN(QCoreApplication, TestLogPage)
#include "tst_logpage.moc"
