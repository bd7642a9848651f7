#include "platform/player/MoviePlayer.h"

#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Scheduler.h"
#include "platform/player/VideoSound.h"
#include "platform/player/wire/MonotonicClock.h"
#include "platform/player/wire/VideoWire.h"
#include "platform/watch/KernelText.h"
#include "platform/watch/SpawnedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

qint64 monotonicUs() { return MonotonicClock::nowUs(); }

// Set by tests, possibly from their programs' static objects: made on first use.
QString &programSet()
{
    static QString path;
    return path;
}
QStringList &programArgumentsSet()
{
    static QStringList arguments;
    return arguments;
}
bool g_watchedOnly = false;
bool g_stalledForTests = false;

#ifdef QIYU_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr qint64 kLeastMemoryMb = 64;
// At most this many messages are read at a time, so that a process that speaks without end
// never holds the main thread.
constexpr int kMessagesAtATime = 64;
// While the clock follows the sound, the process hears what is behind it when it has moved this
// far; while no sound plays, the sound hears the clock's place as often.
constexpr qint64 kTellClockEveryMs = 40;
// A process that waits idles: its words four times a second take a tiny part of a processor. One
// that runs a tenth of the time of one processor or more burns.
constexpr qint64 kIdleShare = 10;

// The resident memory of a process and its peak, in kilobytes, from /proc (no more than a
// small read of the kernel's own text).
struct Memory
{
    qint64 residentKb = 0;
    qint64 peakKb = 0;
};

// What the kernel counts of a process in one read of its stat: its threads and the processor
// time it has had (ms).
struct Count
{
    int threads = 0;
    qint64 cpuMs = 0;
};

std::optional<Count> countOf(qint64 pid)
{
    const std::optional<QByteArray> text = kernelText<1024>("/proc/" + QByteArray::number(pid) + "/stat");
    if (!text)
        return std::nullopt;
    // After the command's closing parenthesis: the state is field 3; user and system time 14 and
    // 15 (in clock ticks); the thread count 20.
    const QList<QByteArray> fields = text->mid(text->lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 18)
        return std::nullopt;
    static const qint64 tick = ::sysconf(_SC_CLK_TCK);
    return Count{fields[17].toInt(), (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / qMax<qint64>(1, tick)};
}

std::optional<Memory> memoryOf(qint64 pid)
{
    const std::optional<QByteArray> text = kernelText<4096>("/proc/" + QByteArray::number(pid) + "/status");
    if (!text)
        return std::nullopt;
    const QByteArray &status = *text;
    const auto field = [&status](const char *name) -> qint64 {
        const qsizetype at = status.indexOf(name);
        if (at < 0)
            return 0;
        const qsizetype end = status.indexOf('\n', at);
        return status.mid(at + qsizetype(qstrlen(name)), end - at - qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
    };
    return Memory{field("VmRSS:"), field("VmHWM:")};
}

// What the process's environment holds: nothing, but in a sanitizer build the sanitizers'
// own settings, so that they report as the app's do.
QStringList processEnvironment()
{
    QStringList environment;
    if (kSanitized)
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name))
                environment << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    return environment;
}

// Sanitizer builds: where the sealed process's sanitizer writes what it finds (it opens nothing
// itself): a file of the data folder, looked at by the crash hunt.
int openReportFile()
{
    if (!kSanitized)
        return -1;
    static int count = 0;
    const QByteArray path = QFile::encodeName(DataFolders::root() + QStringLiteral("/video-process-report.%1.%2")
                                                  .arg(QCoreApplication::applicationPid()).arg(++count));
    return ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

}

void MoviePlayer::setProgram(const QString &path) { programSet() = path; }

void MoviePlayer::setProgramArguments(const QStringList &arguments) { programArgumentsSet() = arguments; }

void MoviePlayer::setWatchedOnly(bool watchedOnly) { g_watchedOnly = watchedOnly; }

void MoviePlayer::stallForTests(bool stalled) { g_stalledForTests = stalled; }

qint64 MoviePlayer::configuredMemoryLimitMb()
{
    bool number = false;
    const qint64 configured = AppConfig::instance().value(QStringLiteral("VIDEO_MEMORY_MB")).trimmed().toLongLong(&number);
    if (!number || configured <= 0)
        return MostMemoryMb;
    return qBound(kLeastMemoryMb, configured, MostMemoryMb);
}

QString MoviePlayer::program()
{
    if (!programSet().isEmpty())
        return programSet();
    const QString found = programFor(QCoreApplication::applicationDirPath());
    // None found: the path beside the app, which then fails to start and says so.
    return found.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/qiyu-video") : found;
}

