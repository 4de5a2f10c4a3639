// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The effect pass: crop, rotation and flip, filters, watermark, subtitles,
// added audio.
#include "vyrmavsscriptgenerator_p.h"

#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmasscolor_p.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmownfile.h"
#include "vyrmpropertyvalue.h"
#include "vyrmscripttext.h"
#include "vyrpref.h"

#include <QColor>
#include <QImageWriter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

using Arg = VyrmScriptText::Arg;

namespace {
const QString kCrop = QStringLiteral("Crop");
const QString kSourceVal = QStringLiteral("source_val");

// Takes the int through the same text rounding that the crop values use, so a size computed here
// and one read as text from the model round alike.
QString roundedTo4(int value)
{
    return roundTo4Multi(QString::number(value));
}

// AABBGGRR through the one colour writer, AA being the transparency given;
// a value that is no colour is black.
QString assColour(const QVariant &value, int transparency)
{
    // The variant may hold a colour or something Qt can turn into one; anything else gives an
    // invalid QColor, which the test below replaces.
    QColor colour = value.value<QColor>();
    if (!colour.isValid())
        colour = Qt::black;
    // QColor counts opacity where ASS counts transparency, so the value is turned round:
    // transparency 127 becomes alpha 128. The clamp keeps setAlpha within its 0 to 255 range
    // whatever the host stored.
    colour.setAlpha(255 - std::clamp(transparency, 0, 255));
    return assColorText(colour);
}

// The movie filter's default reader takes "%" in a name as a frame-number
// pattern and refuses names of about 1,024 bytes; such a picture is read as
// one PNG instead. Other names keep the plain entry.
QString pictureFormat(const QString &picture)
{
    // The limit is on the UTF-8 bytes, not on characters: 400 Chinese characters are already 1,200
    // bytes. Stopping at 1000 leaves some room below the reader's own limit.
    const bool plain = !picture.contains(QLatin1Char('%')) && picture.toUtf8().size() < 1000;
    return plain ? QString() : QStringLiteral(":f=png_pipe");
}

// A file name or font name as one quoted value of a filter in the graph.
QString filterValue(const QString &text)
{
    // Two layers of quoting, undone by FFmpeg from the outside in: the graph parser strips its
    // layer first, then the filter's option parser strips the inner one. Swapping the two calls
    // would break names that hold quotes, colons or commas.
    return VyrmScriptText::filterGraphText(VyrmScriptText::filterOptionValue(text));
}

// FFmpeg reads the text before a name's first ':' as a protocol when it is
// made of letters, digits, '+', '-' and '.' ("concat:a.srt", "ep1:b.srt"), and
// a name beginning "subfile," likewise. "./" keeps such a relative name the
// file it names; every other name is written as it is.
QString filterFileName(const QString &name)
{
    // An absolute path has '/' before any ':', so it cannot be read as a protocol, and an empty
    // name must stay empty rather than become "./".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name;
    int i = 0;
    // Stops at the first character that cannot belong to a protocol name. "ep1:b.srt" stops at its
    // ':' and gets the prefix; "a b:c.srt" stops at the blank and is left alone. The test below
    // 0x80 is needed because isLetterOrNumber also accepts letters outside ASCII.
    while (i < name.size() && name.at(i).unicode() < 0x80 &&
           (name.at(i).isLetterOrNumber() || name.at(i) == QLatin1Char('+') ||
            name.at(i) == QLatin1Char('-') || name.at(i) == QLatin1Char('.')))
        ++i;
    const bool protocol =
        (i < name.size() && name.at(i) == QLatin1Char(':')) ||
        (name.startsWith(QLatin1String("subfile,")) && name.contains(QLatin1Char(':')));
    return protocol ? QLatin1String("./") + name : name;
}

// An int from a wider result, held to the int range: huge values from the
// host are nonsense, but must not overflow.
int heldToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// A crop corner held so that a rectangle's width and height stay in range.
int cropCoordinate(double value)
{
    // With both corners within 2^29 of zero, right - left + 1 is at most 2^30 + 1, which an int
    // holds.
    constexpr double kLimit = 1 << 29;
    return VyrmScriptText::truncated(std::clamp(value, -kLimit, kLimit));
}

// Nothing drawn: every pixel fully transparent.
bool isTransparent(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    // A 32-bit layout lets each scan line be read as quint32 pixels with the alpha where qAlpha
    // expects it. A picture already in that format is used without a conversion.
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Returns at the first pixel with any opacity, so the full scan is paid for only when the
    // picture is empty or nearly so.
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return false;
    }
    return true;
}

