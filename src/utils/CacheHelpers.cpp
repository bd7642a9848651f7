/*
 * Implements the cache-folder helpers on top of DataFolders::cachesFile. Pictures go to the
 * "ImageCache" subfolder as full-quality JPEG written atomically, and deletion removes a whole
 * subfolder recursively. Each entry point checks its name with isPlainFileName before building a
 * path. Response caching stores and loads nothing.
 */
#include "utils/CacheHelpers.h"

#include "platform/core/DataFolders.h"
#include "utils/FileExistUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CacheHelpers {
namespace {
const QString kImageCache = QStringLiteral("ImageCache");
}

QString pathInCacheDirectory(const QString &name) { return DataFolders::cachesFile(name); }

bool createDirInCache(const QString &name)
{
    if (!FileExistUtil::isPlainFileName(name))
        return false;
    const QString path = pathInCacheDirectory(name);
    // An existing folder short-circuits, so mkpath runs only when no folder stands there.
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

bool saveImage(const QImage &image, const QString &imageName)
{
    // The folder is made before encoding, so the atomic write has a parent directory.
    if (!FileExistUtil::isPlainFileName(imageName) || image.isNull() || !createDirInCache(kImageCache))
        return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 100))
        return false;
    return FileExistUtil::writeFileAtomically(pathInCacheDirectory(kImageCache) + u'/' + imageName, jpeg);
}

std::optional<QByteArray> loadImageDataWithName(const QString &imageName)
{
    if (!FileExistUtil::isPlainFileName(imageName))
        return std::nullopt;
    // A missing folder or file both surface as a failed open, giving nothing.
    QFile file(QStringLiteral("%1/%2").arg(pathInCacheDirectory(kImageCache), imageName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool deleteImageCache() { return deleteCacheWithPath(kImageCache); }

bool deleteResponseCache() { return deleteCacheWithPath(QStringLiteral("ResponseCache")); }

bool deleteCacheWithPath(const QString &name)
{
    if (!FileExistUtil::isPlainFileName(name))
        return false;
    QDir dir(pathInCacheDirectory(name));
    // Returns false when no folder exists, so deleting an absent cache reports failure.
    return dir.exists() && dir.removeRecursively();
}

bool saveResponseData(const QByteArray &, const QString &) { return false; }

std::optional<QByteArray> loadResponseWithPath(const QString &) { return std::nullopt; }

}