QString MoviePlayer::programFor(const QString &appFolder)
{
    const QString places[] = {QStringLiteral("."), QStringLiteral(QIYU_VIDEO_FROM_APP)};
    for (const QString &place : places) {
        const QFileInfo candidate(QDir::cleanPath(appFolder + u'/' + place + QStringLiteral("/qiyu-video")));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return {};
}

MoviePlayer::MoviePlayer(QObject *parent) : QObject(parent), m_presenter(new QTimer(this))
{
    m_presenter->setSingleShot(true);
    m_presenter->setTimerType(Qt::PreciseTimer);
    connect(m_presenter, &QTimer::timeout, this, &MoviePlayer::present);
}

MoviePlayer::~MoviePlayer() { stopProcess(); }

qint64 MoviePlayer::processId() const { return m_process ? m_pid : 0; }

qint64 MoviePlayer::ownTimeMs() const { return Scheduler::current().nowMs() - m_readyMs; }

int MoviePlayer::processesRunning() { return SpawnedProcess::running(); }

bool MoviePlayer::hasSound() const { return m_soundTrack && m_soundDevice; }

qint64 MoviePlayer::soundLatencyMs() const { return m_sound ? m_sound->deviceLatencyMs() : 0; }

void MoviePlayer::play(int video, QSize box)
{
    if (m_process || m_done) {
        if (video >= 0)
            ::close(video);
        return;
    }
    const QString path = program();
    const VideoWire::Slots layout{qBound(1, box.width(), int(VideoWire::MaxBoxSide)),
                                  qBound(1, box.height(), int(VideoWire::MaxBoxSide)), uint32_t(slotsFor(box)),
                                  SoundSlots};
    int pair[2] = {-1, -1};
    int memory = -1;
    int report = -1;
    void *mapped = MAP_FAILED;
    const auto giveUp = [&](Failure failure) {
        for (int fd : {video, pair[0], pair[1], memory, report})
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
    memory = VideoWire::makeSharedMemory(layout.totalBytes());
    if (memory < 0 || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0
        || (mapped = ::mmap(nullptr, layout.totalBytes(), PROT_READ, MAP_SHARED, memory, 0)) == MAP_FAILED) {
        giveUp(Failure::MissingPart);
        return;
    }

    m_box = QSize(layout.boxWidth, layout.boxHeight);
    m_slots = int(layout.count);
    m_socket = pair[0];
    m_shared = static_cast<const uchar *>(mapped);
    m_sharedBytes = qsizetype(layout.totalBytes());

    QStringList arguments = {QStringLiteral("--box"), QStringLiteral("%1x%2").arg(layout.boxWidth).arg(layout.boxHeight),
                             QStringLiteral("--slots"), QString::number(layout.count),
                             QStringLiteral("--sound-slots"), QString::number(layout.soundCount),
                             QStringLiteral("--parent"), QString::number(::getpid())};
    // The limit the process starts with is the one it is watched by.
    m_limitMb = configuredMemoryLimitMb();
    const bool limited = !kSanitized && !g_watchedOnly;
    if (limited)
        arguments << QStringLiteral("--memory-mb") << QString::number(m_limitMb);
    if (!programSet().isEmpty())
        arguments << programArgumentsSet();
    // The socket, the copy read-only and the shared memory (and, in a sanitizer build, where its
    // reports go), and nothing else of the app's; and the socket its threads are bounded on.
    QList<int> descriptors{pair[1], video, memory};
    report = openReportFile();
    if (report >= 0)
        descriptors << report;
    m_process = SpawnedProcess::start(path, arguments, descriptors, processEnvironment(),
                                      {VideoWire::ThreadsFd, VideoWire::MostThreads});
    for (int fd : {pair[1], video, memory, report})
        if (fd >= 0)
            ::close(fd);
    if (!m_process) {
        stopProcess();
        QMetaObject::invokeMethod(this, [this] { tellFailure(Failure::MissingPart); }, Qt::QueuedConnection);
        return;
    }
    // The process starts in a moment: what the app says meanwhile waits in the socket for it.
    m_limited = limited;
    connect(m_process, &SpawnedProcess::started, this, &MoviePlayer::processStarted);
    connect(m_process, &SpawnedProcess::couldNotStart, this, [this] { failNow(Failure::MissingPart); });
    connect(m_process, &SpawnedProcess::ended, this, &MoviePlayer::processEnded);

    m_sound = new VideoSound(this);
    connect(m_sound, &VideoSound::deviceFound, this, [this](bool found) { m_soundDevice = found; });
    // The clock is the sound the reader hears, or the system's where none plays.
    connect(m_sound, &VideoSound::heard, this, [this](qint64 positionUs, qint64 atUs, bool moving, quint32 generation) {
        if (generation != m_seekGeneration || m_seeking || m_soundOff)
            return;
        m_clock.heard(positionUs, atUs, moving, monotonicUs());
        present();
    });
    connect(m_sound, &VideoSound::drained, this, [this] {
        if (!m_soundPlaying)
            return;
        m_soundPlaying = false;
        finishIfPlayed();
    });
    connect(m_sound, &VideoSound::standing, this, [this](bool standing) { setAwaitingPart(m_soundStanding, standing); });
    connect(m_sound, &VideoSound::off, this, [this] {
        m_soundOff = true;
        m_soundDevice = false;
        m_clock.soundOff(monotonicUs());
        m_sound->setClock(clockMs());
        present();
    });
    connect(m_sound, &VideoSound::back, this, [this] {
        if (!m_soundOff || m_done)
            return;
        // The sound goes on from where the clock stands, and the clock waits for it there.
        m_soundOff = false;
        m_clockToldMs = -1;
        m_sound->restartAt(clockMs());
        if (m_soundTrack)
            m_clock.soundOn(monotonicUs());
        present();
    });
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readProcess(false); });
    m_writable = new QSocketNotifier(m_socket, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &MoviePlayer::flushOutbox);
    m_floodClock.start();
    flushOutbox();
}