// Writes the picture as PNG. A picture with nothing drawn is written as the
// same size with one transparent palette entry: a PNG of a fully transparent
// 16384 x 16384 picture in 32 bits takes seconds to compress, this one not.
bool writePicture(const QPixmap &picture, QFile &file)
{
    QImage image = picture.toImage();
    if (isTransparent(image)) {
        // One bit per pixel: 16384 x 16384 takes 32 MiB instead of 1 GiB. Both palette entries are
        // transparent, and the fill is needed because a new QImage holds uninitialised data.
        QImage blank(image.size(), QImage::Format_Mono);
        blank.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)});
        blank.fill(0);
        image = blank;
    }
    QImageWriter writer(&file, "png");
    // QFile buffers what the writer hands it, so a full disk may show only at the flush. Its
    // result counts, so that the caller does not keep a cut-off picture.
    return writer.write(image) && file.flush();
}
} // namespace

// Writes the effects of one model onto a script variable: "clip" for a media item, "final" for the
// whole timeline when item is null. Rotation, flip, crop and the WaterMark call are written as
// script lines straight away, while the FFmpeg filters are collected and go out last in a single
// ffilter call. The script therefore applies the filters to the turned and cropped picture,
// whatever the order in which their text is built here.
void VyrmAVSScriptGeneratorPrivate::processMediaEffectItems(MediaInfo *item, VyrEffectModel *model,
                                                            int prefixNumber)
{
    if (!model)
        return;
    const bool itemMode = item != nullptr;
    const QString variable = itemMode ? QStringLiteral("clip") : QStringLiteral("final");
    const int width = itemMode
                          ? VyrmPropertyValue::toInt(item->properties.value(QStringLiteral("rw")))
                          : settings.width;
    const int height = itemMode
                           ? VyrmPropertyValue::toInt(item->properties.value(QStringLiteral("rh")))
                           : settings.height;
    const int number = itemMode ? prefixNumber : 0;

    const bool cropChecked = isChecked(model->getDataItem(kCrop, -1));
    // The watermark is laid over the picture as the crop leaves it, so that
    // it stands where the user put it on that picture.
    QSize pictureSize(width, height);
    // Rotation and flip come first because the crop rectangle is applied to the picture as turned.
    // Both are tied to the checked crop item: without it neither is written.
    if (cropChecked) {
        writeRotationAndFlip(item, model, variable, width, height);
        pictureSize = writeCropLine(item, model, variable, width, height);
    }

    // The list order is the drawing order: special effects and colour, then the watermark, then
    // the subtitles on top of it.
    QStringList filters = processEffectAndBCS(variable, model);

    const VyrEffectItemData *watermark = model->getDataItem(QStringLiteral("Watermark"), -1);
    const bool watermarkActive = isChecked(watermark) && watermark->childCount() != 0;
    if (watermarkActive) {
        // Drawn for the size the crop left, which is why writeCropLine has to run before this. An
        // empty name means there is no picture or it could not be saved, and then no entry is
        // added.
        const QString file = saveWatermark(model, pictureSize.width(), pictureSize.height(), true);
        if (!file.isEmpty())
            filters << QLatin1String("movie=") + filterValue(filterFileName(file)) +
                           pictureFormat(file) + QLatin1String(",[in]overlay");
    }

    filters += subtitleEntries(model, height);

    // Without a checked crop the model is asked for a further picture, for the uncropped size.
    // This line reaches the script before the ffilter line, so the graph works on a picture that
    // already carries it.
    if (!cropChecked && watermarkActive) {
        const QString picture = saveWatermark(model, width, height, false);
        if (!picture.isEmpty())
            writeLine(VyrmScriptText::line("%1 = %1.WaterMark(\"%2\")\n",
                                           {Arg::raw(variable), Arg::literal(picture)}));
    }

    // With no entries there is no ffilter call at all. Item number 3 passes the prefix "ffms3";
    // the whole timeline and an item numbered 0 pass an empty one.
    if (!filters.isEmpty()) {
        const QString prefix =
            number != 0 ? QLatin1String("ffms") + QString::number(number) : QString();
        writeLine(VyrmScriptText::line(
            "%1 = %1.ffilter(\"%2\", \"%3\")\n",
            {Arg::raw(variable), Arg::literal(joinFilters(filters)), Arg::literal(prefix)}));
    }

    if (itemMode)
        writeAddedAudio(*item, model);
}

