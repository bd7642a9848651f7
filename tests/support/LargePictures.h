#pragma once
// Pictures far larger than any screen, made by the test (header only): small on the wire, large
// once decoded, as a server may send them.

#include "server/StandInServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QtEndian>

namespace LargePictures {

inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A colour picture (no alpha, so four bytes a pixel once decoded) of 16 × 16 squares in turns of
// `first` and `second`, each square with a dark frame: scaled down it still shows edges.
inline QImage squares(QSize size, QColor first = QColor(30, 120, 200), QColor second = QColor(240, 180, 40))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int cols = 16, rows = 16;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QRect cell(c * size.width() / cols, r * size.height() / rows, size.width() / cols + 1,
                             size.height() / rows + 1);
            p.fillRect(cell, Qt::black);
            p.fillRect(cell.adjusted(cell.width() / 10, cell.height() / 10, -cell.width() / 10, -cell.height() / 10),
                       (r + c) % 2 ? first : second);
        }
    return image;
}

// A small JPEG whose header declares `declared`: a decoder that believes the header makes a
// picture that large (the data missing for most of it decodes as grey), from a few hundred bytes.
inline QByteArray jpegDeclaring(QSize declared)
{
    QByteArray bytes = encoded(squares(QSize(64, 64)), "JPEG");
    // The frame header: FF C0, its length, the sample precision, then height and width.
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return {};
    qToBigEndian(quint16(declared.height()), bytes.data() + frame + 5);
    qToBigEndian(quint16(declared.width()), bytes.data() + frame + 7);
    return bytes;
}

// A picture as the group's picture host sends it: caches may keep it for a day.
inline StandInReply pictureReply(const QByteArray &bytes, const QByteArray &type = "image/png")
{
    StandInReply reply = StandInReply::raw(bytes, type);
    reply.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "public, max-age=86400"));
    return reply;
}

}