void MoviePlayer::processStarted()
{
    m_pid = m_process->pid();
    if (m_limited) {
        // The system's limit, set by the app as well (the process sets it itself before it
        // reads a byte of the video).
        const rlimit data{rlim_t(m_limitMb) << 20, rlim_t(m_limitMb) << 20};
        ::prlimit(pid_t(m_pid), RLIMIT_DATA, &data, nullptr);
    }
    // Watched from the moment it runs: how long the system took to start it is not its own.
    m_ownHeardMs = ownTimeMs();
    m_watchedAtMs = Scheduler::current().nowMs();
    m_watch = Scheduler::current().scheduleRepeating(WatchEveryMs, this, [this] { watch(); });
    emit started();
}

void MoviePlayer::tellCame(qint64 received, qint64 length, bool complete, bool failed)
{
    VideoWire::Came came;
    came.received = qMax<qint64>(0, received);
    came.length = qMax(came.received, length);
    came.state = failed ? VideoWire::Came::Failed : complete ? VideoWire::Came::Complete : VideoWire::Came::Coming;
    if (m_aheadFrom > came.received && m_aheadTo > m_aheadFrom && m_aheadTo <= came.length) {
        came.aheadFrom = m_aheadFrom;
        came.aheadTo = m_aheadTo;
    }
    m_allCame = complete && !failed;
    // Bytes the fetch brought are headway the process cannot make up: the fetch's own bounds
    // (its time limit, its length) end them.
    if (came.received > m_receivedTold || (came.aheadTo > came.aheadFrom && came.aheadTo > m_aheadTold)) {
        m_receivedTold = std::max<qint64>(m_receivedTold, came.received);
        m_aheadTold = std::max<qint64>(m_aheadTold, came.aheadTo);
        ++m_progress;
    }
    send(came);
}

void MoviePlayer::setPaused(bool paused)
{
    if (m_done || paused == m_paused)
        return;
    if (m_sound)
        m_sound->setPaused(paused);
    m_stillMs = 0;
    m_clock.setPaused(paused, monotonicUs());
    tellPaused(paused);
    present();
}

void MoviePlayer::seek(qint64 ms)
{
    if (m_done)
        return;
    const qint64 to = qBound<qint64>(0, ms, m_duration > 0 ? m_duration : qMax<qint64>(0, ms));
    if (m_process) {
        // Pictures and sound of the old place still on their way are left out until the process
        // says it stands at the new one.
        send(VideoWire::Seek{to, ++m_seekGeneration});
        if (m_sound)
            m_sound->flush(m_seekGeneration, to);
        // The old place's pictures and sound go back unseen.
        while (!m_due.empty())
            giveBack();
        while (!m_heldSound.empty()) {
            send(VideoWire::SoundReleased{m_heldSound.front()});
            m_heldSound.pop_front();
        }
        m_allSent = false;
        m_cut = false;
        m_soundPlaying = false;
        m_behindToldMs = m_clockToldMs = -1;
        m_stillMs = 0;
        tellSeeking(true);
        // What it waited for was at the old place; what it waits for at the new one it says of
        // that place (a status of this seek's generation).
        tellAwaiting(false);
    }
    tellPosition(to);
}

