#pragma once

#include "platform/core/PictureReading.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The one picture downloader of the app: http and https addresses only, one
// QNetworkAccessManager with a disk cache in the caches folder ("pictures"), one download per
// address however many views ask for it, and recently decoded pictures in memory within a byte
// budget. A download is bounded like every exchange: the picture size limit on the decoded
// bytes, and the total time limit. Pictures are decoded off the main thread, one at a time, at
// the size they are shown at: a picture from the server may be far larger than any screen.
class ImageDownloader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &image)>;
    using BytesDone = std::function<void(const QByteArray &bytes)>;

    // Pictures declared larger than this are not decoded at all.
    static constexpr qint64 MaxPixels = PictureReading::MaxPixels;
    // What the decoded pictures kept in memory may take together.
    static constexpr qint64 MemoryBudgetBytes = 64LL * 1024 * 1024;

    // The size a picture is decoded at: scaled down (never up), its aspect ratio kept, to fit
    // inside `box` or to cover it (device pixels). An empty box keeps the picture's own size.
    struct Target {
        QSize box;
        bool cover = true;
        static Target whole() { return {}; }
        static Target fitting(QSize box) { return {box, false}; }
        static Target covering(QSize box) { return {box, true}; }
        bool isWhole() const { return box.isEmpty(); }
        // The scale for a picture of `source` pixels: 1 at most.
        qreal scaleFor(QSize source) const;
        // A picture decoded for this target serves `other` too, whatever its own size.
        bool serves(const Target &other) const;
    };

    static ImageDownloader &instance();

    // Calls `done` on the main thread with the picture decoded for `target`, or a null image
    // when the address is not http(s), the download fails, the data is no picture or the picture
    // is declared larger than MaxPixels. Nothing is called once `context` is gone. A picture in
    // memory that serves the target is answered at once.
    void load(const QUrl &url, Target target, QObject *context, Done done);
    QImage cached(const QUrl &url, Target target) const;
    // The picture's bytes as they came (from the disk cache when it holds them), for a reader who
    // keeps the picture itself; empty on failure. Same limits and rules as load().
    void loadBytes(const QUrl &url, QObject *context, BytesDone done);

    int downloadsInFlight() const { return int(m_waiting.size()) + m_bytesInFlight; }
    qint64 memoryBytes() const { return m_memory.totalCost(); }
    // Tests: forget the memory cache and start over with the current caches folder.
    void reset();

private:
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext;
        Target target;
        Done done;
    };
    struct Decoded {
        QImage image;
        QSize source;
        qreal scale = 1;
    };

    ImageDownloader();
    ~ImageDownloader() override;
    QNetworkAccessManager *manager();
    // Gets `url` within the limits; `finished` has the body, empty on any failure.
    void fetch(const QUrl &url, std::function<void(const QByteArray &body)> finished);
    void downloaded(const QUrl &url, const QByteArray &body);
    void decodeNext();
    void decoded(const QUrl &url, const Decoded &result);
    static Decoded decode(const QByteArray &body, const std::vector<Target> &targets);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QHash<QUrl, std::vector<Waiter>> m_waiting;
    QCache<QUrl, Decoded> m_memory{MemoryBudgetBytes};
    // Decoding a large picture may take its whole size for a moment: one at a time.
    std::deque<std::function<void()>> m_decodeQueue;
    bool m_decoding = false;
    int m_bytesInFlight = 0;
    quint64 m_generation = 0;
};
