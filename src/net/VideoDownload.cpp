#include "net/VideoDownload.h"

#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Scheduler.h"

#include <QDir>
#include <QtEndian>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes all of data at its place in the file, through interruptions; false where the disk takes
// no more.
bool writeAllAt(int fd, const char *data, qint64 size, qint64 at)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A box's size and type; a size of 1 says a 64-bit size follows.
constexpr qsizetype kBoxHeader = 8;
constexpr qsizetype kLargeBoxHeader = 16;

// What a reply's head names, in the order the request asks for it.
const QList<QByteArray> kReplyHeaders = {"Content-Range", "ETag", "Last-Modified"};
enum { ContentRange, ETag, LastModified };

// A weak ETag ("W/…") promises the same meaning, not the same bytes: it validates no resume.
bool isStrong(const QByteArray &etag)
{
    return !etag.isEmpty() && !etag.startsWith("W/");
}

// A GET of the video within what is left of its time; `ranged`, from `from` on (the whole file
// where the server takes no ranges) only while the file is still the one its validators name:
// If-Range with a strong ETag, else with Last-Modified.
HttpRequest videoRequest(const QUrl &url, qint64 leftMs, bool ranged, qint64 from, const QByteArray &etag,
                         const QByteArray &lastModified)
{
    HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.method = "GET";
    request.kind = HttpRequest::Kind::Video;
    request.idleTimeoutMs = HttpTransport::defaultIdleTimeoutMs();
    request.totalTimeoutMs = int(leftMs);
    if (ranged) {
        request.headers.append({"Range", "bytes=" + QByteArray::number(from) + '-'});
        if (isStrong(etag))
            request.headers.append({"If-Range", etag});
        else if (!lastModified.isEmpty())
            request.headers.append({"If-Range", lastModified});
    }
    request.replyHeaders = kReplyHeaders;
    return request;
}

// "bytes FIRST-LAST/LENGTH" (LENGTH "*" when unknown: -1); false for anything else.
bool readContentRange(const QByteArray &value, qint64 *first, qint64 *length)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes "))
        return false;
    const qsizetype dash = text.indexOf('-');
    const qsizetype slash = text.indexOf('/');
    if (dash < 0 || slash < dash)
        return false;
    bool ok = false;
    *first = text.mid(6, dash - 6).trimmed().toLongLong(&ok);
    if (!ok || *first < 0)
        return false;
    const qint64 last = text.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&ok);
    if (!ok || last < *first)
        return false;
    const QByteArray total = text.mid(slash + 1).trimmed();
    if (total == "*") {
        *length = -1;
        return true;
    }
    *length = total.toLongLong(&ok);
    return ok && *length > last;
}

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
    download->m_self = download;
    if (!download->open(folder)) {
        download->end(State::Failed);
        return download;
    }
    download->m_since.start();
    // The task keeps the download (and its file) until the exchange is over.
    Dispatch::network([download] { run(download); });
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

VideoDownload::Progress VideoDownload::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

VideoDownload::Progress VideoDownload::progress() const
{
    std::lock_guard lock(m_mutex);
    m_untold = false; // whatever moves from here on is told again
    Progress told = m_progress;
    // Once the first connection reaches the part ahead, the bytes are there from the start to
    // its end.
    if (told.aheadTo > told.aheadFrom && told.received >= told.aheadFrom) {
        told.received = qMax(told.received, told.aheadTo);
        told.aheadFrom = told.aheadTo = 0;
    }
    if (told.aheadTo <= told.aheadFrom)
        told.aheadFrom = told.aheadTo = 0;
    return told;
}

void VideoDownload::fetchAhead(qint64 offset)
{
    const std::shared_ptr<VideoDownload> self = m_self.lock();
    if (!self || m_aheadAsked.load() || m_cancel->load())
        return;
    {
        std::lock_guard lock(m_mutex);
        const Progress &p = m_progress;
        if (p.state != State::Receiving || !p.playable || p.length < 0 || offset >= p.length
            || offset - p.received <= AheadGapBytes)
            return;
        m_progress.aheadFrom = m_progress.aheadTo = offset;
    }
    m_aheadAsked = true;
    Dispatch::network([self, offset] { runAhead(self, offset); });
}

