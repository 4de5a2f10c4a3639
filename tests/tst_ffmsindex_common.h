// Shared by the index manager's test programs.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace ffmsindextest {

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A header of size bytes with version at offset 4 and type at offset 88.
inline QByteArray indexHeader(int size, qint32 version, qint32 type)
{
    QByteArray data(qMax(size, 92), '\0');
    for (int i = 0; i < 4; ++i) {
        data[4 + i] = char(quint32(version) >> (8 * i));
        data[88 + i] = char(quint32(type) >> (8 * i));
    }
    data.truncate(size);
    return data;
}

} // namespace ffmsindextest

// The diagnostic log goes to the temporary directory: point it into one of
// the test's own before anything can write there.
#define VYRM_ISOLATED_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir root;                                                                        \
        if (!root.isValid())                                                                       \
            return 1;                                                                              \
        qputenv("TMPDIR", QFile::encodeName(root.path()));                                         \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
