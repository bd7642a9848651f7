/*
 * Loads pictures by address through one process-wide downloader. It keeps a memory cache of the 64
 * most recently decoded images and a 100 MiB disk cache in the caches folder. load answers from
 * memory when it can. Otherwise it queues the callback under the address, and only the first
 * waiter starts a request, so simultaneous loads of one address share a download. finished decodes
 * the body, updates the memory cache and calls each waiter that gave no context or whose context
 * still exists. reset drops all of this, and manager() rebuilds the network side on the next use.
 */
#include "platform/ui/ImageDownloader.h"

#include "net/HttpTransport.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Scheduler.h"
#include "platform/core/WebAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>

namespace {
constexpr int MemoryPictures = 64;
constexpr qint64 DiskCacheBytes = 100LL * 1024 * 1024;
}

ImageDownloader &ImageDownloader::instance()
{
    static ImageDownloader *d = new ImageDownloader;
    return *d;
}

ImageDownloader::ImageDownloader() = default;
ImageDownloader::~ImageDownloader() = default;

QNetworkAccessManager *ImageDownloader::manager()
{
    // The manager and its disk cache are created lazily.
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        auto *cache = new QNetworkDiskCache(m_manager.get());
        cache->setCacheDirectory(DataFolders::cachesFile(QStringLiteral("pictures")));
        cache->setMaximumCacheSize(DiskCacheBytes);
        m_manager->setCache(cache);
        // Redirects are followed except those to a less secure scheme, such as https to http.
        m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return m_manager.get();
}

void ImageDownloader::reset()
{
    m_waiting.clear();
    m_memory.clear();
    m_memoryOrder.clear();
    m_manager.reset();
}

QImage ImageDownloader::cached(const QUrl &url) const { return m_memory.value(url); }

void ImageDownloader::load(const QUrl &url, QObject *context, Done done)
{
    // Without a callback nothing is done, not even a download.
    if (!done)
        return;
    // An address that is not openable is answered at once with a null image.
    if (!WebAddress::isOpenable(url)) {
        done(QImage());
        return;
    }
    if (auto it = m_memory.constFind(url); it != m_memory.constEnd()) {
        done(*it);
        return;
    }
    auto &waiters = m_waiting[url];
    // hasContext tells a waiter whose context was destroyed (skipped) from one that never had a
    // context (always called).
    waiters.push_back(Waiter{context, context != nullptr, std::move(done)});
    // Later waiters for the same address only wait for the first download.
    if (waiters.size() > 1)
        return;
    QNetworkRequest request(url);
    // PreferCache uses a disk cache entry when there is one, even if it is stale.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // The transfer is aborted after 30 s with no data.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = manager()->get(request);
    // The body is taken as it arrives (decoded), so a picture past the limit stops there, however
    // small it was on the wire.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = HttpTransport::replyLimitBytes(HttpRequest::Kind::Picture);
    const auto take = [reply, body, tooLarge, limit] {
        if (*tooLarge)
            return;
        const QByteArray chunk = reply->readAll();
        // With a limit L, a body of L - 100 and a chunk of 200, the download is marked too large,
        // the body is emptied, the reply is aborted and later chunks are ignored.
        if (body->size() + chunk.size() > limit) {
            *tooLarge = true;
            body->clear();
            reply->abort();
            return;
        }
        body->append(chunk);
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    // The time limit counts from the start, not from the last byte: a trickling server cannot
    // hold the download open.
    QPointer<QNetworkReply> guard(reply);
    Scheduler::current().schedule(HttpTransport::totalTimeoutMs(), reply, [guard] {
        if (guard && guard->isRunning())
            guard->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, body, tooLarge, take] {
        // On success, bytes not yet read are taken. After an abort the reply has an error, so
        // nothing more is taken.
        if (reply->error() == QNetworkReply::NoError)
            take();
        finished(reply, url, *tooLarge ? QByteArray() : *body);
    });
}

void ImageDownloader::finished(QNetworkReply *reply, const QUrl &url, const QByteArray &body)
{
    reply->deleteLater();
    QImage image;
    // An empty body or a failed decode gives a null image. Waiters still receive it, but it is
    // never cached.
    if (reply->error() == QNetworkReply::NoError && !body.isEmpty())
        image.loadFromData(body);
    if (!image.isNull()) {
        m_memory.insert(url, image);
        // The address moves to the end of the order list. When there are more than 64, the oldest
        // are evicted, so the 65th distinct picture evicts the first.
        m_memoryOrder.removeAll(url);
        m_memoryOrder.append(url);
        while (m_memoryOrder.size() > MemoryPictures)
            m_memory.remove(m_memoryOrder.takeFirst());
    }
    // The waiters are taken out before the callbacks run, so a callback that loads the same
    // address starts a new request.
    const std::vector<Waiter> waiters = m_waiting.take(url);
    for (const Waiter &w : waiters)
        if (!w.hasContext || w.context)
            w.done(image);
}
