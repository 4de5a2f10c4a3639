// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the fuzz targets; not installed.

// The process of every fuzz target: a temporary directory of its own, which
// the diagnostic log goes to, and one application object for the whole run
// (libFuzzer ends the process; nothing is torn down).

#include <QByteArray>
#include <QTemporaryDir>

template<class App> struct FuzzProcess
{
    explicit FuzzProcess(const char *name)
    {
        static int argc = 1;
        static char *argv[] = {const_cast<char *>(name), nullptr};
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        // Pictures need a platform; without a GUI application it is unused.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new App(argc, argv);
    }
    FuzzProcess(const FuzzProcess &) = delete;
    FuzzProcess &operator=(const FuzzProcess &) = delete;

    QTemporaryDir dir;
    App *app = nullptr;
};
