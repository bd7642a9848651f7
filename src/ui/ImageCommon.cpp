/*
 * Picture helpers: solid-colour images, proportional downscaling, and a photo-library read passed
 * straight to PhotoLibrary.
 */
#include "ui/ImageCommon.h"

#include <QPainter>

#include <cmath>

namespace ImageCommon {

QImage imageWithColor(const QColor &color) { return imageWithColor(color, QRect(0, 0, 1, 1)); }

QImage imageWithColor(const QColor &color, const QRect &frame)
{
    // An empty frame gives a null image.
    if (frame.isEmpty())
        return {};
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(frame, color);
    return image;
}

QImage scaledToSize(const QImage &image, QSize target)
{
    const QSizeF size = image.deviceIndependentSize();
    if (image.isNull() || size == QSizeF(target))
        return image;
    const float w = float(size.width()), h = float(size.height());
    // The larger ratio keeps the target covered, and the cap at 1 stops enlarging; 400 x 300 to
    // 100 x 100 gives f = 1/3 and about 133 x 100.
    const float f = std::min(std::max(float(target.width()) / w, float(target.height()) / h), 1.0f);
    const float sw = w * f, sh = h * f;
    const QSize bitmap(int(std::floor(sw)), int(std::floor(sh)));
    // A result rounding down to zero pixels returns the original instead.
    if (bitmap.isEmpty())
        return image;
    QImage out(bitmap, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn into the rounded-up size so a fractional last row or column is still filled.
    p.drawImage(QRectF(0, 0, std::ceil(sw), std::ceil(sh)), image, QRectF(image.rect()));
    return out;
}

QImage scaledToSize(const QImage &image, QSize target, bool highQuality)
{
    // Doubling means a 50 x 50 target is scaled as 100 x 100.
    return scaledToSize(image, highQuality ? target * 2 : target);
}

QImage fullResolutionImageFromALAsset(const PhotoAsset &asset) { return PhotoLibrary::fullResolutionImage(asset); }

}
