#pragma once

#include "platform/core/PhotoLibrary.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

// Picture helpers every picture answers: plain colour pictures, scaling and photo-library reads.
// Pictures are at scale 1 (one pixel a point).
namespace ImageCommon {
// A 1 x 1 picture of the colour.
QImage imageWithColor(const QColor &color);
// A picture of the frame's size with the frame's rectangle (at its own origin) filled.
QImage imageWithColor(const QColor &color, const QRect &frame);

// Shrinks the picture so that it still covers `target` and keeps its proportions, never
// enlarging it; a picture already of the target's size comes back as it is.
QImage scaledToSize(const QImage &image, QSize target);
// High quality doubles the target first.
QImage scaledToSize(const QImage &image, QSize target, bool highQuality);

// The whole picture of a library photo, turned upright.
QImage fullResolutionImageFromALAsset(const PhotoAsset &asset);
}
