#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QTemporaryFile;

// An article's video, fetched on the network pool into a private file as it arrives, so that the
// video process reads it from the disk while the rest is still coming, and nothing ever waits on
// the server itself. The exchange keeps every limit of the network layer: it gives up when no
// byte has moved for the idle limit, past the video size limit and after the video time limit; a
// redirect follows the usual rules. Only a 2xx reply counts; its bytes are the file.
//
// The app reads no byte of a video beyond its first box: a file that does not start as an MP4 or
// QuickTime file does (a file type box) is refused as soon as that shows, and its fetch ends
// there. Everything else about the file is the video process's to find out.
//
// Shared between the network pool's thread that writes and the screen that watches the progress.
class VideoDownload
{
public:
    enum class State { Waiting, Receiving, Complete, Failed, Cancelled, Refused };
    struct Progress
    {
        State state = State::Waiting;
        qint64 received = 0;
        qint64 length = -1; // what the reply declares; -1 while unknown (then known once complete)
        bool playable = false; // the file starts as a video the app plays does
        // The length the file will have, known: declared by the reply, or reached at its end.
        bool sizeKnown() const { return length >= 0; }
    };

    // What the first bytes of a file say of it.
    enum class Start { Unknown, Mp4, Other };
    // `first` holds the file's first bytes (all of it when `complete`).
    static Start startOf(const QByteArray &first, bool complete);

    // Starts fetching on the network pool into a private file in `folder`. `changed` is called
    // (on the network pool's thread) when the progress moves: once, and again only after the
    // listener has read `progress()`, so that it hears of every move (the last bytes before the
    // server pauses, the end) without a call for every piece.
    static std::shared_ptr<VideoDownload> start(const QUrl &url, const QString &folder,
                                                std::function<void()> changed = {});
    ~VideoDownload();

    Progress progress() const;
    QUrl url() const { return m_url; }

    // The private file, opened again for reading only (close-on-exec), for the video process to
    // read as far as it has come; -1 when there is no file.
    int openForReading() const;

    // Ends the fetch within a moment. From any thread.
    void cancel();

    VideoDownload(const VideoDownload &) = delete;
    VideoDownload &operator=(const VideoDownload &) = delete;

private:
    VideoDownload(const QUrl &url, std::function<void()> changed);
    bool open(const QString &folder);
    void run();
    bool begin(long status, qint64 length);
    bool append(const char *data, qint64 size);
    void end(State state);
    void tell();
    // Reads the first box as it comes: whether the file is refused.
    bool refusedByItsStart(const char *data, qint64 size, bool complete);

    const QUrl m_url;
    const std::function<void()> m_changed;
    std::unique_ptr<QTemporaryFile> m_file;
    int m_fd = -1;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);

    mutable std::mutex m_mutex;
    Progress m_progress;
    QByteArray m_first; // the writing thread's alone: the first bytes, until the start is known
    bool m_startKnown = false;
    mutable std::atomic<bool> m_untold{false}; // a move was told and the listener has not looked yet
};
