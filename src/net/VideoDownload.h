#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Mp4Gate;
class QTemporaryFile;

// An article's video, fetched on the network pool into a private file as it arrives, so that a
// player reads it from the disk while the rest is still coming, and no player ever waits on the
// server itself. The exchange keeps every limit of the network layer: it gives up when no byte
// has moved for the idle limit, past the video size limit and after the video time limit; a
// redirect follows the usual rules. Only a 2xx reply counts; its bytes are read back as the file
// that is the whole reply.
//
// What a reader gets is only what the `Mp4Gate` has read and let through, as it lets the player
// see it: a file that is not a video the app plays is refused as soon as that shows, and its
// fetch ends there.
//
// Shared between the network pool's thread that writes, the player's thread that reads (and may
// wait for bytes that are yet to come) and the screen that watches the progress.
class VideoDownload
{
public:
    enum class State { Waiting, Receiving, Complete, Failed, Cancelled, Refused };
    struct Progress
    {
        State state = State::Waiting;
        qint64 received = 0;
        qint64 length = -1; // what the reply declares; -1 while unknown (then known once complete)
        bool playable = false; // the gate has read the index and lets the player open the file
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

    // Up to `max` bytes from `pos`, once the gate has let any through there: blocks while they
    // are still to come (never call it on the main thread). 0 at the end of a complete file, -1
    // when the bytes will not come (the fetch failed, was cancelled or refused).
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
    // Lets the gate read what came, on the writing thread: whether it refused the file or has just
    // decided that the player may open it.
    enum class Vetted { Same, Decided, Refused };
    Vetted vet(qint64 received, qint64 length, bool complete);
    static bool readFile(int fd, qint64 pos, char *into, qint64 size);

    const QUrl m_url;
    const std::function<void()> m_changed;
    std::unique_ptr<QTemporaryFile> m_file;
    int m_fd = -1;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);

    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    Progress m_progress;
    std::unique_ptr<Mp4Gate> m_gate; // the writing thread's alone
    qint64 m_released = 0;           // what the gate lets a reader have
    std::shared_ptr<const std::vector<qint64>> m_skips; // the boxes readers see as free space
    int m_waiters = 0;
    qint64 m_toldAtMs = -1;
};