// Writes the turn first and the flips after it, so the flips act along the axes of the turned
// picture. The caller's width and height are those from before the turn.
void VyrmAVSScriptGeneratorPrivate::writeRotationAndFlip(const MediaInfo *item,
                                                         VyrEffectModel *model,
                                                         const QString &variable, int width,
                                                         int height)
{
    // A quarter turn swaps the sides, and this line brings the picture back to the expected frame:
    // 640x480 turned is 480x640, which is then fitted into 640x480 with bars. A half turn keeps
    // the sides and needs none.
    const QString letterbox = VyrmScriptText::line(
        "%1 = %1.ResizeLetterBox(%2, %3)\n",
        {Arg::raw(variable), Arg::raw(roundedTo4(width)), Arg::raw(roundedTo4(height))});

    int rotation = 0;
    bool flipX = false;
    bool flipY = false;
    if (item) {
        const auto &p = item->properties;
        // "rotationangel" (sic) is the key the host's items carry.
        rotation = VyrmPropertyValue::toInt(p.value(QStringLiteral("rotationangel")));
        flipX = VyrmPropertyValue::toBool(p.value(QStringLiteral("fliphorizontal")));
        // The host's key ends in a blank.
        flipY = VyrmPropertyValue::toBool(p.value(QStringLiteral("flipvertical ")));
    } else {
        // The timeline has no item properties, so the Crop entry of the model supplies the values.
        // The flips are stored there as angles, 180 meaning flipped, and not as booleans.
        rotation =
            VyrmPropertyValue::toInt(model->data(QStringLiteral("crop_rotation_now"), kCrop, -1));
        flipX = VyrmPropertyValue::toInt(
                    model->data(QStringLiteral("crop_rotation_nowx"), kCrop, -1)) == 180;
        flipY = VyrmPropertyValue::toInt(
                    model->data(QStringLiteral("crop_rotation_nowy"), kCrop, -1)) == 180;
    }

    // Angles count anticlockwise, so 270 is a single turn to the right and 90 one to the left.
    // Other values, 0 and 360 included, write no turn.
    if (rotation == 270) {
        writeLine(VyrmScriptText::line("%1 = %1.TurnRight()\n", {Arg::raw(variable)}));
        writeLine(letterbox);
    } else if (rotation == 180) {
        writeLine(VyrmScriptText::line("%1 = %1.Turn180()\n", {Arg::raw(variable)}));
    } else if (rotation == 90) {
        writeLine(VyrmScriptText::line("%1 = %1.TurnLeft()\n", {Arg::raw(variable)}));
        writeLine(letterbox);
    }
    if (flipX) {
        writeLine(VyrmScriptText::line("%1 = %1.FlipHorizontal()\n", {Arg::raw(variable)}));
        writeLine(letterbox);
    }
    if (flipY) {
        writeLine(VyrmScriptText::line("%1 = %1.FlipVertical()\n", {Arg::raw(variable)}));
        writeLine(letterbox);
    }
}

