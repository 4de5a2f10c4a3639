// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrwatermarkrenderer.h"

#include "vyreffectitemdata.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Frames larger than any video the host writes are refused rather than
// allocated.
constexpr int kMaxSide = 16384;
constexpr int kMaxTextLength = 4096;

// A fraction read from the element; missing or not finite gives fallback,
// and far-off values are held near the frame.
double fraction(const VyrEffectItemData &element, const char *key, double fallback)
{
    const QVariant value = element.data(QLatin1String(key));
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return fallback;
    return std::clamp(d, -4.0, 4.0);
}

// The element's picture, read only from a regular file: a FIFO or a device
// under its name would block the script's writing or never end.
QImage readPicture(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QImage();
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QImage();
    }
    QImageReader reader(&file);
    return reader.read();
}

void drawImage(QPainter &painter, const VyrEffectItemData &element, QSize frame)
{
    const QImage image = readPicture(element.data(QStringLiteral("image")).toString());
    if (image.isNull())
        return;
    const double fw = fraction(element, "width", 0);
    const double fh = fraction(element, "height", 0);
    QSizeF size = image.size();
    if (fw > 0 && fh > 0)
        size = QSizeF(fw * frame.width(), fh * frame.height());
    else if (fw > 0)
        size = QSizeF(fw * frame.width(), fw * frame.width() * image.height() / image.width());
    else if (fh > 0)
        size = QSizeF(fh * frame.height() * image.width() / image.height(), fh * frame.height());
    const QRectF target(QPointF(fraction(element, "x", 0) * frame.width(),
                                fraction(element, "y", 0) * frame.height()),
                        size);
    if (target.isEmpty())
        return;
    painter.drawImage(target, image);
}

void drawText(QPainter &painter, const VyrEffectItemData &element, QSize frame)
{
    const QString text = element.data(QStringLiteral("text")).toString().left(kMaxTextLength);
    const int pixelSize = int(fraction(element, "height", 0.05) * frame.height());
    if (text.isEmpty() || pixelSize <= 0)
        return;
    QFont font = painter.font();
    const QString family = element.data(QStringLiteral("font")).toString();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    const QColor colour = element.data(QStringLiteral("color")).value<QColor>();
    painter.setPen(colour.isValid() ? colour : QColor(Qt::white));
    const QRectF box(QPointF(fraction(element, "x", 0) * frame.width(),
                             fraction(element, "y", 0) * frame.height()),
                     QSizeF(frame.width() * 4.0, frame.height() * 4.0));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}
} // namespace

QPixmap VyrWatermarkRenderer::render(const VyrEffectItemData *group, int width, int height,
                                     bool checkedOnly, bool smooth)
{
    if (!group || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return QPixmap();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QPixmap();
    picture.fill(Qt::transparent);

    const QSize frame(width, height);
    // A picture for every selected element, also one that draws nothing (an
    // unreadable image, an empty text): the element is there, only not yet
    // visible, and the generator's watermark lines follow the elements.
    bool selected = false;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        painter.setRenderHint(QPainter::TextAntialiasing, smooth);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        for (int i = 0; i < group->childCount(); ++i) {
            const VyrEffectItemData *element = group->child(i);
            if (!element || (checkedOnly && element->checkState != Qt::Checked))
                continue;
            selected = true;
            painter.setOpacity(std::clamp(fraction(*element, "opacity", 1), 0.0, 1.0));
            const QString kind = element->data(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("image"))
                drawImage(painter, *element, frame);
            else if (kind == QLatin1String("text"))
                drawText(painter, *element, frame);
        }
    }
    return selected ? QPixmap::fromImage(picture) : QPixmap();
}
