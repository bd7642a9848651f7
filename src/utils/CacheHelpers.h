#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Folders and files in the caches folder, kept for older screens. Every name is one plain file
// or folder name: a name with "/" or ".." is refused, so nothing lands outside the caches folder.
namespace CacheHelpers {

QString pathInCacheDirectory(const QString &name);
// True when a folder stands there or was created (with intermediate folders).
bool createDirInCache(const QString &name);
// The picture as JPEG at full quality, atomically, under `imageName` in "ImageCache".
bool saveImage(const QImage &image, const QString &imageName);
// The bytes of that file in "ImageCache"; nothing when the folder or the file is missing.
std::optional<QByteArray> loadImageDataWithName(const QString &imageName);
bool deleteImageCache();
bool deleteResponseCache();
// Removes the named folder of the caches folder when a folder stands there.
bool deleteCacheWithPath(const QString &name);
// Never stored: always false / nothing.
bool saveResponseData(const QByteArray &data, const QString &path);
std::optional<QByteArray> loadResponseWithPath(const QString &path);

}
