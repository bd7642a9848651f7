#include "net/VideoDownload.h"

#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"

#include <QDir>
#include <QtEndian>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A box's size and type; a size of 1 says a 64-bit size follows.
constexpr qsizetype kBoxHeader = 8;
constexpr qsizetype kLargeBoxHeader = 16;

}

VideoDownload::Start VideoDownload::startOf(const QByteArray &first, bool complete)
{
    if (first.size() < kBoxHeader)
        return complete ? Start::Other : Start::Unknown;
    if (first.mid(4, 4) != "ftyp")
        return Start::Other;
    const quint64 size = qFromBigEndian<quint32>(first.constData());
    if (size == 1) {
        if (first.size() < kLargeBoxHeader)
            return complete ? Start::Other : Start::Unknown;
        // A brand and its version at least.
        return qFromBigEndian<quint64>(first.constData() + 8) >= quint64(kLargeBoxHeader + 8) ? Start::Mp4 : Start::Other;
    }
    return size >= quint64(kBoxHeader + 8) ? Start::Mp4 : Start::Other;
}

std::shared_ptr<VideoDownload> VideoDownload::start(const QUrl &url, const QString &folder,
                                                    std::function<void()> changed)
{
    std::shared_ptr<VideoDownload> download(new VideoDownload(url, std::move(changed)));
    if (!download->open(folder)) {
        download->end(State::Failed);
        return download;
    }
    // The task keeps the download (and its file) until the exchange is over.
    Dispatch::network([download] { download->run(); });
    return download;
}

VideoDownload::VideoDownload(const QUrl &url, std::function<void()> changed)
    : m_url(url), m_changed(std::move(changed))
{
}

VideoDownload::~VideoDownload() = default;

bool VideoDownload::open(const QString &folder)
{
    QDir().mkpath(folder);
    // Private to the reader (owner-only, nameless where the system allows), and gone with the
    // download.
    m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/video-XXXXXX"));
    if (!m_file->open())
        return false;
    m_fd = m_file->handle();
    return true;
}

VideoDownload::Progress VideoDownload::progress() const
{
    std::lock_guard lock(m_mutex);
    m_untold = false; // whatever moves from here on is told again
    return m_progress;
}

int VideoDownload::openForReading() const
{
    if (m_fd < 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    return ::open(self.constData(), O_RDONLY | O_CLOEXEC);
}

void VideoDownload::cancel() { m_cancel->store(true); }

void VideoDownload::run()
{
    HttpRequest request;
    request.url = m_url.toString(QUrl::FullyEncoded);
    request.method = "GET";
    request.kind = HttpRequest::Kind::Video;
    request.idleTimeoutMs = HttpTransport::defaultIdleTimeoutMs();
    request.totalTimeoutMs = AppConfig::instance().videoTotalTimeoutMs();
    request.receiveStart = [this](long status, qint64 length) { return begin(status, length); };
    request.receive = [this](const char *data, qint64 size) { return append(data, size); };
    request.cancel = m_cancel;
    const HttpResponse response = HttpTransport::perform(request);

    if (progress().state == State::Refused)
        return; // told when its start showed it
    if (m_cancel->load())
        end(State::Cancelled);
    else if (!response.ok || response.status < 200 || response.status > 299)
        end(State::Failed);
    else
        end(State::Complete);
}

bool VideoDownload::begin(long status, qint64 length)
{
    if (status < 200 || status > 299)
        return false; // a page saying why, not the video
    {
        std::lock_guard lock(m_mutex);
        m_progress.state = State::Receiving;
        m_progress.length = length;
    }
    tell();
    return true;
}

bool VideoDownload::refusedByItsStart(const char *data, qint64 size, bool complete)
{
    if (m_startKnown)
        return false;
    m_first.append(data, qMin<qint64>(size, kLargeBoxHeader - m_first.size()));
    const Start start = startOf(m_first, complete);
    if (start == Start::Unknown)
        return false;
    m_startKnown = true;
    {
        std::lock_guard lock(m_mutex);
        m_progress.playable = start == Start::Mp4;
        if (start == Start::Other)
            m_progress.state = State::Refused;
    }
    // What the start says is told: the screen feeds the player on it, or says why not.
    tell();
    return start == Start::Other;
}

bool VideoDownload::append(const char *data, qint64 size)
{
    const qint64 at = m_progress.received; // only this thread moves it
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the disk is full: the video cannot be kept
        done += n;
    }
    {
        std::lock_guard lock(m_mutex);
        m_progress.received += size;
    }
    if (refusedByItsStart(data, size, false))
        return false; // no more of a file that is not to be played
    tell();
    return true;
}

void VideoDownload::end(State state)
{
    // A file too short to show its start is no video.
    if (state == State::Complete && refusedByItsStart(nullptr, 0, true))
        return;
    {
        std::lock_guard lock(m_mutex);
        m_progress.state = state;
        if (state == State::Complete)
            m_progress.length = m_progress.received;
    }
    tell();
}

void VideoDownload::tell()
{
    // One word at a time, the next once the listener has read the progress: whatever came is
    // told, the last bytes before a pause included, without a word for every piece.
    if (m_changed && !m_untold.exchange(true))
        m_changed();
}
