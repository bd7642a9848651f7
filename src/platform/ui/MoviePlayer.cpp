#include "platform/ui/MoviePlayer.h"

#include "platform/core/AppConfig.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SpawnedProcess.h"
#include "platform/media/VideoWire.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

MoviePlayer::Fault g_fault = MoviePlayer::Fault::None;
bool g_watchedOnly = false;

#ifdef QIYU_SANITIZED
constexpr bool kSystemLimit = false;
#else
constexpr bool kSystemLimit = true;
#endif

constexpr qint64 kMostMemoryMb = 600;
constexpr qint64 kLeastMemoryMb = 64;
// At most this many messages are read at a time, so that a process that speaks without end
// never holds the main thread.
constexpr int kMessagesAtATime = 64;

// The resident memory of a process and its peak, in kilobytes, from /proc (no more than a
// small read of the kernel's own text).
struct Memory
{
    qint64 residentKb = 0;
    qint64 peakKb = 0;
};
std::optional<Memory> memoryOf(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/status";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    const QByteArray status(text, n);
    const auto field = [&status](const char *name) -> qint64 {
        const qsizetype at = status.indexOf(name);
        if (at < 0)
            return 0;
        const qsizetype end = status.indexOf('\n', at);
        return status.mid(at + qsizetype(qstrlen(name)), end - at - qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
    };
    return Memory{field("VmRSS:"), field("VmHWM:")};
}

}

void MoviePlayer::setFault(Fault fault) { g_fault = fault; }

void MoviePlayer::setWatchedOnly(bool watchedOnly) { g_watchedOnly = watchedOnly; }

qint64 MoviePlayer::memoryLimitMb()
{
    const qint64 configured = AppConfig::instance().value(QStringLiteral("VIDEO_MEMORY_MB")).toLongLong();
    return qBound(kLeastMemoryMb, configured > 0 ? configured : kMostMemoryMb, kMostMemoryMb);
}

QString MoviePlayer::program()
{
    const QString configured = AppConfig::instance().value(QStringLiteral("VIDEO_PROGRAM"));
    if (!configured.isEmpty())
        return configured;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/qiyu-video");
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef QIYU_VIDEO_PROGRAM
    return QStringLiteral(QIYU_VIDEO_PROGRAM);
#else
    return beside;
#endif
}

MoviePlayer::MoviePlayer(QObject *parent) : QObject(parent) {}

MoviePlayer::~MoviePlayer() { stopProcess(); }

qint64 MoviePlayer::processId() const { return m_process ? m_pid : 0; }

int MoviePlayer::processesRunning() { return SpawnedProcess::running(); }

