/*
 * Downloads pictures through one network manager with a disk cache, joins requests for the same
 * address, decodes off the main thread one job at a time, and keeps decoded pictures in a memory
 * cache bounded by byte cost. In load, the address and the memory cache are checked, a waiter is
 * queued under the address, and only the first waiter starts fetch. The fetch collects the body
 * within a byte limit and a time limit; downloaded then queues a decode sized for the current
 * waiters, and decoded stores the result and answers or re-queues each waiter. A generation
 * counter, raised by reset, makes callbacks from earlier work return without effect.
 */
#include "platform/widgets/ImageDownloader.h"

#include "net/HttpTransport.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PictureReading.h"
#include "platform/core/Scheduler.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/PictureDiskCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 DiskCacheBytes = 100LL * 1024 * 1024;

// The 1e-6 keeps a product such as 300.0000000001 at 300 instead of 301. The qMax keeps a side
// from reaching 0.
QSize scaledSize(QSize source, qreal scale)
{
    // Rounded up, so that a picture meant to cover its box does not fall a pixel short.
    const auto side = [scale](int length) { return qMax(1, int(std::ceil(length * scale - 1e-6))); };
    return QSize(side(source.width()), side(source.height()));
}
}

qreal ImageDownloader::Target::scaleFor(QSize source) const
{
    if (isWhole() || source.isEmpty())
        return 1;
    const qreal across = qreal(box.width()) / source.width();
    const qreal down = qreal(box.height()) / source.height();
    return qMin<qreal>(1, cover ? qMax(across, down) : qMin(across, down));
}

// A whole-size decode serves every target, but only a whole-size decode serves a whole-size
// target. A fitting decode cannot serve a covering one of equal box.
bool ImageDownloader::Target::serves(const Target &other) const
{
    if (isWhole())
        return true;
    if (other.isWhole())
        return false;
    // Covering a box takes at least as much as fitting into it.
    return box.width() >= other.box.width() && box.height() >= other.box.height() && (cover || !other.cover);
}

ImageDownloader &ImageDownloader::instance()
{
    static ImageDownloader *d = new ImageDownloader;
    return *d;
}

ImageDownloader::ImageDownloader() = default;
ImageDownloader::~ImageDownloader() = default;

// Built on first use, and rebuilt after reset() so that the disk cache points at the current
// caches folder. NoLessSafeRedirectPolicy refuses a redirect from https to http.
QNetworkAccessManager *ImageDownloader::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        auto *cache = new PictureDiskCache(m_manager.get());
        cache->setCacheDirectory(DataFolders::cachesFile(QStringLiteral("pictures")));
        cache->setMaximumCacheSize(DiskCacheBytes);
        m_manager->setCache(cache);
        m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return m_manager.get();
}

void ImageDownloader::reset()
{
    // A decode still under way answers an older generation, which is dropped.
    ++m_generation;
    // m_decoding and m_bytesInFlight are cleared here because callbacks from the older generation
    // return before they would reset them.
    m_waiting.clear();
    m_memory.clear();
    m_decodeQueue.clear();
    m_decoding = false;
    m_bytesInFlight = 0;
    m_manager.reset();
}

QImage ImageDownloader::cached(const QUrl &url, Target target) const
{
    const Decoded *entry = m_memory.object(url);
    // Served only when the stored scale is at least what the target needs. Example: 400x200 stored
    // at 0.5 serves covering 100x100 (needs 0.5) but not covering 200x200 (needs 1).
    if (!entry || entry->scale < target.scaleFor(entry->source) - 1e-6)
        return {};
    return entry->image;
}

void ImageDownloader::load(const QUrl &url, Target target, QObject *context, Done done)
{
    if (!done)
        return;
    // An unopenable address is answered synchronously, before anything is queued.
    if (!WebAddress::isOpenable(url)) {
        done(QImage());
        return;
    }
    if (const QImage ready = cached(url, target); !ready.isNull()) {
        done(ready);
        return;
    }
    auto &waiters = m_waiting[url];
    waiters.push_back(Waiter{context, context != nullptr, target, std::move(done)});
    // Later callers for the same address join the first one's download instead of starting their
    // own.
    if (waiters.size() > 1)
        return;
    fetch(url, [this, url, generation = m_generation](const QByteArray &body) {
        if (generation == m_generation)
            downloaded(url, body);
    });
}

