#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// One photo of the library.
struct PhotoAsset
{
    QString path;
};

// The photo library and the album of the desktop: one folder of pictures, the PICTURES_DIR
// setting (QIYU_PICTURES_DIR) or else the user's pictures folder. Pictures saved to the album
// land in the same folder, so they can be picked later as on a phone.
namespace PhotoLibrary {
QString folder();
// The photos directly in the folder, newest first; videos, animations and other files are left
// out.
QList<PhotoAsset> photos();
// The whole picture with its orientation applied; a null image when it cannot be read.
QImage fullResolutionImage(const PhotoAsset &asset);
// The picture with its orientation applied, decoded at the size `sizeFor` answers for its own
// (stored) size, as PictureReading::read does: a null image when it cannot be read or is over
// the pixel limit.
QImage scaledImage(const PhotoAsset &asset, const std::function<QSize(QSize source)> &sizeFor);
// Stores the picture as JPEG under a new name (never over another picture); the path, or an
// empty text when it could not be written.
QString saveToAlbum(const QImage &image);
// Stores a picture's file as it came, named for the format its content shows, without decoding
// it (however large): JPEG, PNG, GIF, BMP, WebP and TIFF files. Another kind of picture is
// decoded (within the pixel limit) and stored as saveToAlbum() does. The path, or an empty text
// when the bytes are no picture or could not be written.
QString saveOriginalToAlbum(const QByteArray &bytes);
}