void MoviePlayer::play(int video, QSize box)
{
    if (m_process || m_done) {
        if (video >= 0)
            ::close(video);
        return;
    }
    const QString path = program();
    const VideoWire::Slots layout{qBound(1, box.width(), int(VideoWire::MaxBoxSide)),
                                 qBound(1, box.height(), int(VideoWire::MaxBoxSide)), Slots};
    int pair[2] = {-1, -1};
    int memory = -1;
    void *mapped = MAP_FAILED;
    const auto giveUp = [&](Failure failure) {
        for (int fd : {video, pair[0], pair[1], memory})
            if (fd >= 0)
                ::close(fd);
        if (mapped != MAP_FAILED)
            ::munmap(mapped, layout.totalBytes());
        // Told once the caller has connected to what it started.
        QMetaObject::invokeMethod(this, [this, failure] { tellFailure(failure); }, Qt::QueuedConnection);
    };
    if (video < 0 || !QFileInfo(path).isExecutable()) {
        giveUp(video < 0 ? Failure::Unreadable : Failure::MissingPart);
        return;
    }
    // The pictures' memory cannot change size under the app once sealed, whatever the process
    // does to it: the app's reads of it never fault.
    memory = ::memfd_create("qiyu-video-pictures", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0 || ::ftruncate(memory, off_t(layout.totalBytes())) != 0
        || ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0
        || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0
        || (mapped = ::mmap(nullptr, layout.totalBytes(), PROT_READ, MAP_SHARED, memory, 0)) == MAP_FAILED) {
        giveUp(Failure::MissingPart);
        return;
    }

    m_box = QSize(layout.boxWidth, layout.boxHeight);
    m_socket = pair[0];
    m_pictures = static_cast<const uchar *>(mapped);
    m_picturesBytes = qsizetype(layout.totalBytes());

    QStringList arguments = {QStringLiteral("--box"), QStringLiteral("%1x%2").arg(layout.boxWidth).arg(layout.boxHeight),
                             QStringLiteral("--slots"), QString::number(layout.count),
                             QStringLiteral("--parent"), QString::number(::getpid())};
    // The limit the process starts with is the one it is watched by.
    m_limitMb = memoryLimitMb();
    const bool limited = kSystemLimit && !g_watchedOnly;
    if (limited)
        arguments << QStringLiteral("--memory-mb") << QString::number(m_limitMb);
    const char *fault = g_fault == Fault::Crash ? "crash" : g_fault == Fault::Hang ? "hang" : g_fault == Fault::Grow ? "grow" : nullptr;
    if (fault)
        arguments << QStringLiteral("--fault") << QString::fromLatin1(fault);
    // The socket, the copy read-only and the pictures' memory, and nothing else of the app's: no
    // variable of its environment either.
    m_process = SpawnedProcess::start(path, arguments, {pair[1], video, memory}, QStringList());
    ::close(pair[1]);
    ::close(video);
    ::close(memory);
    if (!m_process) {
        stopProcess();
        QMetaObject::invokeMethod(this, [this] { tellFailure(Failure::MissingPart); }, Qt::QueuedConnection);
        return;
    }
    if (limited) {
        // The system's limit, set by the app as well: the process reads nothing of the video
        // before the app has told it the first bytes have come, which is after this.
        const rlimit data{rlim_t(m_limitMb) << 20, rlim_t(m_limitMb) << 20};
        ::prlimit(pid_t(m_process->pid()), RLIMIT_DATA, &data, nullptr);
    }
    m_pid = m_process->pid();
    connect(m_process, &SpawnedProcess::ended, this, &MoviePlayer::processEnded);

    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MoviePlayer::readProcess);
    m_heardAtMs = Scheduler::current().nowMs();
    m_watch = Scheduler::current().scheduleRepeating(WatchEveryMs, this, [this] { watch(); });
    if (!m_unsent.empty())
        send(std::exchange(m_unsent, {}));
}

void MoviePlayer::tellCame(qint64 received, qint64 length, bool complete, bool failed)
{
    VideoWire::Came came;
    came.received = qMax<qint64>(0, received);
    came.length = qMax(came.received, length);
    came.state = failed ? VideoWire::Came::Failed : complete ? VideoWire::Came::Complete : VideoWire::Came::Coming;
    const std::vector<char> bytes = VideoWire::write(came);
    // Only the newest word counts: one the process did not take yet is replaced.
    if (m_socket < 0 || !send(bytes))
        m_unsent = bytes;
    else
        m_unsent.clear();
}