void MoviePlayer::send(const VideoWire::Message &message)
{
    using namespace VideoWire;
    // A slot given back is the process's until it fills it again: it is not given back twice.
    if ((std::holds_alternative<Released>(message) || std::holds_alternative<SoundReleased>(message)) && releaseQueued(message))
        return;
    // What is behind at an older place means nothing at the new one: it goes with the seek.
    if (std::holds_alternative<Seek>(message))
        m_outbox.erase(std::remove_if(m_outbox.begin(), m_outbox.end(),
                                      [](const auto &queued) { return std::holds_alternative<Behind>(queued.first); }),
                       m_outbox.end());
    // The newest word of how far the copy has come, of where to go and of what is behind replaces
    // one of its kind not yet sent; every other word is sent in its turn.
    if (std::holds_alternative<Came>(message) || std::holds_alternative<Seek>(message) || std::holds_alternative<Behind>(message)) {
        const auto same = std::find_if(m_outbox.begin(), m_outbox.end(),
                                       [&message](const auto &queued) { return queued.first.index() == message.index(); });
        if (same != m_outbox.end()) {
            *same = {message, write(message)};
            flushOutbox();
            return;
        }
    }
    m_outbox.emplace_back(message, write(message));
    flushOutbox();
}

bool MoviePlayer::releaseQueued(const VideoWire::Message &release) const
{
    return std::any_of(m_outbox.begin(), m_outbox.end(), [&release](const auto &queued) {
        if (const auto *picture = std::get_if<VideoWire::Released>(&release))
            if (const auto *waiting = std::get_if<VideoWire::Released>(&queued.first))
                return waiting->slot == picture->slot;
        if (const auto *sound = std::get_if<VideoWire::SoundReleased>(&release))
            if (const auto *waiting = std::get_if<VideoWire::SoundReleased>(&queued.first))
                return waiting->slot == sound->slot;
        return false;
    });
}

