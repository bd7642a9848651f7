#pragma once
// PNG files of every colour type and bit depth, written byte by byte (header only): image tools
// save plain-colour pictures with one bit a pixel and photos with 16 bits, which Qt's own writer
// never makes. Each holds large squares in two colours, and the kinds with alpha a ramp from
// clear at the left to opaque at the right, so that a picture decoded smaller shows the same
// squares, only smaller.

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QList>
#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace PngFormats {

enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };

struct Format
{
    const char *name;
    ColourType type;
    int depth;
    bool transparentColours = false; // a tRNS chunk: palette entries or one grey value are clear
};

// The kinds named when pictures from image tools drew as noise or stripes, and their neighbours.
inline const QList<Format> &all()
{
    static const QList<Format> formats{
        {"1-bit palette", Palette, 1},
        {"2-bit palette", Palette, 2},
        {"4-bit palette", Palette, 4},
        {"8-bit palette", Palette, 8},
        {"8-bit palette, clear entries", Palette, 8, true},
        {"2-bit palette, clear entries", Palette, 2, true},
        {"1-bit grey", Grey, 1},
        {"4-bit grey", Grey, 4},
        {"8-bit grey", Grey, 8},
        {"8-bit grey, one clear value", Grey, 8, true},
        {"16-bit grey", Grey, 16},
        {"8-bit grey with alpha", GreyAlpha, 8},
        {"16-bit grey with alpha", GreyAlpha, 16},
        {"8-bit colour", Rgb, 8},
        {"16-bit colour", Rgb, 16},
        {"8-bit colour with alpha", RgbAlpha, 8},
        {"16-bit colour with alpha", RgbAlpha, 16},
    };
    return formats;
}

namespace detail {

inline quint32 crc(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type) + data;
    out += typed;
    QByteArray sum(4, '\0');
    qToBigEndian(crc(typed), sum.data());
    return out + sum;
}

inline int channels(ColourType type)
{
    switch (type) {
    case Grey:
    case Palette: return 1;
    case GreyAlpha: return 2;
    case Rgb: return 3;
    case RgbAlpha: return 4;
    }
    return 1;
}

}

// A picture of `size` in `format`.
inline QByteArray encode(const Format &format, QSize size)
{
    const int w = size.width(), h = size.height();
    const int top = (1 << format.depth) - 1;
    const int n = detail::channels(format.type);
    QByteArray raw;
    for (int y = 0; y < h; ++y) {
        raw.append('\0'); // no filter
        quint32 bits = 0;
        int held = 0;
        const auto put = [&](int value) {
            if (format.depth == 16) {
                raw.append(char(value >> 8));
                raw.append(char(value & 0xff));
            } else if (format.depth == 8) {
                raw.append(char(value));
            } else {
                bits = (bits << format.depth) | quint32(value);
                held += format.depth;
                if (held == 8) {
                    raw.append(char(bits));
                    bits = 0;
                    held = 0;
                }
            }
        };
        for (int x = 0; x < w; ++x) {
            // Squares of a sixth of each side, in turns.
            const bool light = ((x * 6 / w) + (y * 6 / h)) % 2;
            for (int c = 0; c < n; ++c) {
                const bool alpha = (format.type == GreyAlpha || format.type == RgbAlpha) && c == n - 1;
                if (alpha)
                    put(x * top / qMax(1, w - 1));
                else if (format.type == Palette)
                    put(light ? top : 0);
                else
                    put(light ? top : top / 3 + c * top / 7);
            }
        }
        if (held > 0)
            raw.append(char(bits << (8 - held)));
    }
    QByteArray header(13, '\0');
    qToBigEndian(quint32(w), header.data());
    qToBigEndian(quint32(h), header.data() + 4);
    header[8] = char(format.depth);
    header[9] = char(format.type);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += detail::chunk("IHDR", header);
    if (format.type == Palette) {
        // Entry 0 a deep blue, the last a warm orange, the ones between greys.
        QByteArray palette;
        for (int i = 0; i <= top; ++i) {
            const int g = i * 255 / top;
            palette += i == 0 ? QByteArray("\x1e\x50\xc8", 3) : i == top ? QByteArray("\xf0\xa0\x28", 3)
                                                                            : QByteArray(3, char(g));
        }
        png += detail::chunk("PLTE", palette);
        if (format.transparentColours) {
            QByteArray alphas;
            for (int i = 0; i <= top; ++i)
                alphas.append(char(i == 0 ? 0x40 : 0xff));
            png += detail::chunk("tRNS", alphas);
        }
    } else if (format.transparentColours && format.type == Grey) {
        QByteArray clear(2, '\0');
        qToBigEndian(quint16(top), clear.data());
        png += detail::chunk("tRNS", clear);
    }
    png += detail::chunk("IDAT", qCompress(raw, 9).mid(4)); // qCompress puts the length first
    png += detail::chunk("IEND", QByteArray());
    return png;
}

// The picture decoded whole, then scaled to `size` in 32-bit pixels: what any decoding at `size`
// should look like.
inline QImage wholeThenScaled(const QByteArray &bytes, QSize size)
{
    const QImage whole = QImage::fromData(bytes);
    return whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How far apart two pictures of the same size are: the mean and the largest difference of one
// premultiplied channel of one pixel (0 to 255); -1 when their sizes differ.
struct Difference
{
    double mean = -1;
    int largest = -1;
};

inline Difference difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return {};
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 sum = 0;
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            for (const int d : {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                                qBlue(p[col]) - qBlue(q[col]), qAlpha(p[col]) - qAlpha(q[col])}) {
                sum += std::abs(d);
                largest = std::max(largest, std::abs(d));
            }
    }
    return {double(sum) / (4.0 * x.width() * x.height()), largest};
}

// The same squares, whatever the way of decoding: only the edges between them may differ a little.
inline bool sameSquares(const Difference &d) { return d.mean >= 0 && d.mean <= 2.0 && d.largest <= 64; }

}
