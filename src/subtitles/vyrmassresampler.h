// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrmavsscript_export.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class VyrmASSResamplerPrivate;

// Rewrites an ASS/SSA script for another play resolution so that, burned
// into the output video, it looks as the original looks on the source video:
// positions, clips, drawings, margins, font sizes, borders, shadows, blur and
// spacing follow the new size, and text follows a picture stretched to
// another aspect. Unlike VyrmASSGenerator's restyle, which only rescales the
// styles' font sizes by the width ratio, it touches every line that carries a
// size or a position; every other line is copied unchanged.
class VYRMAVSSCRIPT_EXPORT VyrmASSResampler
{
public:
    // What the output does with a source picture of another aspect ratio.
    enum AspectMode
    {
        // The picture is stretched to the output frame.
        Stretch,
        // The picture keeps its aspect, centred between bars (pictureArea).
        AddBorders
    };

    // Why the last resample returned false. Each value is the number of the
    // log entry (unit vyrmassresampler) that the failure writes.
    enum Error
    {
        NoError = 0,
        // The target size is empty (a width or height below 1).
        EmptyTarget = 1,
        // The source does not exist, or the output is the source under
        // another spelling; nothing was written.
        Refused = 2,
        // The source is no regular file or cannot be read, or the copy
        // could not be opened.
        OpenFailed = 3,
        // The copy could not be written completely; the last copy stays.
        WriteFailed = 4
    };

    VyrmASSResampler();
    ~VyrmASSResampler();

    VyrmASSResampler(const VyrmASSResampler &) = delete;
    VyrmASSResampler &operator=(const VyrmASSResampler &) = delete;

    // Writes the resampled copy of the ASS/SSA script source to output for
    // an output video of target's size. Any encoding the restyler reads; the
    // copy is UTF-8 (with a byte-order mark when the source had one) and
    // every line keeps its own line end. False, with a log entry (unit
    // vyrmassresampler), when the target is empty, the output is the source
    // under another spelling, either file cannot be opened, or the copy could
    // not be written completely; error() says which.
    bool resample(const QString &source, const QString &output, QSize target);

    // The cause of the last resample's false, NoError after a success or
    // before the first call; every call sets it.
    Error error() const;
    // A sentence for error(), empty for NoError.
    QString errorString() const;

    // The storage size of the video the script was made for, when it is not
    // the script's PlayRes (an anamorphic DVD script: PlayRes 640x480 on a
    // 720x480 video shown at 16:9). Invalid (the default): the script's
    // LayoutRes if it has one, otherwise its PlayRes.
    QSize sourceVideoSize() const;
    void setSourceVideoSize(QSize size);

    // Default Stretch. Aspect ratios within 1 % count as equal.
    AspectMode aspectMode() const;
    void setAspectMode(AspectMode mode);

    // On (the default): the copy states LayoutResX/LayoutResY (the source
    // video's size, grown with any borders; a script's own are kept), so the
    // renderer scales blur, unscaled borders, 3D rotation and the picture's
    // stretch itself. Off: those are folded into the values instead, which
    // cannot match rotated text on a stretched picture.
    bool layoutResMode() const;
    void setLayoutResMode(bool on);

    // Where a source picture of sourceVideo's size lies in a target frame in
    // AddBorders mode: scaled to fit, rounded to whole pixels, centred (the
    // extra pixel of an odd difference right or below). The whole frame when
    // the aspect ratios are within 1 % or either size is empty.
    static QRect pictureArea(QSize sourceVideo, QSize target);

private:
    // The settings and the last error, out of the interface so that either
    // can grow without changing the class's size.
    std::unique_ptr<VyrmASSResamplerPrivate> d;
};
