// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The index manager in a bundle without an indexing tool.
#include "tst_ffmsindex_common.h"

#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrminstalldirs_p.h"

#include <QSignalSpy>

using namespace ffmsindextest;

class TestFfmsIndexNoTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void toolIsLookedForInTheBundle();
    void noAnswerKeepsTheDirectory_data();
    void noAnswerKeepsTheDirectory();
    void requestVanishes();
};

// A bundle without a tool falls back to the installed one: on a machine
// with this build installed there is no "no tool" to test.
void TestFfmsIndexNoTool::initTestCase()
{
    if (QFile::exists(installedToolPath()))
        QSKIP(qPrintable(QStringLiteral("this build's makeidx is installed here (%1)")
                             .arg(installedToolPath())));
}

// Also guards the premise of the other tests: with a makeidx beside the test program, their
// expectations would no longer describe a missing tool.
void TestFfmsIndexNoTool::toolIsLookedForInTheBundle()
{
    QCOMPARE(indexToolPath(), QCoreApplication::applicationDirPath() + QLatin1String("/makeidx"));
    QVERIFY(!QFile::exists(indexToolPath()));
}

void TestFfmsIndexNoTool::noAnswerKeepsTheDirectory_data()
{
    QTest::addColumn<bool>("versioned");
    QTest::newRow("with a version file") << true;
    QTest::newRow("without a version file") << false;
}

// No answer is not another version: the folder keeps its index files and
// its version file (or its lack of one), check after check.
void TestFfmsIndexNoTool::noAnswerKeepsTheDirectory()
{
    QFETCH(bool, versioned);
    QTemporaryDir dir;
    const QString versionFile = dir.filePath(QStringLiteral("indexversion.dat"));
    const QString indexFile =
        dir.filePath(QString(64, QLatin1Char('1')) + QLatin1String(".ffindex"));
    if (versioned)
        QVERIFY(writeFile(versionFile, "current_idx_version=5\n"));
    QVERIFY(writeFile(indexFile, indexHeader(128, 5, 0)));
    VyrmASFfmSIndex index;
    for (int check = 0; check < 2; ++check) {
        index.setIndexFileDir(dir.path());
        QCOMPARE(index.toolVersion(), 0);
        QCOMPARE(readFile(indexFile), indexHeader(128, 5, 0));
        QCOMPARE(QFileInfo::exists(versionFile), versioned);
        if (versioned)
            QCOMPARE(readFile(versionFile), QByteArray("current_idx_version=5\n"));
    }
}

void TestFfmsIndexNoTool::requestVanishes()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.mp4"));
    QVERIFY(writeFile(source, "x"));
    VyrmASFfmSIndex index;
    index.setIndexFileDir(dir.path());
    QSignalSpy finished(&index, &VyrmASFfmSIndex::processFinished);
    // The request leaves no trace in the queued, running or failed lists.
    QCOMPARE(index.start(source), 1);
    QVERIFY(index.queuedFiles().isEmpty());
    QVERIFY(index.runningFiles().isEmpty());
    QCOMPARE(index.indexFileState(source), 5);
    QVERIFY(index.failedFiles().isEmpty());
    // Runs the event loop for 50 ms, so a processFinished emitted late would be counted too.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
}

VYRM_TEST_MAIN(QCoreApplication, TestFfmsIndexNoTool)
#include "tst_ffmsindex_notool.moc"
