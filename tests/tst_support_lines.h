/*
 * The function same walks two line lists together and describes the first mismatch through why,
 * and COMPARE_LINES turns that result into a test failure.
 */
#pragma once

// Line-by-line comparison of script text that names the first differing line.

#include <QString>
#include <QStringList>
#include <QTest>

namespace TestLines {

inline bool same(const QStringList &got, const QStringList &expected, QString *why)
{
    // Running to the longer list makes a missing or extra line a difference, shown against the
    // marker for the end.
    for (int i = 0; i < qMax(got.size(), expected.size()); ++i) {
        const QString g = i < got.size() ? got.at(i) : QStringLiteral("<end>");
        const QString e = i < expected.size() ? expected.at(i) : QStringLiteral("<end>");
        if (g != e) {
            *why = QStringLiteral("line %1 differs:\n  got      %2\n  expected %3")
                       .arg(i + 1)
                       .arg(g, e);
            return false;
        }
    }
    return true;
}

} // namespace TestLines

// As a macro, it makes a failed check return from the test function itself, not from a helper.
#define COMPARE_LINES(got, expected)                                                               \
    do {                                                                                           \
        QString why_;                                                                              \
        QVERIFY2(TestLines::same(got, expected, &why_), qPrintable(why_));                         \
    } while (false)
