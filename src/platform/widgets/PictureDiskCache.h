#pragma once

#include <QNetworkDiskCache>

// The picture downloader's disk cache. Emptying the caches folder (清空缓存) removes the cache's
// folders under it, downloads still under way included: each new entry lays them out again
// first, so the cache keeps working.
class PictureDiskCache : public QNetworkDiskCache
{
    Q_OBJECT
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
};