bool MoviePlayer::send(const std::vector<char> &bytes)
{
    if (m_socket < 0)
        return false;
    for (;;) {
        const ssize_t n = ::send(m_socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        return n == ssize_t(bytes.size());
    }
}

void MoviePlayer::readProcess()
{
    std::optional<VideoWire::Picture> newest;
    char bytes[VideoWire::MaxMessageBytes + 1];
    for (int i = 0; i < kMessagesAtATime && m_socket >= 0; ++i) {
        // A message longer than any there is says so by its length, and is refused.
        const ssize_t n = ::recv(m_socket, bytes, sizeof bytes, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            // The process closed its end: its exit is told by the process itself.
            m_notifier->setEnabled(false);
            break;
        }
        if (!take(bytes, qsizetype(n), newest)) {
            stopProcess();
            tellFailure(Failure::Unreadable);
            return;
        }
        if (m_done)
            break;
    }
    // Of pictures that came together only the newest is shown; all go back to the process.
    if (newest && !m_done)
        takePicture(*newest);
}

bool MoviePlayer::take(const char *bytes, qsizetype size, std::optional<VideoWire::Picture> &newest)
{
    const std::optional<VideoWire::Message> message = VideoWire::read(bytes, size_t(size));
    if (!message)
        return false;
    m_heardAtMs = Scheduler::current().nowMs();
    if (const auto *hello = std::get_if<VideoWire::Hello>(&*message))
        return (m_hello = hello->version == VideoWire::Version);
    if (!m_hello)
        return false;
    if (const auto *opened = std::get_if<VideoWire::Opened>(&*message)) {
        m_videoSize = QSize(opened->width, opened->height);
        m_sound = opened->sound;
        return true;
    }
    if (const auto *picture = std::get_if<VideoWire::Picture>(&*message)) {
        const VideoWire::Slots layout{m_box.width(), m_box.height(), Slots};
        if (!layout.holds(*picture))
            return false;
        if (newest && newest->slot != picture->slot)
            send(VideoWire::write(VideoWire::Released{newest->slot}));
        newest = *picture;
        return true;
    }
    if (const auto *status = std::get_if<VideoWire::Status>(&*message)) {
        m_awaiting = status->awaiting;
        m_peakKb = qMax(m_peakKb, status->peakKb);
        if (!m_shown)
            tellPosition(status->positionMs);
        return true;
    }
    if (const auto *ended = std::get_if<VideoWire::Ended>(&*message)) {
        m_peakKb = qMax(m_peakKb, ended->peakKb);
        if (newest)
            takePicture(*std::exchange(newest, std::nullopt));
        stopProcess();
        tellEnded();
        return true;
    }
    if (const auto *failed = std::get_if<VideoWire::Failed>(&*message)) {
        m_peakKb = qMax(m_peakKb, failed->peakKb);
        stopProcess();
        tellFailure(Failure::Unreadable);
        return true;
    }
    return false; // the app's own words, coming back
}

void MoviePlayer::takePicture(const VideoWire::Picture &p)
{
    // Copied out at once, so that the slot goes back to the process; the slot was checked to
    // hold the picture.
    QImage image(p.width, p.height, QImage::Format_RGB32);
    const uchar *from = m_pictures + qsizetype(p.slot) * (m_picturesBytes / Slots);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), from + qsizetype(y) * p.stride, size_t(p.width) * 4);
    send(VideoWire::write(VideoWire::Released{p.slot}));
    tellPosition(p.positionMs);
    tellPicture(image);
}

void MoviePlayer::watch()
{
    if (!m_process || m_done)
        return;
    if (!m_unsent.empty() && send(m_unsent))
        m_unsent.clear();
    if (const std::optional<Memory> memory = memoryOf(m_pid)) {
        m_peakKb = qMax(m_peakKb, memory->peakKb);
        if (memory->residentKb > (m_limitMb + ResidentAboveLimitMb) << 10) {
            stopProcess();
            tellFailure(Failure::Unreadable);
            return;
        }
    }
    if (Scheduler::current().nowMs() - m_heardAtMs > SilentMs) {
        stopProcess();
        tellFailure(Failure::Unreadable);
    }
}

void MoviePlayer::processEnded()
{
    if (m_done)
        return;
    // Whatever is left to read of it first: a process that said why it ended has said so.
    readProcess();
    if (m_done)
        return;
    const bool started = m_hello;
    stopProcess();
    tellFailure(started ? Failure::Unreadable : Failure::MissingPart);
}

void MoviePlayer::stopProcess()
{
    if (m_watch) {
        Scheduler::current().cancel(m_watch);
        m_watch = 0;
    }
    if (m_process) {
        // Killed, never waited for: the object goes once the system has ended the process.
        disconnect(m_process, nullptr, this, nullptr);
        std::exchange(m_process, nullptr)->kill();
    }
    delete m_notifier;
    m_notifier = nullptr;
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_pictures) {
        ::munmap(const_cast<uchar *>(m_pictures), size_t(m_picturesBytes));
        m_pictures = nullptr;
    }
}

void MoviePlayer::tellPosition(qint64 ms)
{
    if (ms == m_position)
        return;
    m_position = ms;
    emit positionChanged(ms);
}

void MoviePlayer::tellPicture(const QImage &picture)
{
    m_picture = picture;
    const bool first = ++m_shown == 1;
    emit pictureChanged();
    if (first)
        emit firstPicture();
}

void MoviePlayer::tellFailure(Failure failure)
{
    if (m_done)
        return;
    m_done = true;
    emit failed(failure);
}

void MoviePlayer::tellEnded()
{
    if (m_done)
        return;
    m_done = true;
    emit ended();
}
