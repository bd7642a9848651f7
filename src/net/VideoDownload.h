#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QTemporaryFile;

// An article's video, fetched on the network pool into a private file as it arrives, so that a
// player reads it from the disk while the rest is still coming, and no player ever waits on the
// server itself. The exchange keeps every limit of the network layer: it gives up when no byte
// has moved for the idle limit, past the video size limit and after the video time limit; a
// redirect follows the usual rules. Only a 2xx reply counts; its bytes are read back as the file
// that is the whole reply.
//
// Shared between the network pool's thread that writes, the player's thread that reads (and may
// wait for bytes that are yet to come) and the screen that watches the progress.
class VideoDownload
{
public:
    enum class State { Waiting, Receiving, Complete, Failed, Cancelled };
    struct Progress
    {
        State state = State::Waiting;
        qint64 received = 0;
        qint64 length = -1; // what the reply declares; -1 while unknown (then known once complete)
        // The length the file will have, known: declared by the reply or reached at its end.
        bool sizeKnown() const { return length >= 0; }
    };

    // Starts fetching on the network pool into a private file in `folder`. `changed` is called
    // (on the network pool's thread) when the body starts, at most every 100 ms while it comes,
    // and when the fetch ends.
    static std::shared_ptr<VideoDownload> start(const QUrl &url, const QString &folder,
                                                std::function<void()> changed = {});
    ~VideoDownload();

    Progress progress() const;
    QUrl url() const { return m_url; }

    // Ends the fetch within a moment; readers waiting for bytes return at once. From any thread.
    void cancel();

    // Up to `max` bytes from `pos`, once there are any there: blocks while they are still to
    // come (never call it on the main thread). 0 at the end of a complete file, -1 when the
    // bytes will not come (the fetch failed or was cancelled).
    qint64 read(qint64 pos, char *into, qint64 max);
    // Whether a reader is waiting for bytes that are still to come.
    bool isAwaited() const;

    VideoDownload(const VideoDownload &) = delete;
    VideoDownload &operator=(const VideoDownload &) = delete;

private:
    VideoDownload(const QUrl &url, std::function<void()> changed);
    void run(const QString &folder);
    bool begin(long status, qint64 length);
    bool append(const char *data, qint64 size);
    void end(State state);
    void tell(bool always);

    const QUrl m_url;
    const std::function<void()> m_changed;
    std::unique_ptr<QTemporaryFile> m_file;
    int m_fd = -1;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);

    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    Progress m_progress;
    int m_waiters = 0;
    qint64 m_toldAtMs = -1;
};