// Bytes are neither joined per address nor kept in memory: each call starts its own fetch.
void ImageDownloader::loadBytes(const QUrl &url, QObject *context, BytesDone done)
{
    if (!done)
        return;
    if (!WebAddress::isOpenable(url)) {
        done(QByteArray());
        return;
    }
    // hasContext tells "no context given" (always answer) apart from "context destroyed" (no
    // answer).
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    ++m_bytesInFlight;
    fetch(url, [this, hasContext, guard, done = std::move(done), generation = m_generation](const QByteArray &body) {
        if (generation != m_generation)
            return;
        --m_bytesInFlight;
        if (!hasContext || guard)
            done(body);
    });
}

void ImageDownloader::fetch(const QUrl &url, std::function<void(const QByteArray &body)> finished)
{
    QNetworkRequest request(url);
    // PreferCache lets a cached copy answer even when it is stale.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = manager()->get(request);
    // The body is taken as it arrives (decoded), so a picture past the limit stops there, however
    // small it was on the wire.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = HttpTransport::replyLimitBytes(HttpRequest::Kind::Picture);
    // Once the limit is crossed, the body is emptied, the reply aborted and later reads ignored.
    const auto take = [reply, body, tooLarge, limit] {
        if (*tooLarge)
            return;
        const QByteArray chunk = reply->readAll();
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
    connect(reply, &QNetworkReply::finished, this, [reply, body, tooLarge, take, finished = std::move(finished)] {
        reply->deleteLater();
        const bool ok = reply->error() == QNetworkReply::NoError;
        // Bytes not yet taken by readyRead are read here, but only for a successful reply.
        if (ok)
            take();
        finished(ok && !*tooLarge ? *body : QByteArray());
    });
}

void ImageDownloader::downloaded(const QUrl &url, const QByteArray &body)
{
    // An empty body means failure and skips decoding.
    if (body.isEmpty()) {
        decoded(url, Decoded{});
        return;
    }
    // Decoded once for every view waiting now, at the largest size one of them needs.
    std::vector<Target> targets;
    for (const Waiter &w : m_waiting.value(url))
        targets.push_back(w.target);
    m_decodeQueue.push_back([this, url, body, targets, generation = m_generation] {
        Dispatch::global([this, url, body, targets, generation] {
            const Decoded result = decode(body, targets);
            Dispatch::main([this, url, result, generation] {
                if (generation != m_generation)
                    return;
                m_decoding = false;
                decoded(url, result);
                decodeNext();
            });
        });
    });
    decodeNext();
}

// m_decoding stays true until the job's main-thread answer, which calls decodeNext again, so the
// queue drains strictly one job after another.
void ImageDownloader::decodeNext()
{
    if (m_decoding || m_decodeQueue.empty())
        return;
    m_decoding = true;
    const auto job = std::move(m_decodeQueue.front());
    m_decodeQueue.pop_front();
    job();
}

ImageDownloader::Decoded ImageDownloader::decode(const QByteArray &body, const std::vector<Target> &targets)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The largest scale among the targets wins. Example: covering 100x100 (0.5) and fitting
    // 300x300 (0.75) on 400x200 decode at 0.75, which is 300x150. With no targets, the scale is 1.
    const auto scaleFor = [&targets](QSize source) {
        qreal scale = 0;
        for (const Target &t : targets)
            scale = std::max(scale, t.scaleFor(source));
        return targets.empty() ? 1 : scale;
    };
    const PictureReading::Picture read = PictureReading::read(reader, [&scaleFor](QSize source) {
        return scaledSize(source, scaleFor(source));
    });
    if (read.image.isNull())
        return {};
    return {read.image, read.source, scaleFor(read.source)};
}

void ImageDownloader::decoded(const QUrl &url, const Decoded &result)
{
    // Cost is the image's byte size, so the cache evicts older pictures once the budget is passed.
    if (!result.image.isNull())
        m_memory.insert(url, new Decoded(result), result.image.sizeInBytes());
    // The list is removed before any callback runs, so a callback that calls load() for this
    // address starts a fresh list.
    std::vector<Waiter> waiters = m_waiting.take(url);
    std::vector<Waiter> later;
    for (Waiter &w : waiters) {
        if (w.hasContext && !w.context)
            continue;
        // A view that asked for more while the picture was being decoded asks again (the disk
        // cache answers).
        if (!result.image.isNull() && result.scale < w.target.scaleFor(result.source) - 1e-6)
            later.push_back(std::move(w));
        else
            w.done(result.image);
    }
    // cached() refuses these larger targets, so each one becomes a new waiter and a new fetch.
    for (Waiter &w : later)
        load(url, w.target, w.context, std::move(w.done));
}