// Writes the Crop line and returns the size of the picture it leaves, which the watermark is then
// drawn for. The model must have a Crop item, as it is used without a null check; the caller calls
// this only when that item is checked.
QSize VyrmAVSScriptGeneratorPrivate::writeCropLine(const MediaInfo *item, VyrEffectModel *model,
                                                   const QString &variable, int width, int height)
{
    const VyrEffectItemData *crop = model->getDataItem(kCrop, -1);
    QString left = crop->data(QStringLiteral("crop_left")).toString();
    QString top = crop->data(QStringLiteral("crop_top")).toString();
    QString cropWidth = crop->data(QStringLiteral("crop_width")).toString();
    QString cropHeight = crop->data(QStringLiteral("crop_height")).toString();
    // The stored text may be this keyword instead of a number; it stands for the full width or
    // height of the source.
    if (cropWidth == kSourceVal)
        cropWidth = QString::number(width);
    if (cropHeight == kSourceVal)
        cropHeight = QString::number(height);

    // With this preference set, the stored rectangle is first mapped to the current rotation, with
    // 360 as the reference, and then mirrored for each flipped axis. The results replace all four
    // values read above.
    if (VyrmPropertyValue::toBool(VyrPref::value(QStringLiteral("effect_compare"), QVariant()))) {
        const QSize size(width, height);
        const int rotation =
            VyrmPropertyValue::toInt(model->data(QStringLiteral("crop_rotation_now"), kCrop, -1));
        const QRect r = changeRotateCropArea(model, rotation, 360, size);
        left = QString::number(r.left());
        top = QString::number(r.top());
        cropWidth = QString::number(r.width());
        cropHeight = QString::number(r.height());
        if (VyrmPropertyValue::toInt(
                model->data(QStringLiteral("crop_rotation_nowx"), kCrop, -1)) == 180)
            left = QString::number(changeRotateXCropArea(r, size));
        if (VyrmPropertyValue::toInt(
                model->data(QStringLiteral("crop_rotation_nowy"), kCrop, -1)) == 180)
            top = QString::number(changeRotateYCropArea(r, size));
    }

    // The model decides whether its rectangle crops anything at this size. If not, no line is
    // written and the picture keeps its full size.
    if (!model->isCroped(width, height))
        return QSize(width, height);

    QString leftArg = roundTo4Multi(left);
    QString widthArg = roundTo4Multi(cropWidth);
    // The crop is stored in source pixels, but the clip has been stretched to the display ratio.
    // For 720x576 at 16:9 the clip is 1024 wide, so a left edge of 72 becomes 72 * 1.778 / 720 *
    // 576 = 102, before the rounding to 4. Vertical values need no such step.
    if (item && item->properties.contains(QStringLiteral("dr"))) {
        // Horizontal values follow the display ratio that the clip already has.
        const double dr = item->properties.value(QStringLiteral("dr")).toDouble();
        leftArg = roundedTo4(
            VyrmScriptText::truncated(VyrmPropertyValue::toInt(left) * dr / width * height));
        widthArg = roundedTo4(
            VyrmScriptText::truncated(VyrmPropertyValue::toInt(cropWidth) * dr / width * height));
    }
    writeLine(
        VyrmScriptText::line("%1 = %1.Crop(%2, %3, %4, %5)\n",
                             {Arg::raw(variable), Arg::raw(leftArg), Arg::raw(roundTo4Multi(top)),
                              Arg::raw(widthArg), Arg::raw(roundTo4Multi(cropHeight))}));
    // The cropped timeline is fitted back into the output frame, so its size stays that of the
    // settings. An item keeps its cropped size here.
    if (!item) {
        writeLine(VyrmScriptText::line("%1 = %1.ResizeLetterBox(OutputWidth, OutputHeight)\n",
                                       {Arg::raw(variable)}));
        return QSize(width, height);
    }
    // The size comes from the rounded texts actually written, so that the watermark matches the
    // script. A text that is no number, or a zero or negative size, cannot be drawn for, and the
    // uncropped size is used instead.
    bool widthOk = false;
    bool heightOk = false;
    const QSize cropped(widthArg.toInt(&widthOk), roundTo4Multi(cropHeight).toInt(&heightOk));
    return widthOk && heightOk && cropped.width() > 0 && cropped.height() > 0
               ? cropped
               : QSize(width, height);
}

