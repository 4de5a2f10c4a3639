// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the tests; not installed.

// The main of every test program, apart from the rest of testsupport.h
// (which includes it) so that tst_hostinterface, which sees only the
// installed headers, can end with it too.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

// A test main that gives the process a temporary directory of its own
// before the application object (AppClass) exists, so the diagnostic log
// lands there and nowhere else, with the user's runtime and cache folders
// inside it (vyrmavs's default log: runtime/vyrmavs/vyrmavs.1.log); beforeApp
// runs just before it. The folder is removed at the end.
#define VYRM_TEST_MAIN_WITH(AppClass, TestClass, beforeApp)                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        std::string dir = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");                \
        dir += "/vyrm-test-XXXXXX";                                                                \
        if (!mkdtemp(dir.data()))                                                                  \
            return 3;                                                                              \
        setenv("TMPDIR", dir.c_str(), 1);                                                          \
        /* The user's runtime and cache folders are the test's too: Qt warns    */                 \
        /* about a missing or foreign runtime folder (as root, or in a package  */                 \
        /* build) and makes one in the shared /tmp; vyrmavs logs into it.       */                 \
        const std::string runtime = dir + "/runtime";                                              \
        const std::string cache = dir + "/cache";                                                  \
        if (mkdir(runtime.c_str(), 0700) != 0 || mkdir(cache.c_str(), 0700) != 0)                  \
            return 3;                                                                              \
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);                                             \
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);                                                \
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

#define VYRM_TEST_MAIN(AppClass, TestClass) VYRM_TEST_MAIN_WITH(AppClass, TestClass, (void)0)
