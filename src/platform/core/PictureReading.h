#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QImageReader;

// Decoding a picture for the size it is used at, never past the pixel limit. Asked to, image
// readers shrink a picture while they decode it, which keeps a large one from taking its whole
// size in memory; Qt's PNG reader gets that wrong for some formats (one bit a pixel, a palette
// with transparent colours, 16 bits with alpha: noise or stripes), so those are decoded whole and
// scaled after.
namespace PictureReading {

// Pictures declared larger than this are not decoded at all.
constexpr qint64 MaxPixels = 50'000'000;

struct Picture
{
    QImage image;
    QSize source; // the picture's own size, as stored (before any turn its metadata asks for)
};

// The picture the reader points at, decoded at the size `sizeFor` answers for its own size: never
// larger than that, an invalid answer keeping the picture's own size. The reader's own settings
// (such as turning the picture upright) apply. A null image when the picture cannot be read or
// has more than MaxPixels pixels.
Picture read(QImageReader &reader, const std::function<QSize(QSize source)> &sizeFor);

// Whether the reader gives the picture it points at right when asked to shrink it while decoding.
bool scaledReadServes(QImageReader &reader);

}