// Maps the model's crop rectangle from the reference orientation to the given rotation, both in
// degrees, within a frame of the given size. A quarter turn leaves the picture scaled by height /
// width and centred between side bars, so those cases scale the rectangle and shift it by the bar.
// Without a model the result is a null rectangle.
QRect VyrmAVSScriptGeneratorPrivate::changeRotateCropArea(VyrEffectModel *model, int rotation,
                                                          int reference, QSize size)
{
    if (!model)
        return QRect();
    const int w = size.width();
    const int h = size.height();
    const int L = VyrmPropertyValue::toInt(model->data(QStringLiteral("crop_left"), kCrop, -1));
    const int T = VyrmPropertyValue::toInt(model->data(QStringLiteral("crop_top"), kCrop, -1));
    int W = VyrmPropertyValue::toInt(model->data(QStringLiteral("crop_width"), kCrop, -1));
    int H = VyrmPropertyValue::toInt(model->data(QStringLiteral("crop_height"), kCrop, -1));
    // A stored zero means the crop was not set in that direction, so the full side is taken.
    if (W == 0)
        W = w;
    if (H == 0)
        H = h;

    // Widened before subtracting, since both angles are plain ints from the caller. Differences of
    // a full turn or none leave the rectangle as it is.
    const qint64 d = qint64(rotation) - reference;
    // Corners in doubles held near the int range: a host's values near
    // 2^31 must not overflow, here or in the rectangle's width.
    const auto rect = [](double left, double top, double width, double height) {
        // Built from two corners because QRect's right and bottom are inclusive: left 100 and
        // width 200 give right 299.
        return QRect(QPoint(cropCoordinate(left), cropCoordinate(top)),
                     QPoint(cropCoordinate(left + width - 1), cropCoordinate(top + height - 1)));
    };
    if (d == -360 || d == 0 || d == 360)
        return rect(L, T, W, H);

    const double ratio = double(h) / w;
    // Width of one side bar. At 640x480 the ratio is 0.75, the turned picture is 360 wide, and the
    // bar is (640 - 360) / 2 = 140.
    const double off = std::trunc((double(w) - VyrmScriptText::truncated(ratio * h)) / 2);

    if (rotation == 90 || rotation == 270) {
        double x = 0;
        double y = 0;
        // At 640x480, rotation 90 against reference 360 gives d = -270. The rectangle 100,40 of
        // 200x120 becomes x = 140 + 40 * 0.75 = 170 and y = 480 - 300 * 0.75 = 255, with size
        // 90x150: the old height becomes the width. The other branch is the turn in the opposite
        // direction.
        if (d == 90 || d == -270) {
            x = off + T * ratio;
            y = h - (double(W) + L) * ratio;
        } else {
            x = off + (double(h) - T - H) * ratio;
            y = L * ratio;
        }
        return rect(std::max(0, VyrmScriptText::truncated(x)),
                    std::max(0, VyrmScriptText::truncated(y)), VyrmScriptText::truncated(H * ratio),
                    VyrmScriptText::truncated(W * ratio));
    }
    if (rotation == 180 || rotation == 360) {
        // A half turn mirrors both axes and keeps the size: 100,40 of 200x120 in 640x480 moves to
        // 340,320.
        if (d == 180 || d == -180)
            return rect(std::max(0.0, double(w) - L - W), std::max(0.0, double(h) - T - H), W, H);
        // From a quarter turn back to an upright or upside-down frame: the bar is taken off and
        // the ratio divided out. The rectangle 170,255 of 90x150 with d = 90 gives x = 255 / 0.75
        // = 340, y = 480 - (30 + 90) / 0.75 = 320 and size 200x120, which agrees with the half
        // turn above.
        const int W2 = VyrmScriptText::truncated(H / ratio);
        const int H2 = VyrmScriptText::truncated(W / ratio);
        double x = 0;
        double y = 0;
        if (d == 90) {
            x = T / ratio;
            y = h - ((L - off) + W) / ratio;
        } else {
            x = w - (double(H) + T) / ratio;
            y = (L - off) / ratio;
        }
        return rect(std::max(0, VyrmScriptText::truncated(x)),
                    std::max(0, VyrmScriptText::truncated(y)), W2, H2);
    }
    // Reached for angles without a mapping, such as 45. An upright frame against a quarter-turn
    // reference has to be given as 360; 0 ends here too.
    return QRect();
}