void MoviePlayer::flushOutbox()
{
    while (m_socket >= 0 && !m_outbox.empty()) {
        const std::vector<char> &bytes = m_outbox.front().second;
        const ssize_t n = ::send(m_socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // the rest once the socket has room
        if (n < 0) {
            m_outbox.clear(); // the process has gone: its end says the rest
            break;
        }
        m_outbox.pop_front();
    }
    if (m_writable)
        m_writable->setEnabled(m_socket >= 0 && !m_outbox.empty());
}

void MoviePlayer::readProcess(bool all)
{
    char bytes[VideoWire::MaxMessageBytes + 1];
    bool failedBefore = false;
    for (int i = 0; (all || i < kMessagesAtATime) && m_socket >= 0 && !m_done; ++i) {
        // A message longer than any there is says so by its length, and is refused.
        const ssize_t n = ::recv(m_socket, bytes, sizeof bytes, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0) {
            // The process went with words of the app's unread (ECONNRESET): the error is told
            // once, and what the process said before it went is still there to read.
            if (failedBefore)
                break;
            failedBefore = true;
            continue;
        }
        failedBefore = false;
        if (n == 0) {
            // The process closed its end: its exit says the rest.
            if (m_notifier)
                m_notifier->setEnabled(false);
            break;
        }
        if (flooding()) {
            failNow(Failure::Unreadable);
            return;
        }
        if (!take(bytes, qsizetype(n))) {
            failNow(Failure::Unreadable);
            return;
        }
    }
    present();
}

bool MoviePlayer::flooding()
{
    // Allowance for messages: a burst, and FloodPerSecond more each second of real time.
    const qint64 now = m_floodClock.elapsed();
    m_floodAllowance = qMin<double>(FloodBurst, m_floodAllowance + double(now - m_floodAtMs) * FloodPerSecond / 1000.0);
    m_floodAtMs = now;
    m_floodAllowance -= 1;
    return m_floodAllowance < 0;
}

bool MoviePlayer::take(const char *bytes, qsizetype size)
{
    const std::optional<VideoWire::Message> message = VideoWire::read(bytes, size_t(size));
    if (!message || VideoWire::fromApp(*message))
        return false;
    m_ownHeardMs = ownTimeMs();
    if (const auto *hello = std::get_if<VideoWire::Hello>(&*message))
        return (m_hello = hello->version == VideoWire::Version);
    if (!m_hello)
        return false;
    if (const auto *opened = std::get_if<VideoWire::Opened>(&*message)) {
        m_videoSize = QSize(opened->width, opened->height);
        m_soundTrack = opened->sound == VideoWire::Opened::Plays;
        if (!m_opened)
            ++m_progress; // its first answer: the file opened
        tellOpened(opened->durationMs);
        if (opened->sound == VideoWire::Opened::Undecodable && !m_soundUnplayable) {
            m_soundUnplayable = true;
            emit soundCannotPlay();
        }
        return true;
    }
    if (const auto *picture = std::get_if<VideoWire::Picture>(&*message)) {
        if (!layout().holds(*picture))
            return false;
        // A slot the app holds, or one whose giving back has not left the app yet, is not the
        // process's to fill.
        if (releaseQueued(VideoWire::Released{picture->slot})
            || std::any_of(m_due.begin(), m_due.end(), [&](const VideoWire::Picture &p) { return p.slot == picture->slot; }))
            return false;
        // Pictures of the place before a seek go back unseen: no headway towards the new place.
        if (m_seeking) {
            send(VideoWire::Released{picture->slot});
            return true;
        }
        m_due.push_back(*picture);
        // What it hands on it did not wait for: it awaits no bytes, whatever its last status said.
        tellAwaiting(false);
        return true;
    }
    if (const auto *sound = std::get_if<VideoWire::Sound>(&*message)) {
        if (!layout().holds(*sound) || releaseQueued(VideoWire::SoundReleased{sound->slot})
            || std::find(m_heldSound.begin(), m_heldSound.end(), sound->slot) != m_heldSound.end())
            return false;
        if (m_seeking) {
            send(VideoWire::SoundReleased{sound->slot});
            return true;
        }
        // Sound is headway by what its bytes carry, a slot's length at a time, whatever place it
        // says it has: a place is only the process's word, and pieces of a frame each would
        // otherwise be headway as fast as the app takes them. The device plays what came in its
        // time, so that a process that makes the reader hear its sound makes headway.
        const qint64 soundStepsBefore = m_soundCameBytes / qint64(VideoWire::SoundSlotBytes);
        m_soundCameBytes += sound->bytes;
        if (m_soundCameBytes / qint64(VideoWire::SoundSlotBytes) > soundStepsBefore)
            ++m_progress;
        m_soundCameToMs = qMax(m_soundCameToMs, sound->positionMs + VideoWire::SoundFormat::msFor(sound->bytes));
        takeSound(*sound);
        tellAwaiting(false);
        m_heldSound.push_back(sound->slot);
        releaseSound();
        return true;
    }
    if (const auto *status = std::get_if<VideoWire::Status>(&*message)) {
        if (status->generation > m_seekGeneration)
            return false; // a place of no seek of the app's
        m_peakKb = qMax(m_peakKb, status->peakKb);
        // What it says of its decoding is no headway: any number can be said.
        // What it awaits at a place before the last seek is nothing the reader waits for.
        if (status->generation == m_seekGeneration)
            tellAwaiting(status->awaiting);
        if (status->wantedAt != m_wantedAt) {
            m_wantedAt = status->wantedAt;
            if (m_wantedAt >= 0)
                emit bytesWanted(m_wantedAt);
        }
        return true;
    }
    if (const auto *sought = std::get_if<VideoWire::Sought>(&*message)) {
        if (sought->generation > m_seekGeneration)
            return false; // no seek of the app's
        if (sought->generation == m_seekGeneration && m_seeking) {
            ++m_progress;
            m_stillMs = 0;
            m_clock.begin(sought->positionMs, soundKeepsTime(), monotonicUs());
            m_placeUnshown = true;
            m_shownMs = m_shownBeforeMs = m_soundCameToMs = -1;
            m_soundCameBytes = 0;
            tellSeeking(false);
            tellPosition(sought->positionMs);
        }
        return true;
    }
    if (const auto *ended = std::get_if<VideoWire::Ended>(&*message)) {
        m_peakKb = qMax(m_peakKb, ended->peakKb);
        // The end of the place before a seek is no end.
        if (!m_seeking) {
            if (!m_allSent)
                ++m_progress;
            allSent(ended->cut != 0);
        }
        return true;
    }
    if (std::holds_alternative<VideoWire::SoundLost>(*message)) {
        // Its sound turned to silence mid-way: never a silent video without a word.
        if (!m_soundUnplayable) {
            m_soundUnplayable = true;
            emit soundCannotPlay();
        }
        return true;
    }
    if (const auto *failed = std::get_if<VideoWire::Failed>(&*message)) {
        m_peakKb = qMax(m_peakKb, failed->peakKb);
        m_lastWord = true;
        failNow(Failure::Unreadable);
        return true;
    }
    return false;
}

void MoviePlayer::takePicture(const VideoWire::Picture &p)
{
    // Copied out at once, so that the slot goes back to the process; the slot was checked to
    // hold the picture. Into the picture shown before the last where nothing holds it any more,
    // so that a playing video allocates no picture after its first two.
    QImage image = std::exchange(m_spare, QImage());
    if (image.size() != QSize(p.width, p.height) || !image.isDetached())
        image = QImage(p.width, p.height, QImage::Format_RGB32);
    const uchar *from = m_shared + qsizetype(p.slot) * qsizetype(std::size_t(m_box.width()) * std::size_t(m_box.height()) * 4);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), from + qsizetype(y) * p.stride, size_t(p.width) * 4);
    send(VideoWire::Released{p.slot});
    // A picture shown that carries the place on is headway; one at a time shown already is not
    // (pictures the clock has passed would show one by one, as fast as they come).
    if (p.positionMs > m_shownMs)
        ++m_progress;
    m_shownBeforeMs = std::exchange(m_shownMs, p.positionMs);
    QImage shown = m_picture;
    tellPicture(image);
    m_spare = std::move(shown);
}

