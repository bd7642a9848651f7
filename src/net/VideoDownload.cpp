#include "net/VideoDownload.h"

#include "net/HttpTransport.h"
#include "net/Mp4Gate.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace {

constexpr qint64 kTellEveryMs = 100;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}

std::shared_ptr<VideoDownload> VideoDownload::start(const QUrl &url, const QString &folder,
                                                    std::function<void()> changed)
{
    std::shared_ptr<VideoDownload> download(new VideoDownload(url, std::move(changed)));
    // The task keeps the download (and its file) until the exchange is over.
    Dispatch::network([download, folder] { download->run(folder); });
    return download;
}

VideoDownload::VideoDownload(const QUrl &url, std::function<void()> changed)
    : m_url(url), m_changed(std::move(changed)), m_gate(std::make_unique<Mp4Gate>())
{
}

VideoDownload::~VideoDownload() = default;

VideoDownload::Progress VideoDownload::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

void VideoDownload::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancel->store(true);
    }
    m_moved.notify_all();
}

bool VideoDownload::isAwaited() const
{
    std::lock_guard lock(m_mutex);
    return m_waiters > 0;
}

qint64 VideoDownload::read(qint64 pos, char *into, qint64 max)
{
    std::unique_lock lock(m_mutex);
    const auto readable = [&] {
        return m_cancel->load() || m_released > pos || m_progress.state == State::Complete
            || m_progress.state == State::Failed || m_progress.state == State::Cancelled
            || m_progress.state == State::Refused;
    };
    if (!readable()) {
        ++m_waiters;
        m_moved.wait(lock, readable);
        --m_waiters;
    }
    if (m_cancel->load() || m_progress.state == State::Refused)
        return -1;
    if (m_released <= pos)
        return m_progress.state == State::Complete ? 0 : -1;
    const qint64 count = qMin(max, m_released - pos);
    const std::shared_ptr<const std::vector<qint64>> skips = m_skips;
    lock.unlock();
    // The bytes below `released` are written and vetted and stay as they are: no lock is needed to
    // read them.
    if (!readFile(m_fd, pos, into, count))
        return -1;
    if (skips)
        Mp4Gate::patch(*skips, pos, into, count);
    return count;
}

bool VideoDownload::readFile(int fd, qint64 pos, char *into, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::pread(fd, into + done, size_t(size - done), off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

VideoDownload::Vetted VideoDownload::vet(qint64 received, qint64 length, bool complete)
{
    // Only this thread runs the gate; what it decides is handed to readers under the lock.
    const int fd = m_fd;
    m_gate->advance(received, length, complete,
                    [fd](qint64 pos, char *into, qint64 size) { return readFile(fd, pos, into, size); });
    std::shared_ptr<const std::vector<qint64>> skips;
    if (!m_skips || m_skips->size() != m_gate->skips().size())
        skips = std::make_shared<const std::vector<qint64>>(m_gate->skips());
    const bool refused = m_gate->verdict() == Mp4Gate::Verdict::Refused;
    const bool playable = m_gate->verdict() == Mp4Gate::Verdict::Playable;
    bool decided = false;
    {
        std::lock_guard lock(m_mutex);
        if (skips)
            m_skips = skips;
        m_released = m_gate->released();
        decided = m_progress.playable != playable || refused;
        m_progress.playable = playable;
        if (refused)
            m_progress.state = State::Refused;
    }
    m_moved.notify_all();
    return refused ? Vetted::Refused : decided ? Vetted::Decided : Vetted::Same;
}

void VideoDownload::run(const QString &folder)
{
    QDir().mkpath(folder);
    // Private to the reader (owner-only), and gone with the download.
    m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/video-XXXXXX"));
    if (!m_file->open()) {
        end(State::Failed);
        return;
    }
    m_fd = m_file->handle();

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
        return; // told when the gate refused it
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
    tell(true);
    return true;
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
    qint64 received = 0;
    qint64 length = 0;
    {
        std::lock_guard lock(m_mutex);
        m_progress.received += size;
        received = m_progress.received;
        length = m_progress.length;
    }
    m_moved.notify_all();
    const Vetted vetted = vet(received, length, false);
    // What the gate decides is told at once: the screen opens the player on it, or says why not.
    tell(vetted != Vetted::Same);
    return vetted != Vetted::Refused; // no more of a file that is not to be played
}

void VideoDownload::end(State state)
{
    // A complete file is read to its end by the gate before any reader may take it as complete.
    if (state == State::Complete && vet(m_progress.received, m_progress.received, true) == Vetted::Refused) {
        tell(true);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_progress.state = state;
        if (state == State::Complete)
            m_progress.length = m_progress.received;
    }
    m_moved.notify_all();
    tell(true);
}

void VideoDownload::tell(bool always)
{
    if (!m_changed)
        return;
    const qint64 now = nowMs();
    if (!always && m_toldAtMs >= 0 && now - m_toldAtMs < kTellEveryMs)
        return;
    m_toldAtMs = now;
    m_changed();
}
