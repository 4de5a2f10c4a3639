// What every vyrmavs command shares: --help with an example and the exit
// codes, and usage errors as one line on stderr naming the bad argument.
#include "tst_support_process.h"
#include "tst_support_tmpdir.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Run = ProgramRun;

Run vyrmavs(const QStringList &args)
{
    return runProgram(QStringLiteral(VYRM_BIN_DIR "/vyrmavs"), args);
}

const QStringList kCommands = {QStringLiteral("timeline"), QStringLiteral("segment"),
                               QStringLiteral("direct"),   QStringLiteral("audio-effect"),
                               QStringLiteral("style"),    QStringLiteral("index"),
                               QStringLiteral("state")};
} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overview();
    void unknownCommand();
    void help_data();
    void help();
    void unknownOption_data();
    void unknownOption();
};

void TestCli::overview()
{
    const Run r = vyrmavs({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // Every command is listed, and no other.
    QStringList listed;
    const QList<QByteArray> lines = r.out.split('\n');
    const int start = lines.indexOf("commands:") + 1;
    for (int i = start; i > 0 && i < lines.size() && lines.at(i).startsWith("  "); ++i)
        listed << QString::fromUtf8(lines.at(i).trimmed().split(' ').first());
    QStringList expected = kCommands;
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    QVERIFY(r.out.contains("exit codes: 0 ok, 1 the job failed"));
    QVERIFY(r.out.contains("2 bad usage"));
    QVERIFY(r.out.contains("\nexample:\n  vyrmavs "));
}

void TestCli::unknownCommand()
{
    const Run r = vyrmavs({QStringLiteral("timelime")});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, QByteArray("vyrmavs: unknown command 'timelime' (see vyrmavs --help)\n"));
    QVERIFY(r.out.isEmpty());
}

void TestCli::help_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("flag");
    for (const QString &c : kCommands) {
        QTest::newRow(qPrintable(c + QLatin1String(" --help"))) << c << QStringLiteral("--help");
        QTest::newRow(qPrintable(c + QLatin1String(" -h"))) << c << QStringLiteral("-h");
    }
}

void TestCli::help()
{
    QFETCH(QString, command);
    QFETCH(QString, flag);
    const Run r = vyrmavs({command, flag});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QByteArray name = command.toUtf8();
    QVERIFY2(r.out.startsWith(QByteArray("usage: vyrmavs " + name + ' ')), r.out.constData());
    QVERIFY2(r.out.contains("\nexit codes: 0 "), r.out.constData());
    QVERIFY2(r.out.contains(QByteArray("\nexample:\n  vyrmavs " + name + ' ')), r.out.constData());
}

void TestCli::unknownOption_data()
{
    QTest::addColumn<QString>("command");
    for (const QString &c : kCommands)
        QTest::newRow(qPrintable(c)) << c;
}

void TestCli::unknownOption()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const Run r = vyrmavs({command, dir.filePath(QStringLiteral("a")), QStringLiteral("--dri"),
                           dir.path(), QStringLiteral("-o"), dir.filePath(QStringLiteral("b"))});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith(QByteArray("vyrmavs " + command.toUtf8() + ": ")), r.err.constData());
    QVERIFY2(r.err.contains("dri"), r.err.constData());
}

VYRM_TEST_MAIN_WITH_TMPDIR(QCoreApplication, TestCli, (void)0)
#include "tst_cli.moc"