void MoviePlayer::present()
{
    if (m_done || !m_shared || (g_stalledForTests && m_shown > 0))
        return;
    const qint64 now = monotonicUs();
    // The first picture of a place shows as soon as it is there, as a still (also while paused,
    // or before the sound is heard); the clock begins with it at the start of the file's timeline.
    if (m_placeUnshown && !m_due.empty()) {
        m_placeUnshown = false;
        if (!m_clock.begun())
            m_clock.begin(0, soundKeepsTime(), now);
        takePicture(m_due.front());
        m_due.pop_front();
    }
    if (!m_due.empty())
        m_clock.nextPicture(m_due.front().positionMs, now);
    // Each picture at its time; one whose successor is due too is dropped.
    const qint64 clockUs = m_clock.videoUs(now);
    while (m_due.size() > 1 && m_due[1].positionMs * 1000 <= clockUs)
        giveBack();
    if (!m_due.empty() && m_due.front().positionMs * 1000 <= clockUs) {
        takePicture(m_due.front());
        m_due.pop_front();
    }
    releaseSound();
    tellBehind();
    // Until the next is due, while the clock runs; or until it runs on its own.
    m_presenter->stop();
    if (m_due.empty()) {
        if (m_allSent) {
            finishIfPlayed();
            return;
        }
        // Without sound keeping the time the clock runs no further than the last picture lasts
        // (as long as the gap before it), until the next has come: the time shown is one the
        // pictures reached. Where the video has sound the clock carries it too (the device gone,
        // it goes as the clock reaches it): as far as the sound that came.
        if (m_shownMs >= 0) {
            const qint64 lastsMs = m_shownBeforeMs >= 0 ? std::clamp<qint64>(m_shownMs - m_shownBeforeMs, 0, VideoClock::LateUs / 1000) : 0;
            m_clock.awaitPicture(qMax(m_shownMs + lastsMs, m_soundCameToMs), now);
        }
        return;
    }
    qint64 atUs = -1;
    if (m_clock.running(now))
        atUs = now + (m_due.front().positionMs * 1000 - clockUs);
    else if (m_clock.runsOnItsOwnAtUs() >= 0)
        atUs = m_clock.runsOnItsOwnAtUs();
    if (atUs >= 0)
        m_presenter->start(int(std::clamp<qint64>((atUs - now + 999) / 1000, 0, 60000)));
}

void MoviePlayer::giveBack()
{
    send(VideoWire::Released{m_due.front().slot});
    m_due.pop_front();
}

void MoviePlayer::releaseSound()
{
    // The device wants more while less than it may hold ahead waits for it; where no sound plays,
    // the sound goes as the clock reaches it.
    while (!m_heldSound.empty() && m_sound && m_sound->queuedMs() < VideoSound::AheadMs) {
        send(VideoWire::SoundReleased{m_heldSound.front()});
        m_heldSound.pop_front();
    }
}

void MoviePlayer::tellBehind()
{
    if (m_seeking || m_paused || !m_sound)
        return;
    const qint64 ms = clockMs();
    if (m_clock.followsSound()) {
        if (m_behindToldMs < 0 || ms - m_behindToldMs >= kTellClockEveryMs) {
            m_behindToldMs = ms;
            send(VideoWire::Behind{ms, m_seekGeneration});
        }
    } else if ((m_soundOff || (m_soundTrack && m_clock.running(monotonicUs()))) && (m_clockToldMs < 0 || std::abs(ms - m_clockToldMs) >= kTellClockEveryMs)) {
        // No sound plays, or the clock runs on without its first word (a stream its server has not
        // made yet): what the pictures pass is not to be heard after them.
        m_clockToldMs = ms;
        m_sound->setClock(ms);
    }
}

