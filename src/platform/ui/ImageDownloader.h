#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The one picture downloader of the app: http and https addresses only, one
// QNetworkAccessManager with a disk cache in the caches folder ("pictures"), one download per
// address however many views ask for it, and the latest decoded pictures in memory. A download
// is bounded like every exchange: the picture size limit on the decoded bytes, and the total time
// limit.
class ImageDownloader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &image)>;

    static ImageDownloader &instance();

    // Calls `done` on the main thread with the picture, or a null image when the address is not
    // http(s), the download fails or the data is no picture. Nothing is called once `context`
    // is gone. A picture in memory is answered at once.
    void load(const QUrl &url, QObject *context, Done done);
    QImage cached(const QUrl &url) const;
    int downloadsInFlight() const { return int(m_waiting.size()); }
    // Tests: forget the memory cache and start over with the current caches folder.
    void reset();

private:
    ImageDownloader();
    ~ImageDownloader() override;
    void finished(QNetworkReply *reply, const QUrl &url, const QByteArray &body);
    QNetworkAccessManager *manager();

    struct Waiter {
        QPointer<QObject> context;
        bool hasContext;
        Done done;
    };
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QHash<QUrl, std::vector<Waiter>> m_waiting;
    QHash<QUrl, QImage> m_memory;
    QList<QUrl> m_memoryOrder;
};