// Left edge of the rectangle after a horizontal flip: in a frame 640 wide, left 100 and width 200
// give 640 - 100 - 200 = 340. An empty width counts as the full frame, so a null rectangle gives
// 0.
int VyrmAVSScriptGeneratorPrivate::changeRotateXCropArea(QRect r, QSize s)
{
    // The width counted wide: a host's rectangle may span the int range.
    const qint64 width = qint64(r.right()) - r.left() + 1;
    return heldToInt(qint64(s.width()) - r.left() - (width == 0 ? s.width() : width));
}

// The same mirroring for the top edge after a vertical flip, with an empty height counted as the
// full frame.
int VyrmAVSScriptGeneratorPrivate::changeRotateYCropArea(QRect r, QSize s)
{
    const qint64 height = qint64(r.bottom()) - r.top() + 1;
    return heldToInt(qint64(s.height()) - r.top() - (height == 0 ? s.height() : height));
}

// Builds at most two filter entries: one number holding all checked effects, and one eq filter
// with the colour settings that differ from neutral. A null model gives an empty list.
QStringList VyrmAVSScriptGeneratorPrivate::processEffectAndBCS(QString, VyrEffectModel *model)
{
    QStringList entries;
    if (!model)
        return entries;

    // Added, not or-ed: the same id twice carries into the next bit.
    quint32 mask = 0;
    for (const VyrEffectItemData *effect : checkedItems(model, QStringLiteral("Effect"))) {
        // Id 1 sets bit 0 and id 32 sets bit 31; the & 31 wraps id 33 round to bit 0 and keeps the
        // shift defined for any id. Id 3 given twice adds 4 + 4 = 8, which is the bit of id 4.
        const int id = VyrmPropertyValue::toInt(effect->data(QStringLiteral("id")));
        mask += quint32(1) << ((unsigned(id) - 1u) & 31u);
    }
    // Written as a signed number, so id 32 alone appears as -2147483648.
    if (mask != 0)
        entries << QLatin1String("specialeffect=") + QString::number(qint32(mask));

    const VyrEffectItemData *colour = model->getDataItem(QStringLiteral("Color"), -1);
    if (isChecked(colour)) {
        // Zero is neutral and leaves its option out. Brightness 25 gives 0.5 and contrast 25 gives
        // 1.5, while contrast -25 gives -1.5. Saturation is steeper upwards than downwards: 50
        // gives 3 and -50 gives 0.
        const int b = VyrmPropertyValue::toInt(colour->data(QStringLiteral("bcs_brightness")));
        const int c = VyrmPropertyValue::toInt(colour->data(QStringLiteral("bcs_contrast")));
        const int s = VyrmPropertyValue::toInt(colour->data(QStringLiteral("bcs_saturation")));
        QStringList eq;
        if (b != 0)
            eq << QLatin1String("brightness=") + VyrmScriptText::general(b / 50.0);
        if (c > 0)
            eq << QLatin1String("contrast=") + VyrmScriptText::general(c / 50.0 + 1);
        // The host's rule: a negative setting gives a factor below zero,
        // which stored projects' scripts already carry.
        else if (c < 0)
            eq << QLatin1String("contrast=") + VyrmScriptText::general((c - 100.0) / 50.0 + 1);
        if (s > 0)
            eq << QLatin1String("saturation=") + VyrmScriptText::general(s / 25.0 + 1);
        else if (s < 0)
            eq << QLatin1String("saturation=") + VyrmScriptText::general(s / 50.0 + 1);
        if (!eq.isEmpty())
            entries << QLatin1String("eq=") + eq.join(QLatin1Char(':'));
    }
    return entries;
}