int MoviePlayer::slotsFor(QSize box)
{
    const qint64 slotBytes = qint64(qMax(1, box.width())) * qMax(1, box.height()) * 4;
    return int(std::clamp<qint64>(SlotsBytes / slotBytes, LeastSlots, MostSlots));
}

VideoWire::Slots MoviePlayer::layout() const
{
    return {m_box.width(), m_box.height(), uint32_t(m_slots), SoundSlots};
}

qint64 MoviePlayer::clockMs() const { return m_clock.videoUs(monotonicUs()) / 1000; }

bool MoviePlayer::soundKeepsTime() const { return m_soundTrack && !m_soundOff; }

void MoviePlayer::takeSound(const VideoWire::Sound &s)
{
    if (!m_sound)
        return;
    m_sound->play(QByteArray(reinterpret_cast<const char *>(m_shared + layout().soundOffset(s.slot)), qsizetype(s.bytes)),
                  s.positionMs);
}

qint64 MoviePlayer::burntWhileWaitingMs(qint64 ranMs, qint64 passedMs, int processors)
{
    // The share is of one processor: of all of them, a machine of many would excuse a burning
    // process for good.
    return ranMs * kIdleShare >= passedMs ? ranMs / std::max(1, processors) : 0;
}

void MoviePlayer::watch()
{
    if (!m_process || m_done)
        return;
    // What it said while the main thread was busy elsewhere was said: read before it is judged.
    readProcess(false);
    if (m_done)
        return;
    flushOutbox();
    if (!m_seeking)
        tellPosition(clockMs());
    tellBehind();
    if (const std::optional<Memory> memory = memoryOf(m_pid)) {
        m_peakKb = qMax(m_peakKb, memory->peakKb);
        if (memory->residentKb > (m_limitMb + ResidentAboveLimitMb) << 10) {
            ++m_looksPastMemory;
            failNow(Failure::Unreadable);
            return;
        }
    }
    // More threads than decoding needs (it can make none once they stand, but a file could make
    // them before): ended at once, before its threads are looked at one by one.
    const std::optional<Count> count = countOf(m_pid);
    if (count && count->threads > VideoWire::MostThreads) {
        ++m_looksPastThreads;
        failNow(Failure::Unreadable);
        return;
    }
    const qint64 cpuMs = count ? count->cpuMs : 0;
    const qint64 burnt = qMax<qint64>(0, cpuMs - std::exchange(m_cpuMs, cpuMs));
    // Its own time since the last look: what passed less what kept it from the processors it may
    // use meanwhile (the most any of its threads stood waiting, but never more than the time it
    // did not have them all: its own threads queueing behind each other excuse nothing).
    const qint64 now = Scheduler::current().nowMs();
    const qint64 passed = qMax<qint64>(0, now - std::exchange(m_watchedAtMs, now));
    // Waiting for bytes takes no processor: one that burns it while it says so is doing something
    // else.
    m_burntAwaitingMs = m_awaiting ? m_burntAwaitingMs + burnt : 0;
    if (m_burntAwaitingMs >= BurntAwaitingMs) {
        failNow(Failure::Unreadable);
        return;
    }
    const QHash<qint64, ThreadWaits::Thread> threads = ThreadWaits::threadsOf(m_pid);
    const qint64 waited = m_threadWaits.look(threads, passed);
    const int processors = ThreadWaits::processorsOf(threads.keys());
    // What it ran: its threads' own figures, or the kernel's count of the whole process less a
    // tick of its clock (which also counts threads gone since the last look).
    static const qint64 tickMs = 1000 / qMax<long>(1, ::sysconf(_SC_CLK_TCK));
    const qint64 ran = qMax(m_threadWaits.ranMs(), burnt - tickMs);
    const qint64 excused = ThreadWaits::excusedMs(waited, passed, ran, processors);
    m_readyMs += excused;
    // Headway is only what the app sees for itself: a picture shown, sound by the length it
    // carries, a seek answered, the file opened, the end of a place said, bytes the fetch brought. Its
    // words go on whatever its decoder does: one that makes none while it may (slots free, the
    // bytes it needs there, playback neither paused nor over) is stuck after StillMs of its own
    // time (SeekStillMs on its way to a seek's place). A seek is answered also while paused or
    // while the sound device stands: the process makes its way to the place or waits for the
    // place's bytes (and says so of that place). One
    // that does neither answers no seek, and is stuck as any other. While it may make none (the
    // reader paused, the slots all held, the sound device standing, the place all sent), what it
    // burns counts: its processor time over the processors it may use, where it burns more than
    // an idle process does.
    const bool slotsFree = int(m_due.size()) < m_slots && (!m_soundTrack || int(m_heldSound.size()) < SoundSlots);
    const bool waits = m_awaiting || (!m_seeking && (m_paused || m_soundStanding));
    const bool mayProgress = m_hello && !waits && !m_allSent && slotsFree;
    if (m_progress != m_watchedProgress)
        m_stillMs = 0;
    else if (mayProgress)
        m_stillMs += passed - excused;
    else if (m_hello)
        m_stillMs += burntWhileWaitingMs(ran, passed, processors);
    m_watchedProgress = m_progress;
    // Before its first word it is loading its libraries, which a busy machine may take long over;
    // afterwards it speaks four times a second.
    if (m_stillMs >= (m_seeking ? SeekStillMs : StillMs) || ownTimeMs() - m_ownHeardMs > (m_hello ? SilentMs : StartMs))
        failNow(Failure::Unreadable);
}

