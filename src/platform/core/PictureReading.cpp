#include "platform/core/PictureReading.h"

#include <QImageIOHandler>
#include <QImageReader>

namespace PictureReading {
namespace {

bool tooLarge(QSize size) { return qint64(size.width()) * size.height() > MaxPixels; }

// What `sizeFor` answers, kept within the picture's own size.
QSize wantedSize(QSize source, const std::function<QSize(QSize)> &sizeFor)
{
    const QSize wanted = sizeFor ? sizeFor(source) : QSize();
    if (!wanted.isValid() || wanted.isEmpty() || wanted.width() > source.width() || wanted.height() > source.height())
        return source;
    return wanted;
}

QImage shrunk(const QImage &image, QSize size)
{
    if (image.isNull() || image.size() == size)
        return image;
    // Qt's smooth scaling is right for 32-bit pixels: it too gets 16-bit alpha wrong.
    const QImage::Format plain = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.convertToFormat(plain).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}

bool scaledReadServes(QImageReader &reader)
{
    switch (reader.imageFormat()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return false;
    default:
        return true;
    }
}

Picture read(QImageReader &reader, const std::function<QSize(QSize source)> &sizeFor)
{
    // The size the picture declares, before any of it is decoded.
    const QSize declared = reader.size();
    if (declared.isValid() && tooLarge(declared))
        return {};
    if (!declared.isValid()) {
        // A format that tells its size only once decoded.
        const QImage whole = reader.read();
        if (whole.isNull() || tooLarge(whole.size()))
            return {};
        return {shrunk(whole, wantedSize(whole.size(), sizeFor)), whole.size()};
    }
    const QSize wanted = wantedSize(declared, sizeFor);
    if (wanted == declared || scaledReadServes(reader)) {
        if (wanted != declared)
            reader.setScaledSize(wanted);
        const QImage image = reader.read();
        return {image, image.isNull() ? QSize() : declared};
    }
    // Turned upright, the picture lies across: so does the size it is wanted at.
    QSize upright = wanted;
    if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        upright.transpose();
    const QImage whole = reader.read();
    if (whole.isNull())
        return {};
    return {shrunk(whole, upright), declared};
}

}