// Saves the model's watermark under a new name in the generator's temporary folder and returns the
// path. A model without a picture is no failure and just returns an empty string. A failed save
// also returns one, but sets pictureLost, so the script is still written to its end and
// closeScript then reports it as failed. The folder depends on cacheDir, which startScript must
// have set.
QString VyrmAVSScriptGeneratorPrivate::saveWatermark(VyrEffectModel *model, int width, int height,
                                                     bool second)
{
    const QPixmap picture = model->getWatermark(width, height, true, second);
    if (picture.isNull())
        return QString();
    const QString dir = getAVSScriptGeneratorTempPath(cacheDir, true);
    const QString file = makeUniqueFileName(dir, QStringLiteral(".png"));
    // A new file in a folder of our own: the folder may lie in the shared
    // temporary folder, where a link or a FIFO could stand in its place.
    QFile out;
    // The folder is checked before anything is created in it. The removal below runs only after
    // openNew has succeeded, so a failed open does not delete a file that someone else put under
    // that name.
    bool saved = VyrmOwnFile::isOwnFolder(dir) && VyrmOwnFile::openNew(out, file);
    if (saved) {
        saved = writePicture(picture, out);
        out.close();
        if (!saved)
            QFile::remove(file);
    }
    if (!saved) {
        logFailure(second ? VyrmFailure::WatermarkNotSaved : VyrmFailure::SecondWatermarkNotSaved);
        pictureLost = true;
        return QString();
    }
    return file;
}

