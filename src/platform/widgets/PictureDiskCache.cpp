/*
 * Before each new entry, sets the cache directory again when it has vanished, so its folders are
 * made anew.
 */
#include "platform/widgets/PictureDiskCache.h"

#include <QFileInfo>

QIODevice *PictureDiskCache::prepare(const QNetworkCacheMetaData &metaData)
{
    if (!QFileInfo(cacheDirectory()).isDir())
        setCacheDirectory(cacheDirectory());
    return QNetworkDiskCache::prepare(metaData);
}
