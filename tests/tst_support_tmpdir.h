#pragma once

// Test main that gives the process a temporary directory of its own before
// QCoreApplication starts, so the diagnostic log lands there and nowhere else.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <string>

namespace TestTmpDir {

// The log file of this test program in the isolated temporary directory.
inline QString logPath(int number = 1)
{
    return QDir::tempPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           QStringLiteral(".%1.log").arg(number);
}

inline QByteArray readLog(int number = 1)
{
    QFile file(logPath(number));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void clearLogs()
{
    QFile::remove(logPath(1));
    QFile::remove(logPath(2));
}

// Log entries whose first line names function.
inline int entries(const char *function)
{
    return int(readLog().count(QByteArray(QByteArray(": in ") + function + " : ")));
}

} // namespace TestTmpDir

// beforeApp runs before the application object (AppClass) exists.
#define VYRM_TEST_MAIN_WITH_TMPDIR(AppClass, TestClass, beforeApp)                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        std::string dir = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");                \
        dir += "/vyrm-test-XXXXXX";                                                                \
        if (!mkdtemp(dir.data()))                                                                  \
            return 3;                                                                              \
        setenv("TMPDIR", dir.c_str(), 1);                                                          \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                                                 \
        beforeApp;                                                                                 \
        int rc = 0;                                                                                \
        {                                                                                          \
            AppClass app(argc, argv);                                                              \
            TestClass test;                                                                        \
            rc = QTest::qExec(&test, argc, argv);                                                  \
        }                                                                                          \
        QDir(QString::fromLocal8Bit(dir.c_str())).removeRecursively();                             \
        return rc;                                                                                 \
    }
