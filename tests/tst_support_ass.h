/*
 * These helpers read and write whole files as bytes, fetch the running test program's diagnostic
 * log, and compare generated text with expected text. A test calls takeLog after the code under
 * test, which also clears the log for the next check. compareLines splits both sides at newlines
 * and stops at the first mismatch, while encoded builds input bytes for a chosen encoding.
 */
#pragma once

// Files, the diagnostic log and line-by-line comparison for the subtitle tests.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// An unreadable or missing file gives an empty array, the same as an empty file.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString logPath()
{
    return QDir::tempPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1String(".1.log");
}

// Reading also deletes the log, so a second call returns nothing unless new entries were written.
inline QByteArray takeLog()
{
    const QByteArray log = readFile(logPath());
    QFile::remove(logPath());
    return log;
}

inline QString visible(const QByteArray &line)
{
    return QString::fromUtf8(line).replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

// Line by line, so that a failure names the first line that differs.
inline void compareLines(const QByteArray &actual, const QByteArray &expected)
{
    const QList<QByteArray> got = actual.split('\n');
    const QList<QByteArray> want = expected.split('\n');
    // Only the common part is compared here; the size check below catches missing or extra lines.
    for (int i = 0; i < qMin(got.size(), want.size()); ++i)
        QVERIFY2(got.at(i) == want.at(i),
                 qPrintable(QStringLiteral("line %1:\n   got: %2\n  want: %3")
                                .arg(i + 1)
                                .arg(visible(got.at(i)), visible(want.at(i)))));
    QCOMPARE(got.size(), want.size());
}

// text in UTF-8, UTF-16 or UTF-32 (LE or BE), without a byte-order mark.
inline QByteArray encoded(const QString &text, const QByteArray &encoding)
{
    if (encoding == "UTF-8")
        return text.toUtf8();
    // An encoding that ends otherwise, and is not UTF-8, is written big-endian.
    const bool little = encoding.endsWith("LE");
    const auto append = [&](QByteArray &bytes, uint unit, int size) {
        // U+00E9 in two bytes becomes E9 00 in little-endian order and 00 E9 in big-endian order.
        for (int i = 0; i < size; ++i)
            bytes.append(char(unit >> (8 * (little ? i : size - 1 - i))));
    };
    QByteArray bytes;
    if (encoding.startsWith("UTF-32")) {
        for (const uint c : text.toUcs4())
            append(bytes, c, 4);
    } else {
        // Surrogate pairs stay two units here, whereas toUcs4 above joins them into one.
        for (const QChar c : text)
            append(bytes, c.unicode(), 2);
    }
    return bytes;
}
