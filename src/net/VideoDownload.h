#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QTemporaryFile;
struct HttpReplyStart;

// An article's video, fetched on the network pool into a private file as it arrives, so that the
// video process reads it from the disk while the rest is still coming, and nothing ever waits on
// the server itself. The exchange keeps every limit of the network layer: it gives up when no
// byte has moved for the idle limit, past the video size limit and after the video time limit
// (for the whole fetch); a redirect follows the usual rules. Only a 2xx reply counts; its bytes
// are the file.
//
// A phone's network drops and stalls transfers: one that stops short of the file's end (its
// connection closed once the reply has begun, or silent for its idle limit) is taken up again
// from where it stopped, on a new connection, as a player reconnects: a Range request (with
// If-Range where the reply named a validator), after `resumeDelayMs` on the app's Scheduler. A
// silent connection makes the next one more patient (`patienceMs`): a server that stalls as long
// on every connection is waited out. The server must still serve the same file: a 206 from that
// byte with the same length, or the whole file again (a server that takes no ranges), the same
// length and the same bytes where they came already; the same ETag and Last-Modified as at first
// where it named them; where it named neither (a weak ETag counts as none), a resume asks from
// `OverlapBytes` before where it
// stopped and those bytes must be the same. Another file ends the fetch as failed; so does a
// server that refuses (an error status but one of a moment's trouble) or is gone (no connection
// made), and a fetch in which no new byte came for the quiet limit (VIDEO_QUIET_TIMEOUT_MS, 60 s:
// the silent tries and the waits between them).
//
// A file whose index comes after its pictures cannot start before the index has come: where the
// video process waits for bytes well beyond those that came, the screen asks for them
// (`fetchAhead`), and that part, from there to the file's end, comes at once on a second
// connection, while the first goes on: a Range request with If-Range, answered only by a 206 of
// the same file (as a resume is). It ends once the first connection reaches where it began. One
// such part a fetch; one that fails leaves the first connection to bring those bytes.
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
        // A part beyond `received` that came ahead of the rest, from `aheadFrom` up to `aheadTo`
        // (both 0 while there is none; once `received` reaches it, it counts in `received`).
        qint64 aheadFrom = 0;
        qint64 aheadTo = 0;
        // The length the file will have, known: declared by the reply, or reached at its end.
        bool sizeKnown() const { return length >= 0; }
    };

    // What the first bytes of a file say of it.
    enum class Start { Unknown, Mp4, Other };
    // `first` holds the file's first bytes (all of it when `complete`).
    static Start startOf(const QByteArray &first, bool complete);

    // How long the app waits before a try, by the tries in a row that brought no byte before it
    // (0, 1, 3, 7 s …: a dropped connection is taken up at once, a server that keeps failing less
    // and less often).
    static constexpr int resumeDelayMs(int resume) { return ((1 << std::clamp(resume, 0, 16)) - 1) * 1000; }
    // How long a connection may stand silent, by the tries before that stood silent: the network
    // layer's idle limit, twice as long after each (10, 20, 40 s …), never past the quiet limit.
    static int patienceMs(int silentTries);
    // A resume where the first reply named no validator asks from this many bytes before where it
    // stopped, and goes on only where they are the bytes that came.
    static constexpr qint64 OverlapBytes = 64 * 1024;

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

    // How far beyond what came the process must wait before the part it waits at is fetched
    // ahead: less comes soon enough on the first connection.
    static constexpr qint64 AheadGapBytes = 16 * 1024;
    // The process waits at `offset`: that part is fetched ahead where it lies more than
    // AheadGapBytes beyond what came and the file's length is known (once a fetch; the main
    // thread's).
    void fetchAhead(qint64 offset);
    // How many requests for a part ahead were made.
    int aheadRequests() const { return m_aheadAsked.load() ? 1 : 0; }

    // Ends the fetch within a moment, and any resume waiting. From any thread.
    void cancel();
    // How many times the fetch was taken up again, all told.
    int resumes() const { return m_resumes.load(); }

    VideoDownload(const VideoDownload &) = delete;
    VideoDownload &operator=(const VideoDownload &) = delete;

private:
    VideoDownload(const QUrl &url, std::function<void()> changed);
    bool open(const QString &folder);
    // One exchange, from the first byte not yet come; then the end, or a resume.
    static void run(const std::shared_ptr<VideoDownload> &self);
    // Takes the fetch up again after the delay of its next try, on the app's Scheduler.
    static void resumeLater(const std::weak_ptr<VideoDownload> &self, int delayMs);
    bool begin(const HttpReplyStart &reply);
    // A resume's reply is the same file, from where it is to go on: how many bytes of it to
    // compare with what came before before writing on (the whole file again); -1 for another file.
    qint64 sameFileFrom(const HttpReplyStart &reply, qint64 from) const;
    bool append(const char *data, qint64 size);
    // The part ahead's exchange, on the network pool, and its bytes.
    static void runAhead(const std::shared_ptr<VideoDownload> &self, qint64 from);
    bool appendAhead(const char *data, qint64 size);
    // The progress as the writing thread reads it (the listener's word is not taken).
    Progress snapshot() const;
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
    // The first reply's validators: written under the lock, before the state says Receiving.
    QByteArray m_etag;
    QByteArray m_lastModified;
    // The writing thread's alone (one exchange at a time): how many
    // bytes of this reply came before and are compared rather than written, what this try
    // started from, whether the fetch is over for good (another file, past the size limit).
    qint64 m_resent = 0;
    qint64 m_tryFrom = 0;
    qint64 m_askedFrom = 0; // what this try asked from: where it stopped less the overlap compared
    bool m_givenUp = false;
    long m_refusedStatus = 0; // the error status a resume was answered with
    bool m_tried = false;      // a try was made: the next one is a resume
    int m_triesWithoutBytes = 0;
    int m_silentTries = 0;     // tries that stood silent for their idle limit, all told
    qint64 m_quietMs = 0;      // how long no new byte has come: the tries since and the waits
    QElapsedTimer m_tryClock;  // since this try began
    QElapsedTimer m_sinceByte; // since this try's last new byte; invalid while none came
    QElapsedTimer m_since; // since the fetch began: its time limit is the whole fetch's
    std::atomic<int> m_resumes{0};
    std::atomic<bool> m_aheadAsked{false};
    std::weak_ptr<VideoDownload> m_self;
    QByteArray m_first; // the writing thread's alone: the first bytes, until the start is known
    bool m_startKnown = false;
    mutable std::atomic<bool> m_untold{false}; // a move was told and the listener has not looked yet
};
