// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>

// Output settings and whole-timeline extras of one script.
struct VideoAudioInfo
{
    int width = 320;
    int height = 240;
    double frameRate = 25.0;
    int channels = 2;
    int samplesPerSec = 48000;
    int bitsPerSample = 16;
    bool audioOnly = false;
    int waterMarkSeconds = 0;
    int extraInt1 = 300;
    int extraInt2 = 30;
    bool scrollWaterMark = false;
    QString extraText1;
    bool extraFlag = false;
    QString extraText2;
    QString markFile1;
    QString markFile2;
    bool halveTransitions = true;
    QString headImage;
    int headSeconds = 0;
    QString tailImage;
    int tailSeconds = 0;
};