// Gives one subtitles entry for each checked subtitle that comes from a file and is not fully
// transparent. The height turns positions measured from the top into the bottom margin that ASS
// styles use.
QStringList VyrmAVSScriptGeneratorPrivate::subtitleEntries(VyrEffectModel *model, int height)
{
    QStringList entries;
    for (const VyrEffectItemData *sub : checkedItems(model, QStringLiteral("Subtitle"))) {
        const int transparency =
            VyrmPropertyValue::toInt(sub->data(QStringLiteral("sub_transparency")));
        if (transparency > 99 ||
            !VyrmPropertyValue::toBool(sub->data(QStringLiteral("sub_fromfile"))))
            continue;

        // A position of 400 in a height of 480 gives a margin of 80. A factor strictly between 0
        // and 1 takes precedence: 0.75 gives 0.25 * 480 = 120. Other factors, 0 for a missing one
        // included, leave the position in force.
        int vmargin = heldToInt(
            qint64(height) - VyrmPropertyValue::toInt(sub->data(QStringLiteral("sub_vposition"))));
        const double factor = sub->data(QStringLiteral("sub_vposfactor")).toDouble();
        if (factor > 0 && factor < 1)
            vmargin = VyrmScriptText::truncated((1 - factor) * height);

        QString entry =
            QLatin1String("subtitles=") +
            filterValue(filterFileName(sub->data(QStringLiteral("sub_url")).toString()));
        // Without a custom style the file's own styles apply, and the margin worked out above is
        // not passed on.
        if (VyrmPropertyValue::toBool(sub->data(QStringLiteral("sub_use_custom_style")))) {
            // Percent to the 0 to 255 scale: 50 gives 127. The same value goes into the text and
            // outline colours.
            const int alpha = heldToInt(qint64(transparency) * 255 / 100);
            const QString style = sub->data(QStringLiteral("sub_fontstyle")).toString();
            QString flags;
            // Substring tests, so "Bold Italic" sets both flags; -1 is how ASS writes true. Each
            // flag brings its own leading comma, so an empty string leaves the override well
            // formed.
            if (style.contains(QLatin1String("Italic")))
                flags += QLatin1String(",Italic=-1");
            if (style.contains(QLatin1String("Bold")))
                flags += QLatin1String(",Bold=-1");
            // The override is split at commas before libass reads it, and an
            // ASS font name never holds one.
            QString font = sub->data(QStringLiteral("sub_fontname")).toString();
            font.remove(QLatin1Char(','));
            // The font gets only the inner quoting here, because the whole override goes through
            // filterGraphText below. That outer step also keeps the commas between the style
            // fields from being read as the end of the filter.
            const QString override = VyrmScriptText::line(
                "FontName=%1,FontSize=%2,PrimaryColour=&H%3,OutlineColour=&H%4,Outline=%5,"
                "Spacing=%6,VMargin=%7%8",
                {Arg::raw(VyrmScriptText::filterOptionValue(font)),
                 VyrmPropertyValue::toInt(sub->data(QStringLiteral("sub_fontsize"))),
                 Arg::raw(assColour(sub->data(QStringLiteral("sub_fontcolor")), alpha)),
                 Arg::raw(assColour(sub->data(QStringLiteral("sub_framecolor")), alpha)),
                 VyrmPropertyValue::toInt(sub->data(QStringLiteral("sub_framesize"))),
                 VyrmPropertyValue::toInt(sub->data(QStringLiteral("sub_linemargin"))), vmargin,
                 Arg::raw(flags)});
            entry += QLatin1String(":force_style=") + VyrmScriptText::filterGraphText(override);
        }
        entries << entry;
    }
    return entries;
}

// Joins the entries into one filter graph. A movie entry is a source and cannot follow a comma, so
// the chain before it is closed under the label [in], which the entry's overlay then takes as its
// base picture. For example eq, movie and subtitles become
// "eq=...[in];movie=...,[in]overlay,subtitles=...". As the first entry, movie adds no label, and
// [in] is then the graph's own input.
QString VyrmAVSScriptGeneratorPrivate::joinFilters(const QStringList &filters)
{
    QString graph;
    for (const QString &entry : filters) {
        if (graph.isEmpty())
            graph = entry;
        else if (entry.startsWith(QLatin1String("movie=")))
            graph += QLatin1String("[in];") + entry;
        else
            graph += QLatin1Char(',') + entry;
    }
    return graph;
}

// Replaces an item's sound with the first added track that firstAudioTrack finds; with no such
// track the clip keeps its own. The track is written into the script first, because the last line
// reads it from the variable audio.
void VyrmAVSScriptGeneratorPrivate::writeAddedAudio(const MediaInfo &item, VyrEffectModel *model)
{
    const VyrEffectItemData *track = firstAudioTrack(model, AudioTracks::NotDubbed);
    if (!track)
        return;
    if (VyrmPropertyValue::toBool(track->data(QStringLiteral("audio_isfile")))) {
        writeAudioTrack(*track);
    } else {
        // Another track of the item's own file, indexed with the item.
        writeAudioTrack(item.properties.value(QStringLiteral("url")).toString(),
                        VyrmPropertyValue::toInt(track->data(QStringLiteral("trackid"))), true,
                        makeCacheFile(item), track->data(QStringLiteral("delay")).toDouble(),
                        VyrmPropertyValue::toBool(track->data(QStringLiteral("play_loop"))));
    }
    // The picture sets the length: Trim cuts the result to the clip's frames, so a longer added
    // track does not run past them.
    writeLine(VyrmScriptText::line("%1 = AudioDubEx(%1, audio).Trim(0, %1.FrameCount)\n",
                                   {Arg::raw(QStringLiteral("clip"))}));
}