void VideoDownload::runAhead(const std::shared_ptr<VideoDownload> &self, qint64 from)
{
    VideoDownload &d = *self;
    const qint64 leftMs = qint64(AppConfig::instance().videoTotalTimeoutMs()) - d.m_since.elapsed();
    if (d.m_cancel->load() || leftMs <= 0)
        return;
    // The validators and the length are the first reply's, known (under the lock) before the
    // fetch was asked for it.
    QByteArray etag, lastModified;
    qint64 length = -1;
    {
        std::lock_guard lock(d.m_mutex);
        etag = d.m_etag;
        lastModified = d.m_lastModified;
        length = d.m_progress.length;
    }
    HttpRequest request = videoRequest(d.m_url, leftMs, true, from, etag, lastModified);
    request.receiveStart = [&](const HttpReplyStart &reply) {
        // Only that part of the same file: the whole file again is the first connection's.
        if (reply.status != 206)
            return false;
        if ((!etag.isEmpty() && reply.headers.value(ETag).trimmed() != etag)
            || (!lastModified.isEmpty() && reply.headers.value(LastModified).trimmed() != lastModified))
            return false;
        qint64 first = 0;
        qint64 total = -1;
        return readContentRange(reply.headers.value(ContentRange), &first, &total) && first == from && total == length;
    };
    request.receive = [&d](const char *data, qint64 size) { return d.appendAhead(data, size); };
    request.cancel = d.m_cancel;
    HttpTransport::perform(request);
}

bool VideoDownload::appendAhead(const char *data, qint64 size)
{
    qint64 at = 0;
    {
        std::lock_guard lock(m_mutex);
        // Not needed once the first connection has reached it, nor once the fetch is over.
        if (m_progress.state != State::Receiving || m_progress.received >= m_progress.aheadFrom)
            return false;
        at = m_progress.aheadTo;
        if (at + size > m_progress.length)
            return false;
    }
    if (!writeAllAt(m_fd, data, size, at))
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_progress.aheadTo = at + size;
    }
    tell();
    return true;
}

