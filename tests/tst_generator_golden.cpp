// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Scripts through the command-line tool, one fresh process per project,
// against the expected script beside it: tests/data/timeline/X.json,
// X.json.expected, optionally X.json.args (more arguments, one line) and
// X.json.log (the first lines of the expected log entries, up to " : ").
// tests/data/single holds single-media scripts the same way; there the
// .args line starts with the command (segment, direct or audio-effect).
// In expected scripts @PATTERNS@ stands for the pattern directory and
// @THREADS@ for the processor count.
#include "testsupport.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString dataDir(const QString &area)
{
    return QStringLiteral(VYRM_TEST_DATA "/") + area;
}

QStringList lines(const QByteArray &text)
{
    QStringList out = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (out.last().isEmpty())
        out.removeLast();
    return out;
}

// First lines of the log entries, without their time stamps.
QStringList entryHeads(const QByteArray &log)
{
    QStringList heads;
    for (const QString &l : lines(log)) {
        const int end = l.indexOf(QLatin1String(" : "));
        if (!l.isEmpty())
            heads << (end < 0 ? l : l.left(end));
    }
    return heads;
}

} // namespace

class TestGeneratorGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeline_data();
    void timeline();
};

void TestGeneratorGolden::timeline_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("commandInArgs");
    for (const QString &area : {QStringLiteral("timeline"), QStringLiteral("single")}) {
        const QDir dir(dataDir(area));
        const QStringList projects =
            dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        QVERIFY(!projects.isEmpty());
        for (const QString &p : projects)
            QTest::newRow(qPrintable(area + QLatin1Char('/') + p))
                << dir.filePath(p) << (area != QLatin1String("timeline"));
    }
}

void TestGeneratorGolden::timeline()
{
    QFETCH(QString, project);
    QFETCH(bool, commandInArgs);
    bool found = false;
    const QByteArray expectedText = readFile(project + QStringLiteral(".expected"), &found);
    QVERIFY2(found, "no .expected file beside the project");
    const QString extra = QString::fromUtf8(readFile(project + QStringLiteral(".args"))).trimmed();
    QStringList extraArgs = extra.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY2(!commandInArgs || !extraArgs.isEmpty(), "no command in the .args file");
    QStringList args{commandInArgs ? extraArgs.takeFirst() : QStringLiteral("timeline"), project,
                     QStringLiteral("-o")};
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.avs"));
    args << out << QStringLiteral("--cache-dir") << QStringLiteral("/cache/") << extraArgs;

    // The log goes to a temporary directory of this case only.
    QTemporaryDir tmp;
    QProcessEnvironment env = cliLogEnvironment(tmp.path());
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    const ProgramRun cli = runProgram(vyrmavsPath(), args, QString(), 30000, env);
    QVERIFY2(cli.exitCode == 0, cli.err.constData());

    if (TestLines::updatingGolden()) {
        QString got = QString::fromUtf8(readFile(out));
        got.replace(VyrmAVSScriptGenerator(nullptr).getPrivateFilePath(),
                    QLatin1String("@PATTERNS@"));
        got.replace(QLatin1String("threads = ") + QString::number(VyrmAvsScriptUtils::cpuNumber()),
                    QLatin1String("threads = @THREADS@"));
        QVERIFY(writeFile(project + QStringLiteral(".expected"), got.toUtf8()));
        QFAIL("expected script rewritten (VYRM_UPDATE_GOLDEN)");
    }
    QString expected = QString::fromUtf8(expectedText);
    expected.replace(QLatin1String("@PATTERNS@"),
                     VyrmAVSScriptGenerator(nullptr).getPrivateFilePath());
    expected.replace(QLatin1String("@THREADS@"), QString::number(VyrmAvsScriptUtils::cpuNumber()));
    COMPARE_LINES(lines(readFile(out)), lines(expected.toUtf8()));
    // Direct and audio effect scripts end without a line feed.
    QCOMPARE(readFile(out).endsWith('\n'), expectedText.endsWith('\n'));

    const QByteArray log = readFile(cliLogPath(tmp.path()));
    const QStringList expectedLog = lines(readFile(project + QStringLiteral(".log")));
    COMPARE_LINES(entryHeads(log), expectedLog); // the log's lines
}

VYRM_TEST_MAIN(QCoreApplication, TestGeneratorGolden)

#include "tst_generator_golden.moc"
