#pragma once

// Files, the diagnostic log and line-by-line comparison for the subtitle tests.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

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
    for (int i = 0; i < qMin(got.size(), want.size()); ++i)
        QVERIFY2(got.at(i) == want.at(i),
                 qPrintable(QStringLiteral("line %1:\n   got: %2\n  want: %3")
                                .arg(i + 1)
                                .arg(visible(got.at(i)), visible(want.at(i)))));
    QCOMPARE(got.size(), want.size());
}