int VideoDownload::openForReading() const
{
    if (m_fd < 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    return ::open(self.constData(), O_RDONLY | O_CLOEXEC);
}

void VideoDownload::cancel() { m_cancel->store(true); }

int VideoDownload::patienceMs(int silentTries)
{
    const qint64 base = std::max(1, HttpTransport::defaultIdleTimeoutMs());
    return int(std::min<qint64>(base << std::clamp(silentTries, 0, 20), AppConfig::instance().videoQuietTimeoutMs()));
}

void VideoDownload::run(const std::shared_ptr<VideoDownload> &self)
{
    VideoDownload &d = *self;
    const Progress before = d.snapshot();
    d.m_tryFrom = before.received;
    d.m_refusedStatus = 0;
    d.m_sinceByte.invalidate();
    const qint64 quietLimitMs = AppConfig::instance().videoQuietTimeoutMs();
    const qint64 leftMs = qint64(AppConfig::instance().videoTotalTimeoutMs()) - d.m_since.elapsed();
    if (d.m_cancel->load() || leftMs <= 0 || d.m_quietMs >= quietLimitMs) {
        d.end(d.m_cancel->load() ? State::Cancelled : State::Failed);
        return;
    }
    if (std::exchange(d.m_tried, true))
        ++d.m_resumes;
    // From where it stopped, only while the file is the one whose start came (else the whole new
    // file, which is refused as another); where its first reply named no validator, from a little
    // before, to see that the bytes there are the same.
    const bool validated = isStrong(d.m_etag) || !d.m_lastModified.isEmpty();
    d.m_askedFrom = d.m_tryFrom > 0 && !validated ? d.m_tryFrom - std::min(d.m_tryFrom, OverlapBytes) : d.m_tryFrom;
    HttpRequest request = videoRequest(d.m_url, leftMs, d.m_tryFrom > 0, d.m_askedFrom, d.m_etag, d.m_lastModified);
    // Silent for as long as the tries before stood silent and more, within what is left of the
    // quiet limit.
    request.idleTimeoutMs = int(std::clamp<qint64>(quietLimitMs - d.m_quietMs, 1, patienceMs(d.m_silentTries)));
    request.receiveStart = [&d](const HttpReplyStart &reply) { return d.begin(reply); };
    request.receive = [&d](const char *data, qint64 size) { return d.append(data, size); };
    request.cancel = d.m_cancel;
    d.m_tryClock.start();
    const HttpResponse response = HttpTransport::perform(request);

    const Progress now = d.snapshot();
    if (now.state == State::Refused)
        return; // told when its start showed it
    if (d.m_cancel->load()) {
        d.end(State::Cancelled);
        return;
    }
    const bool whole = now.length >= 0 ? now.received == now.length : true;
    if (response.ok && response.status >= 200 && response.status <= 299 && whole && !d.m_givenUp) {
        d.end(State::Complete);
        return;
    }
    // No new byte since the last one of this try, or since the try before.
    d.m_quietMs = d.m_sinceByte.isValid() ? d.m_sinceByte.elapsed() : d.m_quietMs + d.m_tryClock.elapsed();
    if (now.received > d.m_tryFrom)
        d.m_triesWithoutBytes = 0;
    // Taken up again: a connection that stood silent (the next one more patient), one that broke
    // off (closed, reset), a resume that could make no connection (a phone between networks: its
    // name not found, its connection refused, for a moment), a resume answered with a moment's
    // trouble, all within the quiet limit. A server that refuses (its first reply not a success, a
    // resume's an error but a moment's trouble), a first connection that cannot be made, or another
    // file, ends the fetch.
    // A refusal without a page never reached begin(): its status is the reply's.
    long status = d.m_refusedStatus;
    if (status == 0 && response.ok && (response.status < 200 || response.status > 299))
        status = response.status;
    const bool silent = response.failure == HttpResponse::Failure::TimedOut;
    const bool resuming = now.state == State::Receiving;
    const bool dropped = (response.failure == HttpResponse::Failure::Connection && (!response.unreachable || resuming))
                         || (response.ok && status == 0);
    const bool trouble = status >= 500 || status == 408 || status == 429;
    if (silent)
        ++d.m_silentTries;
    const bool again = silent || dropped || (resuming && trouble);
    if (d.m_givenUp || !again || (status != 0 && !trouble)) {
        d.end(State::Failed);
        return;
    }
    if (d.m_quietMs >= quietLimitMs) {
        d.end(State::Failed);
        return;
    }
    // The wait counts as quiet too: a wait that would reach the quiet limit ends the fetch then.
    const int delayMs = int(std::min<qint64>(resumeDelayMs(d.m_triesWithoutBytes++), quietLimitMs - d.m_quietMs));
    d.m_quietMs += delayMs;
    const std::weak_ptr<VideoDownload> weak = self;
    Dispatch::main([weak, delayMs] { resumeLater(weak, delayMs); });
}

void VideoDownload::resumeLater(const std::weak_ptr<VideoDownload> &self, int delayMs)
{
    // Nothing waits for it but the app's clock: a download its screen has let go goes with its file.
    Scheduler::current().schedule(delayMs, nullptr, [self] {
        if (const std::shared_ptr<VideoDownload> download = self.lock())
            Dispatch::network([download] { run(download); });
    });
}

qint64 VideoDownload::sameFileFrom(const HttpReplyStart &reply, qint64 from) const
{
    const QByteArray etag = reply.headers.value(ETag);
    const QByteArray lastModified = reply.headers.value(LastModified);
    // Where the file named a validator at first, the same one.
    if ((!m_etag.isEmpty() && etag != m_etag) || (!m_lastModified.isEmpty() && lastModified != m_lastModified))
        return -1;
    const qint64 length = m_progress.length;
    if (reply.status == 206) {
        // From where it was asked: the overlap before where it stopped is compared.
        qint64 first = 0;
        qint64 total = -1;
        if (!readContentRange(reply.headers.value(ContentRange), &first, &total) || first != m_askedFrom)
            return -1;
        if (length >= 0 && total != length)
            return -1;
        return from - m_askedFrom;
    }
    // The whole file again: as long as before (where it said), its start compared with what came.
    if (reply.status == 200 && (length < 0 || reply.length == length))
        return from;
    return -1;
}

bool VideoDownload::begin(const HttpReplyStart &reply)
{
    if (reply.status < 200 || reply.status > 299) {
        m_refusedStatus = reply.status;
        return false; // a page saying why, not the video
    }
    if (m_tryFrom > 0) {
        const qint64 resent = sameFileFrom(reply, m_tryFrom);
        if (resent < 0) {
            m_givenUp = true; // another file: what came cannot be gone on from
            return false;
        }
        m_resent = resent;
        return true;
    }
    m_resent = 0;
    {
        std::lock_guard lock(m_mutex);
        m_etag = reply.headers.value(ETag).trimmed();
        m_lastModified = reply.headers.value(LastModified).trimmed();
        m_progress.state = State::Receiving;
        m_progress.length = reply.length;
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
    // The whole file again: what came already is compared, not written.
    if (m_resent > 0) {
        const qint64 from = m_tryFrom - m_resent;
        const qint64 compared = qMin(size, m_resent);
        QByteArray kept(compared, Qt::Uninitialized);
        if (::pread(m_fd, kept.data(), size_t(compared), off_t(from)) != ssize_t(compared)
            || std::memcmp(kept.constData(), data, size_t(compared)) != 0) {
            m_givenUp = true; // another file
            return false;
        }
        m_resent -= compared;
        data += compared;
        size -= compared;
        if (size == 0)
            return true;
    }
    const qint64 at = m_progress.received; // only this thread moves it
    // Across its tries the file stays within the video size limit, and within its length.
    if (at + size > HttpTransport::replyLimitBytes(HttpRequest::Kind::Video)
        || (m_progress.length >= 0 && at + size > m_progress.length)) {
        m_givenUp = true;
        return false;
    }
    if (!writeAllAt(m_fd, data, size, at))
        return false; // the disk is full: the video cannot be kept
    {
        std::lock_guard lock(m_mutex);
        m_progress.received += size;
    }
    m_sinceByte.start();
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
