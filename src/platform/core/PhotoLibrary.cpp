/*
 * The folder is resolved afresh on each call: the PICTURES_DIR setting, then the platform's
 * pictures location, then ~/Pictures. Listing, reading and saving all use that one folder. Reads
 * turn the picture by its stored orientation through autoTransform, and scaledImage leaves the
 * pixel limit and the scaling to PictureReading::read. Both saves end in writeToAlbum, which makes
 * the folder and hands the bytes to UniqueFile::write along with a maker of candidate names.
 */
#include "platform/core/PhotoLibrary.h"

#include "platform/core/AppConfig.h"
#include "platform/core/PictureReading.h"
#include "platform/core/UniqueFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QStandardPaths>

#include <atomic>

namespace PhotoLibrary {

QString folder()
{
    const QString configured = AppConfig::instance().value(QStringLiteral("PICTURES_DIR"));
    if (!configured.isEmpty())
        return configured;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() + QStringLiteral("/Pictures") : pictures;
}

QList<PhotoAsset> photos()
{
    static const QStringList photoSuffixes = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                              QStringLiteral("*.bmp"), QStringLiteral("*.webp"), QStringLiteral("*.tif"),
                                              QStringLiteral("*.tiff"), QStringLiteral("*.heic")};
    QList<PhotoAsset> list;
    const QDir dir(folder());
    // QDir::Time sorts by modification time, newest first. Readable drops files the process cannot
    // open.
    const auto entries = dir.entryInfoList(photoSuffixes, QDir::Files | QDir::Readable, QDir::Time);
    for (const QFileInfo &info : entries) {
        QImageReader reader(info.absoluteFilePath());
        // A file named like a photo that holds something else, or several frames, is no photo.
        if (!reader.canRead() || reader.imageCount() > 1)
            continue;
        list << PhotoAsset{info.absoluteFilePath()};
    }
    return list;
}

QImage fullResolutionImage(const PhotoAsset &asset)
{
    QImageReader reader(asset.path);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage scaledImage(const PhotoAsset &asset, const std::function<QSize(QSize source)> &sizeFor)
{
    QImageReader reader(asset.path);
    reader.setAutoTransform(true);
    return PictureReading::read(reader, sizeFor).image;
}

namespace {

// A new name in the album for a picture of `suffix`, never another picture's.
QString writeToAlbum(const QByteArray &bytes, const QString &suffix)
{
    const QString dir = folder();
    QDir().mkpath(dir);
    // One counter for the whole process that only grows, bumped on each call of the name maker, so
    // two saves in the same second still differ: IMG_<stamp>_1.jpg, then IMG_<stamp>_2.jpg.
    static std::atomic<int> counter{0};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return UniqueFile::write(dir, [&stamp, &suffix] {
        return QStringLiteral("IMG_%1_%2.%3").arg(stamp).arg(++counter).arg(suffix);
    }, bytes);
}

}

QString saveToAlbum(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 is the encoder's highest setting. A failed encode returns empty text before the
    // folder is touched.
    if (!image.save(&buffer, "JPEG", 100))
        return {};
    return writeToAlbum(jpeg, QStringLiteral("jpg"));
}

QString saveOriginalToAlbum(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only the header is read: enough to know a picture and its kind.
    reader.setDecideFormatFromContent(true);
    // The format comes from the bytes themselves, since a buffer has no file name. It is empty for
    // bytes that no image plugin recognizes.
    const QByteArray format = reader.format().toLower();
    if (bytes.isEmpty() || format.isEmpty() || !reader.canRead())
        return {};
    static const QList<QByteArray> photoFormats{"jpeg", "png", "gif", "bmp", "webp", "tiff"};
    // QImageReader calls JPEG "jpeg", so that format gets the usual jpg suffix. The other formats
    // listed use their format name as the suffix.
    if (photoFormats.contains(format))
        return writeToAlbum(bytes, format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format));
    // Another kind of picture (a drawing, an icon) goes into the album as a photo.
    return saveToAlbum(PictureReading::read(reader, {}).image);
}

}