void MoviePlayer::processEnded()
{
    if (m_done)
        return;
    // Whatever it said before it went is read first, all of it, whatever order the app heard
    // its words and its end in: a process that said why it ended has said so.
    readProcess(true);
    if (m_done || m_lastWord)
        return;
    if (m_allSent) {
        // It went once all was sent: what it sent plays out.
        endProcess();
        finishIfPlayed();
        return;
    }
    const bool started = m_hello;
    stopProcess();
    tellFailure(started ? Failure::Unreadable : Failure::MissingPart);
}

void MoviePlayer::allSent(bool cut)
{
    if (m_allSent)
        return;
    m_allSent = true;
    m_cut = cut;
    // Nothing more is to come of this place. The pictures it sent still show at their times and
    // its last sound plays out, unless its device has gone: the end comes once both are done.
    if (m_sound && m_soundTrack && !m_soundOff) {
        m_soundPlaying = true;
        m_sound->finish();
    }
    // The sound still held goes to the device.
    while (!m_heldSound.empty()) {
        send(VideoWire::SoundReleased{m_heldSound.front()});
        m_heldSound.pop_front();
    }
    present();
    finishIfPlayed();
}

void MoviePlayer::finishIfPlayed()
{
    if (!m_allSent || m_done || !m_due.empty() || m_soundPlaying || m_paused)
        return;
    const bool cut = m_cut;
    stopProcess();
    // What came has played: the rest, which the fetch gave up on, cannot.
    if (cut)
        tellFailure(Failure::Unfetched);
    else
        tellEnded();
}

void MoviePlayer::failNow(Failure failure)
{
    stopProcess();
    tellFailure(failure);
}

void MoviePlayer::stopProcess()
{
    endProcess();
    m_presenter->stop();
    m_due.clear();
    m_heldSound.clear();
    m_outbox.clear();
    // Possibly from within its own signal (its sound has played out).
    if (m_sound) {
        disconnect(m_sound, nullptr, this, nullptr);
        std::exchange(m_sound, nullptr)->deleteLater();
    }
    if (m_shared) {
        ::munmap(const_cast<uchar *>(m_shared), size_t(m_sharedBytes));
        m_shared = nullptr;
    }
}

void MoviePlayer::endProcess()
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
    delete m_writable;
    m_writable = nullptr;
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void MoviePlayer::tellPosition(qint64 ms)
{
    if (ms == m_position)
        return;
    m_position = ms;
    emit positionChanged(ms);
}

void MoviePlayer::tellOpened(qint64 durationMs)
{
    m_opened = true;
    tellDuration(durationMs);
}

void MoviePlayer::tellDuration(qint64 ms)
{
    if (ms == m_duration)
        return;
    m_duration = ms;
    emit durationChanged(ms);
}

void MoviePlayer::tellPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged(paused);
}

void MoviePlayer::tellAwaiting(bool awaiting) { setAwaitingPart(m_awaiting, awaiting); }

void MoviePlayer::tellSeeking(bool seeking) { setAwaitingPart(m_seeking, seeking); }

void MoviePlayer::setAwaitingPart(bool &part, bool value)
{
    const bool was = isAwaiting();
    part = value;
    if (isAwaiting() != was)
        emit awaitingChanged(isAwaiting());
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
