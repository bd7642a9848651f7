// The player hunt: the real movie player, its real video process (sealed) and its real sound
// against sound servers of the hunt's own (a PulseAudio and a PipeWire, see TestSoundServer),
// fed by a loopback server that sends whole, trickles, stalls, closes (the fetch takes it up
// again with a range request, as the app's does), refuses ranges (the whole file again), stalls
// 15 s on every connection, or never sends the rest; driven by a seeded random walk: videos
// opened, seeks near the download front and far from it, Space and the arrows as the player's
// screen takes them, a pause held, 完成, the sound server stood still, killed and started again,
// the stream moved to another device, the app's main thread kept busy for a moment, over clips of
// several kinds. Every clip is good, and every server but the one that never sends the rest
// delivers the whole clip in the end, so at every step:
//   - a video never fails, and never ends before its end; where its server never sends the rest
//     it plays what came and only then says it cannot be fetched (Unfetched, "无法获取视频"),
//     once its fetch has given up, as far as what came plays (FFmpeg's own reading of the clip,
//     CLIP.frames beside it, says how far that is);
//   - the player's clock and its position never go back but at a seek, or where the clip's sound
//     does not play (its server gone) to a picture held up, never behind the one shown (without
//     sound the clock runs no further than the pictures and the sound that came, and a picture
//     that comes more than VideoClock::LateUs after it passed moves it back; a video without a
//     sound track stands for its pictures, so its clock never goes back);
//   - a video that plays, unpaused, shows a new picture, ends, or says it awaits bytes still to
//     come, within kGoesOnWithinMs of its process's own time (the walk holds still while one has
//     shown none for a second, so that the patience is not cut short by 完成; and it closes none
//     whose server stalls on every connection before all of it came);
//   - a pause held means the server has the stream corked and the ear hears nothing of it;
//   - after 完成 (or the end) no video process, no stream, no connection to the sound server and
//     no connection to the video's server is left (within the patience of a busy machine);
//   - the player's outbox stays within its bound, the app's memory within its bound;
//   - the seal's log names no call, and no video process's sanitizer reported anything;
//   - the main thread never stops answering (the crash hunt's watchdog).
// A fault prints "FAULT: ..." with the walk's last steps and ends the run with 1.
//
//   qiyu_player_hunt [--seed N] [--seconds S] [--steps N] [--step-ms MS] [--clips DIR]
//                    [--without-slow-stall]   (no server that stalls 15 s on every connection)
//                    [--program PATH --program-fault KIND]   (its self-checks: a faulty process)
//                    [--player-fault stall]   (and a player that stops showing pictures)
//
// Every step is logged ("seed N step K: ..."); the walk's choices come from the seed alone, so a
// run replays from --seed N (--steps K to stop at step K), the machine's timing aside.
#include "../Watchdog.h"

#include "net/HttpTransport.h"
#include "net/VideoDownload.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/wire/MonotonicClock.h"
#include "support/ProcessWatch.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSoundServer.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <tuple>

#include <csignal>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLAYER_HUNT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLAYER_HUNT_SANITIZED 1
#endif

namespace {

const QString kAppName = QStringLiteral("栖屿");
// The arrows' step, as the player's screen takes them.
constexpr qint64 kArrowStepMs = 5000;
// The network layer's idle limit here: a stall longer than it makes the fetch take up again.
constexpr int kIdleMs = 1500;
// What the app's own memory may reach (a sanitizer's shadow and quarantine counted).
#ifdef PLAYER_HUNT_SANITIZED
constexpr qint64 kMostAppMb = 4096;
#else
constexpr qint64 kMostAppMb = 1024;
#endif
// A sample of the ear louder than this is heard sound (the clips' tone is far above it).
constexpr int kHeard = 1500;
// A video that plays shows a new picture, ends or awaits bytes within this much of its process's
// own time (MoviePlayer::ownTimeMs: what a busy machine kept from it does not count).
constexpr qint64 kGoesOnWithinMs = 60000;
// The walk holds still while a video has shown nothing new for this long (its sound server up), so
// that it is judged, not closed.
constexpr qint64 kHoldAfterMs = 1000;
// The server that stalls on every connection says nothing for so long each time.
constexpr int kSlowStallMs = 15000;
// A copy cut short plays at least as far as FFmpeg's reading of what came, less this (the last
// pictures of a group that cannot be decoded without what did not come).
constexpr qint64 kCutMarginMs = 500;

std::atomic<int> g_sealNamedCalls{0};
QStringList g_sealLines;
QtMessageHandler g_previousHandler = nullptr;

void noteMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("is off its list"))) {
        ++g_sealNamedCalls;
        g_sealLines << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

qint64 residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Connections of this process to the loopback port `port` still open on the client's side
// (established, connecting, or closed by the server and not yet by the client).
int openConnectionsTo(int port, QStringList *states = nullptr)
{
    // This process's sockets (the tables list the whole machine's).
    QSet<QByteArray> mine;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[128] = {};
        const ssize_t n = ::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target, sizeof target - 1);
        const QByteArray link(target, n > 0 ? qsizetype(n) : 0);
        if (link.startsWith("socket:["))
            mine.insert(link.mid(8, link.size() - 9));
    }
    int open = 0;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() < 10 || !mine.contains(fields[9]))
                continue;
            const int remotePort = fields[2].mid(fields[2].lastIndexOf(':') + 1).toInt(nullptr, 16);
            const QByteArray state = fields[3];
            if (remotePort == port && (state == "01" || state == "02" || state == "08")) {
                ++open;
                if (states)
                    *states << QString::fromLatin1(state == "01" ? "established" : state == "02" ? "connecting" : "closed by the server only");
            }
        }
    }
    return open;
}

struct Args
{
    quint64 seed = 1;
    int seconds = 60;
    qint64 steps = 0;
    int stepMs = 150;
    QString clips = QStringLiteral(QIYU_HUNT_CLIPS_DIR);
    QString program = QStringLiteral(QIYU_VIDEO_PROGRAM);
    QString programFault;
    QString playerFault;
    bool slowStall = true;
};

Args parseArgs(int argc, char **argv)
{
    Args a;
    bool ok = false;
    if (const int seed = qEnvironmentVariableIntValue("QIYU_HUNT_SEED", &ok); ok)
        a.seed = quint64(seed);
    if (const int seconds = qEnvironmentVariableIntValue("QIYU_HUNT_SECONDS", &ok); ok)
        a.seconds = seconds;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--without-slow-stall") {
            a.slowStall = false;
            continue;
        }
        if (i + 1 >= argc)
            break;
        const QByteArray value(argv[++i]);
        if (arg == "--seed")
            a.seed = value.toULongLong();
        else if (arg == "--seconds")
            a.seconds = value.toInt();
        else if (arg == "--steps")
            a.steps = value.toLongLong();
        else if (arg == "--step-ms")
            a.stepMs = value.toInt();
        else if (arg == "--clips")
            a.clips = QString::fromLocal8Bit(value);
        else if (arg == "--program")
            a.program = QString::fromLocal8Bit(value);
        else if (arg == "--program-fault")
            a.programFault = QString::fromLocal8Bit(value);
        else if (arg == "--player-fault")
            a.playerFault = QString::fromLocal8Bit(value);
    }
    return a;
}

// How the video's server sends the clip (each connection closed after its answer, so that none
// of the app's may stay open once the video has gone): each answer (the first and every resume) sends from its
// start (or the range asked) `first` bytes at once, then the rest as the way says.
struct Serving
{
    // Close: the first answer closes short, a resume brings the rest; NoRanges: the same, but every
    // answer is the whole file (200), whatever range was asked; Short: the first answer closes
    // short and every later one brings no byte, so that the fetch gives up; SlowStall: every
    // answer says nothing for kSlowStallMs (after the first's first bytes), then sends the rest.
    enum Way { Whole, Trickle, Stall, Close, NoRanges, Short, SlowStall } way = Whole;
    static constexpr int Ways = 7;
    qint64 first = 0;  // bytes sent at once by the first answer
    int chunk = 0;     // Trickle: bytes a piece ...
    int everyMs = 0;   // ... one piece every so often
    int stallMs = 0;   // Stall, SlowStall: no byte for so long (the fetch may take up again meanwhile)
    const char *name() const
    {
        switch (way) {
        case Whole: return "whole";
        case Trickle: return "trickling";
        case Stall: return "stalling";
        case Close: return "closing";
        case NoRanges: return "refusing ranges";
        case Short: return "never sending the rest";
        case SlowStall: return "stalling on every connection";
        }
        return "?";
    }
    // Only this server's fetch may give up: the others deliver the whole clip in the end.
    bool sendsAll() const { return way != Short; }
};

ScriptedHttpServer::Script serve(const QByteArray &video, Serving s, std::shared_ptr<std::atomic<int>> answers)
{
    return [video, s, answers](ScriptedHttpServer::Connection &c) {
        const int answer = answers->fetch_add(1);
        const QByteArray &request = c.request();
        const qsizetype range = request.indexOf("\r\nRange: bytes=");
        const QByteArray length = QByteArray::number(video.size());
        qint64 from = 0;
        if (range >= 0 && s.way != Serving::NoRanges) {
            from = request.mid(range + 15, request.indexOf('-', range + 15) - range - 15).toLongLong();
            if (!c.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"hunt\"", "Connection: close",
                                                       "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                           + QByteArray::number(video.size() - 1) + '/' + length,
                                                       "Content-Length: " + QByteArray::number(video.size() - from)})))
                return;
        } else if (!c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"hunt\"", "Connection: close", "Content-Length: " + length}))) {
            return;
        }
        // Past its first answer, a server that never sends the rest says no more than its head.
        if (s.way == Serving::Short && answer > 0)
            return;
        // A resume gets the rest at once, but for a trickle, which trickles on, and a server that
        // stalls on every connection, which stalls first.
        const qint64 at = answer == 0                                                     ? std::min<qint64>(s.first, video.size())
                          : (s.way == Serving::Trickle || s.way == Serving::SlowStall) ? from
                                                                                         : video.size();
        if (at > from && !c.send(video.mid(from, at - from)))
            return;
        switch (s.way) {
        case Serving::Whole:
            c.send(video.mid(at));
            return;
        case Serving::NoRanges:
            if (answer > 0)
                c.send(video.mid(at));
            return; // the first closes short, as Close's does
        case Serving::Short:
            return;
        case Serving::Trickle:
            for (qint64 next = at; next < video.size(); next += s.chunk)
                if (!c.pause(s.everyMs) || !c.send(video.mid(next, s.chunk)))
                    return;
            return;
        case Serving::Stall:
        case Serving::SlowStall:
            if (c.pause(s.stallMs))
                c.send(video.mid(at));
            return;
        case Serving::Close:
            if (at >= video.size())
                return;
            return; // the connection closes short of the end: the fetch takes up again
        }
    };
}

// Where the file's index (its moov box) ends, walking the top-level boxes; -1 without one.
qint64 indexEndOf(const QByteArray &file)
{
    qint64 at = 0;
    while (at + 8 <= file.size()) {
        const auto *head = reinterpret_cast<const uchar *>(file.constData() + at);
        qint64 size = qFromBigEndian<quint32>(head);
        qint64 headBytes = 8;
        if (size == 1) {
            if (at + 16 > file.size())
                return -1;
            size = qint64(qFromBigEndian<quint64>(head + 8));
            headBytes = 16;
        } else if (size == 0) {
            size = file.size() - at;
        }
        if (size < headBytes)
            return -1;
        if (file.mid(at + 4, 4) == "moov")
            return at + size;
        at += size;
    }
    return -1;
}

class PlayerHunt : public QObject
{
public:
    PlayerHunt(const Args &args, Watchdog &watchdog) : m_args(args), m_watchdog(watchdog), m_random(args.seed)
    {
        for (const QString &name : QDir(args.clips).entryList({QStringLiteral("*.mp4"), QStringLiteral("*.mov")}, QDir::Files, QDir::Name)) {
            QFile file(args.clips + u'/' + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            Clip clip{name, file.readAll()};
            clip.indexEnd = indexEndOf(clip.bytes);
            // What FFmpeg's own reading found in it (make_hunt_clips.sh).
            QFile frames(args.clips + u'/' + name + QStringLiteral(".frames"));
            if (frames.open(QIODevice::ReadOnly)) {
                clip.described = true;
                for (const QByteArray &line : frames.readAll().split('\n')) {
                    if (line.startsWith("sound "))
                        clip.sound = line.mid(6).trimmed() == "1";
                    Clip::Packet packet;
                    int fields = 0;
                    for (const QByteArray &field : line.split('|')) {
                        const QByteArray value = field.mid(field.indexOf('=') + 1);
                        if (field.startsWith("pts_time="))
                            packet.ms = qint64(value.toDouble() * 1000 + 0.5), ++fields;
                        else if (field.startsWith("size="))
                            packet.size = value.toLongLong(), ++fields;
                        else if (field.startsWith("pos="))
                            packet.pos = value.toLongLong(), ++fields;
                    }
                    if (fields == 3)
                        clip.packets.push_back(packet);
                }
                std::sort(clip.packets.begin(), clip.packets.end(), [](const Clip::Packet &x, const Clip::Packet &y) { return x.pos < y.pos; });
            }
            m_clips.push_back(std::move(clip));
        }
        connect(&m_stepper, &QTimer::timeout, this, [this] { step(); });
    }

    bool start()
    {
        if (m_clips.empty()) {
            std::fprintf(stderr, "player hunt: no clips in %s\n", qPrintable(m_args.clips));
            return false;
        }
        for (const Clip &clip : m_clips)
            if (!clip.described || clip.packets.empty()) {
                std::fprintf(stderr, "player hunt: %s has no list of its pictures beside it (make_hunt_clips.sh)\n", qPrintable(clip.name));
                return false;
            }
        for (const auto kind : {TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire}) {
            auto server = std::make_unique<TestSoundServer>(kind);
            if (!server->ready()) {
                std::fprintf(stderr, "player hunt: a sound server did not start: %s\n", qPrintable(server->says()));
                return false;
            }
            m_servers.push_back({std::move(server), kind == TestSoundServer::Kind::PipeWire ? "PipeWire" : "PulseAudio"});
        }
        m_watchdog.arm();
        m_stepper.start(m_args.stepMs);
        return true;
    }

    bool failed() const { return m_failed; }
    qint64 steps() const { return m_step; }
    int episodes() const { return m_episodes; }

    // The walk is over: the last video goes as 完成 takes it, and what it leaves is checked.
    bool finish()
    {
        m_stepper.stop();
        if (m_failed)
            return false;
        m_over = true;
        if (m_player)
            done("the walk is over");
        QElapsedTimer waited;
        waited.start();
        while (!m_failed && !leftNothing() && waited.elapsed() < ProcessWatch::PatienceMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (!m_failed && !leftNothing())
            fault("after 完成: " + m_leftWhat);
        checkPauses(true);
        return !m_failed;
    }

private:
    struct Clip
    {
        QString name;
        QByteArray bytes;
        bool described = false; // its .frames was read
        bool sound = false;
        qint64 indexEnd = -1;
        struct Packet
        {
            qint64 pos = 0;
            qint64 size = 0;
            qint64 ms = 0;
        };
        std::vector<Packet> packets; // the pictures', in the file's order
        // How far a copy of its first `received` bytes plays, by FFmpeg's reading: to the latest
        // picture of the unbroken run of them that came; -1 where none does (or the index did not).
        qint64 playsToMs(qint64 received) const
        {
            if (indexEnd < 0 || indexEnd > received)
                return -1;
            qint64 ms = -1;
            for (const Packet &p : packets) {
                if (p.pos + p.size > received)
                    break;
                ms = std::max(ms, p.ms);
            }
            return ms;
        }
    };
    struct Server
    {
        std::unique_ptr<TestSoundServer> sound;
        const char *name;
        bool stopped = false;
        bool down = false;
        qint64 disturbedUs = 0; // the last time it stood still, went or had its stream moved
    };
    // A pause held: from when nothing may be heard, to when it was played again.
    struct PauseHeld
    {
        Server *server;
        qint64 fromUs;
        qint64 toUs;
    };

    void log(const QString &what)
    {
        const QString line = QStringLiteral("seed %1 step %2 (+%3 ms): %4").arg(m_args.seed).arg(m_step).arg(m_clock.elapsed()).arg(what);
        m_watchdog.noteStep(line);
        m_last.push_back(line);
        if (m_last.size() > 30)
            m_last.pop_front();
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
    }

    void fault(const QString &what)
    {
        if (m_failed)
            return;
        m_failed = true;
        std::fprintf(stderr, "the walk's last steps:\n");
        for (const QString &line : m_last)
            std::fprintf(stderr, "  %s\n", qPrintable(line));
        if (g_sealNamedCalls > 0)
            std::fprintf(stderr, "FAULT: the seal's log names a call: %s\n", qPrintable(g_sealLines.join(QStringLiteral(" / "))));
        std::fprintf(stderr, "FAULT: %s\n  seed %llu, step %lld, clip %s served %s on %s; replay: --seed %llu --steps %lld\n",
                     qPrintable(what), static_cast<unsigned long long>(m_args.seed), static_cast<long long>(m_step),
                     qPrintable(m_clipName), m_serving.name(), m_server ? m_server->name : "-",
                     static_cast<unsigned long long>(m_args.seed), static_cast<long long>(m_step));
        std::fflush(stderr);
        m_stepper.stop();
        // For a look with a debugger at the moment of the fault.
        if (qEnvironmentVariableIsSet("QIYU_HUNT_STOP_AT_FAULT"))
            ::raise(SIGSTOP);
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
    }

    int pick(int below) { return int(m_random.bounded(quint32(below))); }

    void step()
    {
        m_watchdog.beat();
        if (m_failed)
            return;
        ++m_step;
        if (m_args.steps > 0 && m_step > m_args.steps) {
            m_stepper.stop();
            QCoreApplication::exit(finish() ? 0 : 1);
            return;
        }
        // Every step draws the same numbers, whatever it does with them: the walk is the seed's.
        const int roll = pick(1000);
        const int a = pick(1 << 20), b = pick(1 << 20), c = pick(1 << 20);
        check();
        if (m_failed)
            return;
        act(roll, a, b, c);
        check();
    }

    Server *serverUp()
    {
        for (Server &s : m_servers)
            if (s.stopped || s.down)
                return nullptr;
        return &m_servers[size_t(m_random.bounded(quint32(m_servers.size())))];
    }

    void act(int roll, int a, int b, int c)
    {
        if (!m_player) {
            // The last video has left everything behind: the next one.
            if (m_closedUs > 0 && !leftNothing()) {
                if (MonotonicClock::nowUs() - m_closedUs > qint64(ProcessWatch::PatienceMs) * 1000)
                    fault("after 完成: " + m_leftWhat);
                return;
            }
            m_closedUs = 0;
            checkPauses(false);
            open(a, b, c);
            return;
        }
        // A video that has shown nothing new for a while is judged, not disturbed: the walk waits.
        if (holds()) {
            if (!m_holding)
                log(QStringLiteral("(the walk holds still: nothing new shown for %1 ms while it plays, at %2 ms)")
                        .arg((MonotonicClock::nowUs() - m_goesOnSinceUs) / 1000)
                        .arg(m_player->clockMs()));
            m_holding = true;
            return;
        }
        if (m_holding)
            log(QStringLiteral("(the walk goes on)"));
        m_holding = false;
        // A player made to stall is left to play, undisturbed, until the walk's judge finds it out
        // (a pause, a seek or another video would keep it from ever being due to show more).
        if (m_args.playerFault == QLatin1String("stall"))
            return;
        const qint64 duration = m_player->duration();
        if (roll < 150) {
            if (m_holdUntilStep > m_step && m_player->isPaused())
                return log(QStringLiteral("Space (ignored: the pause is held)"));
            key(Qt::Key_Space);
        } else if (roll < 230) {
            key(Qt::Key_Left);
        } else if (roll < 310) {
            key(Qt::Key_Right);
        } else if (roll < 420) {
            // Near the download front: a little before it or after it.
            if (duration <= 0 || !m_download)
                return log(QStringLiteral("(no seek: the length is unknown)"));
            const VideoDownload::Progress p = m_download->progress();
            const qint64 front = p.length > 0 ? duration * p.received / p.length : 0;
            seek(qBound<qint64>(0, front - 1500 + a % 2500, duration), QStringLiteral("near the front at %1 ms").arg(front));
        } else if (roll < 500) {
            if (duration <= 0)
                return log(QStringLiteral("(no seek: the length is unknown)"));
            seek(qint64(a) * duration / (1 << 20), QStringLiteral("far"));
        } else if (roll < 570) {
            // A pause held for a few steps (1 to 3 s).
            if (!m_player->isPaused())
                setPaused(true, QStringLiteral("pause, held"));
            m_holdUntilStep = m_step + qMax(1, (1000 + b % 2000) / m_args.stepMs);
        } else if (roll < 610) {
            // A video whose server stalls on every connection is seen through to its end: it waits
            // with its wheel as long as the bytes take, and never fails for it.
            if (m_serving.way == Serving::SlowStall && m_download && m_download->progress().state != VideoDownload::State::Complete)
                return log(QStringLiteral("(no 完成: its server stalls, and the walk sees the fetch through)"));
            if (m_player && m_clock.elapsed() - m_openedMs > 1500)
                done("完成");
        } else if (roll < 650) {
            stopServer(300 + b % 2700);
        } else if (roll < 680) {
            killServer(200 + b % 1800);
        } else if (roll < 720) {
            moveStream();
        } else if (roll < 745) {
            // The app's main thread busy for a moment, as a machine kept busy makes it: whatever
            // is due meanwhile, the app comes to late.
            const int ms = 100 + b % 500;
            log(QStringLiteral("the main thread is busy for %1 ms").arg(ms));
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < ms) {
            }
        } else {
            log(QStringLiteral("plays (clock %1 ms, position %2 ms%3%4)")
                    .arg(m_player->clockMs())
                    .arg(m_player->position())
                    .arg(m_player->isPaused() ? QStringLiteral(", paused") : QString())
                    .arg(m_player->isAwaiting() ? QStringLiteral(", awaiting") : QString()));
        }
        if (m_player && m_holdUntilStep == m_step && m_player->isPaused())
            log(QStringLiteral("the pause held is over"));
    }

    void open(int a, int b, int c)
    {
        Server *server = serverUp();
        if (!server)
            return log(QStringLiteral("(no video opened: a sound server is not up)"));
        const Clip &clip = m_clips[size_t(a) % m_clips.size()];
        Serving s;
        s.way = Serving::Way(b % Serving::Ways);
        if (s.way == Serving::SlowStall && !m_args.slowStall)
            s.way = Serving::Stall;
        // The check of the walk's own judge: a video with every byte in hand, left to play.
        if (m_args.playerFault == QLatin1String("stall"))
            s.way = Serving::Whole;
        const qint64 size = clip.bytes.size();
        s.first = size * (5 + c % 90) / 100;
        // A trickle brings the rest within about ten seconds.
        s.everyMs = 20 + c % 130;
        s.chunk = int(qMax<qint64>(2048, (size - s.first) * s.everyMs / 10000));
        s.stallMs = s.way == Serving::SlowStall ? kSlowStallMs : 300 + (c / 7) % 5700;
        m_serving = s;
        m_server = server;
        m_clip = &clip;
        m_clipName = clip.name;
        ++m_episodes;
        qputenv("PULSE_SERVER", server->sound->address());
        m_answers = std::make_shared<std::atomic<int>>(0);
        m_http = std::make_unique<ScriptedHttpServer>(serve(clip.bytes, s, m_answers));
        m_httpPort = QUrl(m_http->baseUrl()).port();
        log(QStringLiteral("open %1 (%2 bytes) served %3 (%4 at once%5) on %6")
                .arg(clip.name)
                .arg(size)
                .arg(QLatin1String(s.name()))
                .arg(s.first)
                .arg(s.way == Serving::Trickle  ? QStringLiteral(", %1 bytes every %2 ms").arg(s.chunk).arg(s.everyMs)
                     : s.way == Serving::Stall || s.way == Serving::SlowStall ? QStringLiteral(", then nothing for %1 ms").arg(s.stallMs)
                                                                                : QString())
                .arg(QLatin1String(server->name)));
        m_ended = false;
        m_lastClockMs = -1;
        m_lastPositionMs = -1;
        m_lastSeekMs = -1;
        m_holdUntilStep = 0;
        m_pausedUs = -1;
        m_openedMs = m_clock.elapsed();
        m_gaveUpReceived = -1;
        m_lastShownMs = -1;
        m_soundAtLastCheck = false;
        m_shownCount = 0;
        m_goesOnSinceUs = MonotonicClock::nowUs();
        m_goesOnSinceOwnMs = -1;
        m_holding = false;
        m_player = new MoviePlayer(this);
        connect(m_player, &MoviePlayer::failed, this, [this](MoviePlayer::Failure failure) {
            if (failure == MoviePlayer::Failure::Unfetched && !m_serving.sendsAll())
                return cannotBeFetched();
            fault(QStringLiteral("a good video failed (%1) at %2 ms of %3 (its process seen past its memory %4 times, past its "
                                 "threads %5 times; at most %6 MB)")
                      .arg(QString::fromLatin1(QMetaEnum::fromType<MoviePlayer::Failure>().valueToKey(int(failure))))
                      .arg(m_player->position())
                      .arg(m_player->duration())
                      .arg(m_player->looksPastMemory())
                      .arg(m_player->looksPastThreads())
                      .arg(m_player->peakMemoryKb() / 1024));
        });
        connect(m_player, &MoviePlayer::ended, this, [this] {
            const qint64 reached = std::max(m_player->position(), m_lastSeekMs);
            if (reached < m_player->duration() - 1000)
                fault(QStringLiteral("the video ended at %1 ms of %2").arg(reached).arg(m_player->duration()));
            else
                QTimer::singleShot(0, this, [this] { done("its end"); });
        });
        connect(m_player, &MoviePlayer::positionChanged, this, [this] { checkClock(); });
        const QPointer<PlayerHunt> self(this);
        m_download = VideoDownload::start(QUrl(m_http->baseUrl() + QStringLiteral("/clip.mp4")), DataFolders::caches(), [self] {
            Dispatch::main([self] {
                if (self)
                    self->downloadMoved();
            });
        });
        // A file whose index comes last: the part from where the process waits is fetched ahead.
        connect(m_player, &MoviePlayer::bytesWanted, this, [this](qint64 offset) {
            if (m_download)
                m_download->fetchAhead(offset);
        });
        m_player->play(m_download->openForReading(), QSize(320, 180));
        downloadMoved();
    }

    // As the player's screen does.
    void downloadMoved()
    {
        if (!m_player || !m_download || m_ended)
            return;
        const VideoDownload::Progress p = m_download->progress();
        const bool readable = p.playable && p.sizeKnown();
        if (p.state == VideoDownload::State::Refused || (p.state == VideoDownload::State::Failed && m_serving.sendsAll())) {
            fault(QStringLiteral("the fetch of a good video from a server that sends it all ended so (%1 of %2 bytes, %3 answers)")
                      .arg(p.received)
                      .arg(p.length)
                      .arg(m_answers->load()));
            return;
        }
        if (p.state == VideoDownload::State::Failed) {
            if (m_gaveUpReceived < 0) {
                m_gaveUpReceived = p.received;
                log(QStringLiteral("the fetch gives up at %1 of %2 bytes (%3 answers; what came plays to %4 ms)")
                        .arg(p.received)
                        .arg(p.length)
                        .arg(m_answers->load())
                        .arg(m_clip->playsToMs(p.received)));
            }
            // What came still plays, and the player says it cannot be fetched once it needs what
            // did not come; a fetch that gave nothing to play says so at once.
            if (p.playable && p.received > 0) {
                m_player->setCameAhead(p.aheadFrom, p.aheadTo);
                m_player->tellCame(p.received, p.sizeKnown() ? p.length : p.received + 1, false, true);
            } else {
                QTimer::singleShot(0, this, [this] { done("nothing came to play"); });
            }
            return;
        }
        if ((p.state == VideoDownload::State::Receiving || p.state == VideoDownload::State::Complete) && readable) {
            m_player->setCameAhead(p.aheadFrom, p.aheadTo);
            m_player->tellCame(p.received, p.length, p.state == VideoDownload::State::Complete, false);
        }
    }

    // The player says the video cannot be fetched ("无法获取视频" on its screen): only once the
    // fetch has given up, and only once what came has played.
    void cannotBeFetched()
    {
        const qint64 reached = std::max({m_player->position(), m_player->clockMs(), m_player->shownMs(), m_lastSeekMs});
        if (m_gaveUpReceived < 0)
            return fault(QStringLiteral("it says it cannot be fetched at %1 ms while its fetch goes on").arg(reached));
        const qint64 plays = m_clip->playsToMs(m_gaveUpReceived);
        if (plays >= 0 && reached < plays - kCutMarginMs)
            return fault(QStringLiteral("it says it cannot be fetched at %1 ms, where what came (%2 bytes) plays to %3 ms")
                             .arg(reached)
                             .arg(m_gaveUpReceived)
                             .arg(plays));
        log(QStringLiteral("it says it cannot be fetched at %1 ms (what came plays to %2 ms)").arg(reached).arg(plays));
        QTimer::singleShot(0, this, [this] { done("it cannot be fetched"); });
    }

    void key(Qt::Key k)
    {
        if (m_ended)
            return;
        if (k == Qt::Key_Space)
            return setPaused(!m_player->isPaused(), QStringLiteral("Space"));
        const qint64 length = m_player->duration();
        if (length <= 0)
            return log(QStringLiteral("%1 (nothing: the length is unknown)").arg(QString(QChar(k == Qt::Key_Left ? u'←' : u'→'))));
        seek(qBound<qint64>(0, m_player->position() + (k == Qt::Key_Left ? -kArrowStepMs : kArrowStepMs), length),
             QString(QChar(k == Qt::Key_Left ? u'←' : u'→')));
    }

    void setPaused(bool paused, const QString &why)
    {
        log(QStringLiteral("%1: %2 at %3 ms").arg(why, paused ? QStringLiteral("pause") : QStringLiteral("play")).arg(m_player->position()));
        if (!paused && m_pausedUs >= 0)
            notePauseHeld();
        m_player->setPaused(paused);
        // Nothing may be heard from when what the device held before the speaker has played.
        m_pausedUs = paused ? MonotonicClock::nowUs() + (m_player->soundLatencyMs() + 300) * 1000 : -1;
    }

    void notePauseHeld()
    {
        const qint64 now = MonotonicClock::nowUs();
        if (m_server && m_pausedUs >= 0 && now - m_pausedUs > 200000 && m_server->disturbedUs < m_pausedUs && !m_server->stopped && !m_server->down)
            m_pauses.push_back({m_server, m_pausedUs, now});
        m_pausedUs = -1;
    }

    void seek(qint64 ms, const QString &how)
    {
        if (m_ended)
            return;
        log(QStringLiteral("seek %1 to %2 ms of %3 (from %4 ms)").arg(how).arg(ms).arg(m_player->duration()).arg(m_player->position()));
        m_lastSeekMs = ms;
        m_seekGiven = true;
        m_player->seek(ms);
    }

    void done(const char *why)
    {
        if (!m_player)
            return;
        log(QStringLiteral("完成 (%1) at %2 ms of %3").arg(QString::fromUtf8(why)).arg(m_player->position()).arg(m_player->duration()));
        if (m_pausedUs >= 0)
            notePauseHeld();
        m_ended = true;
        m_download->cancel();
        m_download.reset();
        disconnect(m_player, nullptr, this, nullptr);
        m_player->deleteLater();
        m_player = nullptr;
        m_closedUs = MonotonicClock::nowUs();
        m_closedServer = m_server;
    }

    void stopServer(int ms)
    {
        Server *s = m_server;
        if (!s || s->stopped || s->down)
            return;
        log(QStringLiteral("the sound server (%1) stands still for %2 ms").arg(QLatin1String(s->name)).arg(ms));
        s->stopped = true;
        s->disturbedUs = MonotonicClock::nowUs();
        s->sound->stop();
        QTimer::singleShot(ms, this, [this, s] {
            if (m_failed)
                return;
            log(QStringLiteral("the sound server (%1) goes on").arg(QLatin1String(s->name)));
            s->sound->goOn();
            s->stopped = false;
            s->disturbedUs = MonotonicClock::nowUs();
        });
    }

    void killServer(int ms)
    {
        Server *s = m_server;
        if (!s || s->stopped || s->down)
            return;
        log(QStringLiteral("the sound server (%1) is killed, started again after %2 ms").arg(QLatin1String(s->name)).arg(ms));
        s->down = true;
        s->disturbedUs = MonotonicClock::nowUs();
        {
            const Watchdog::LookAway away(m_watchdog);
            s->sound->kill();
        }
        QTimer::singleShot(ms, this, [this, s] {
            if (m_failed)
                return;
            // The hunt's own wait for the server (not the app's): the watchdog looks away.
            qint64 at = -1;
            {
                const Watchdog::LookAway away(m_watchdog);
                at = s->sound->startAgain();
            }
            if (at < 0)
                return fault(QStringLiteral("the sound server (%1) did not start again: %2").arg(QLatin1String(s->name), s->sound->says()));
            log(QStringLiteral("the sound server (%1) takes connections again").arg(QLatin1String(s->name)));
            s->down = false;
            s->disturbedUs = MonotonicClock::nowUs();
        });
    }

    // The app's stream goes to another device of the server, as a desktop's sound settings move it.
    void moveStream()
    {
        Server *s = m_server;
        if (!s || s->stopped || s->down)
            return;
        s->disturbedUs = MonotonicClock::nowUs();
        const QString moved = pactl(*s, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        const QString sinks = pactl(*s, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        QString other;
        for (const QString &line : sinks.split(u'\n'))
            if (line.contains(QLatin1String("hunt_other")))
                other = QStringLiteral("hunt_other");
        if (other.isEmpty()) {
            pactl(*s, {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=hunt_other")});
            other = QStringLiteral("hunt_other");
        }
        int count = 0;
        for (const QString &line : moved.split(u'\n', Qt::SkipEmptyParts)) {
            const QString index = line.section(u'\t', 0, 0);
            pactl(*s, {QStringLiteral("move-sink-input"), index, other});
            ++count;
        }
        log(QStringLiteral("the sound server (%1) moves %2 streams to another device").arg(QLatin1String(s->name)).arg(count));
        s->disturbedUs = MonotonicClock::nowUs();
    }

    QString pactl(Server &s, const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(s.sound->address()));
        process.setProcessEnvironment(environment);
        const Watchdog::LookAway away(m_watchdog);
        process.start(QStringLiteral("pactl"), arguments);
        process.waitForFinished(ProcessWatch::PatienceMs);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // What 完成 must leave: no video process, no connection to the video's server, no client of
    // the app on the sound server it played to (nor a stream). Says what is left.
    bool leftNothing()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (MoviePlayer::processesRunning() > 0) {
            m_leftWhat = QStringLiteral("%1 video processes are left").arg(MoviePlayer::processesRunning());
            return false;
        }
        if (m_httpPort > 0 && openConnectionsTo(m_httpPort) > 0) {
            QStringList states;
            openConnectionsTo(m_httpPort, &states);
            m_leftWhat = QStringLiteral("connections to the video's server are left: ") + states.join(QStringLiteral(", "));
            return false;
        }
        if (Server *s = m_closedServer) {
            // A server that stands still or is gone cannot say: the walk waits for it, but at its
            // end (the server still being started again) what the app left there goes unchecked.
            if (s->stopped || s->down) {
                m_leftWhat = QStringLiteral("(the sound server was not up to say)");
                if (m_over) {
                    log(QStringLiteral("(the sound server is not up: what the app left there goes unchecked)"));
                    m_closedServer = nullptr;
                    return leftNothing();
                }
                return false;
            }
            QStringList clients;
            std::vector<bool> streams;
            {
                const Watchdog::LookAway away(m_watchdog);
                clients = s->sound->clients();
                streams = s->sound->streamsCorked(kAppName);
            }
            if (clients.contains(kAppName) || !streams.empty()) {
                m_leftWhat = QStringLiteral("the app is still a client of the sound server (%1), with %2 streams")
                                 .arg(QLatin1String(s->name))
                                 .arg(streams.size());
                return false;
            }
        }
        m_http.reset();
        m_httpPort = 0;
        m_closedServer = nullptr;
        return true;
    }

    // The clock and the position go back only at a seek, or where the clip's sound does not play
    // (now or at the last look) to a picture held up, never behind the picture shown then.
    void checkClock()
    {
        if (!m_player || m_ended)
            return;
        if (m_seekGiven || m_player->isSeeking()) {
            m_seekGiven = m_player->isSeeking();
            m_lastClockMs = -1;
            m_lastPositionMs = -1;
            m_lastShownMs = -1;
            return;
        }
        const qint64 clock = m_player->clockMs(), position = m_player->position();
        const bool soundPlays = m_player->hasSound();
        const bool heldUpMayMoveBack = m_clip->sound && (!soundPlays || !m_soundAtLastCheck);
        for (const auto &[what, was, is] : {std::tuple{"the player's clock", m_lastClockMs, clock}, std::tuple{"the position", m_lastPositionMs, position}}) {
            if (is >= was)
                continue;
            if (heldUpMayMoveBack && is >= m_lastShownMs) {
                log(QStringLiteral("(%1 went back from %2 to %3 ms, to a picture held up while the sound does not play)")
                        .arg(QLatin1String(what))
                        .arg(was)
                        .arg(is));
                continue;
            }
            return fault(QStringLiteral("%1 went back from %2 to %3 ms without a seek (%4; the picture shown last was at %5 ms)")
                             .arg(QLatin1String(what))
                             .arg(was)
                             .arg(is)
                             .arg(!m_clip->sound ? QStringLiteral("the clip has no sound")
                                  : soundPlays   ? QStringLiteral("its sound plays")
                                                 : QStringLiteral("its sound does not play"))
                             .arg(m_lastShownMs));
        }
        m_lastClockMs = clock;
        m_lastPositionMs = position;
        m_lastShownMs = m_player->shownMs();
        m_soundAtLastCheck = soundPlays;
    }

    // A video that plays, unpaused, shows a new picture, ends, or says it awaits bytes still to
    // come, within kGoesOnWithinMs of its process's own time.
    void checkGoesOn()
    {
        if (!m_player || m_ended)
            return;
        const qint64 own = m_player->ownTimeMs();
        const bool waits = m_player->isPaused() || (!m_player->allCame() && m_player->isAwaiting());
        if (waits || m_player->picturesShown() != m_shownCount || m_goesOnSinceOwnMs < 0) {
            m_shownCount = m_player->picturesShown();
            m_goesOnSinceUs = MonotonicClock::nowUs();
            m_goesOnSinceOwnMs = own;
            return;
        }
        if (own - m_goesOnSinceOwnMs >= kGoesOnWithinMs)
            fault(QStringLiteral("it played %1 s of its own time (%2 s on the wall) with nothing new shown, no end and no wait for "
                                 "bytes (at %3 ms of %4, %5 pictures shown, %6, %7%8)")
                      .arg((own - m_goesOnSinceOwnMs) / 1000)
                      .arg((MonotonicClock::nowUs() - m_goesOnSinceUs) / 1000000)
                      .arg(m_player->clockMs())
                      .arg(m_player->duration())
                      .arg(m_player->picturesShown())
                      .arg(m_player->allCame() ? QStringLiteral("all of it came") : QStringLiteral("not all of it came"))
                      .arg(m_player->isAwaiting() ? QStringLiteral("awaiting") : QStringLiteral("not awaiting"))
                      .arg(m_player->isSeeking() ? QStringLiteral(", seeking") : QString()));
    }

    // The walk holds still: the video has shown nothing new for a while, its sound server up (one
    // stood still or gone holds the clock; the walk goes on meanwhile).
    bool holds() const
    {
        return m_player && !m_ended && MonotonicClock::nowUs() - m_goesOnSinceUs >= kHoldAfterMs * 1000 && m_server && !m_server->stopped
               && !m_server->down;
    }

    // The pauses held, once the ear has heard past them: nothing of the video was heard.
    void checkPauses(bool all)
    {
        for (auto p = m_pauses.begin(); p != m_pauses.end();) {
            if (p->server->stopped || p->server->down || p->server->disturbedUs >= p->fromUs) {
                p = m_pauses.erase(p);
                continue;
            }
            if (!p->server->sound->heardPast(p->toUs)) {
                if (all) // at the end: judged on what was heard by then, however far that reached
                    static_cast<void>(QTest::qWaitFor([&] { return p->server->sound->heardPast(p->toUs); }, ProcessWatch::PatienceMs));
                else {
                    ++p;
                    continue;
                }
            }
            const qint64 heard = heardBetween(*p->server->sound, p->fromUs, p->toUs);
            if (heard >= 0)
                return fault(QStringLiteral("sound was heard %1 ms into a pause held %2 ms (on %3)")
                                 .arg((heard - p->fromUs) / 1000)
                                 .arg((p->toUs - p->fromUs) / 1000)
                                 .arg(QLatin1String(p->server->name)));
            p = m_pauses.erase(p);
        }
    }

    // Where the ear first heard sound between the two (monotonic µs), or -1.
    static qint64 heardBetween(TestSoundServer &sound, qint64 fromUs, qint64 toUs)
    {
        for (const TestSoundServer::Recording &r : sound.recordings()) {
            // Its samples stand in order: the first at or after `fromUs`, halving.
            qint64 lo = 0, hi = qint64(r.samples.size());
            while (lo < hi) {
                const qint64 mid = (lo + hi) / 2;
                if (r.sampleUs(mid) < fromUs)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            for (qint64 i = lo; i < qint64(r.samples.size()) && r.sampleUs(i) <= toUs; ++i)
                if (std::abs(int(r.samples[size_t(i)])) > kHeard)
                    return r.sampleUs(i);
        }
        return -1;
    }

    void check()
    {
        if (m_failed)
            return;
        if (g_sealNamedCalls > 0)
            return fault(QStringLiteral("the seal's log names a call: ") + g_sealLines.join(QStringLiteral(" / ")));
        const QStringList reports = QDir(DataFolders::root()).entryList({QStringLiteral("video-process-report*")}, QDir::Files);
        for (const QString &name : reports) {
            QFile report(DataFolders::root() + u'/' + name);
            if (report.size() == 0 || !report.open(QIODevice::ReadOnly))
                continue;
            // (A sealed process cannot start the symbolizer, and its sanitizer says so first.)
            const QByteArray said = report.readAll();
            for (const char *finding : {"ERROR:", "SUMMARY:", "WARNING: ThreadSanitizer", "runtime error", "CHECK failed"})
                if (said.contains(finding))
                    return fault(QStringLiteral("a video process's sanitizer said:\n") + QString::fromLocal8Bit(said));
        }
        const qint64 resident = residentMb();
        m_peakMb = std::max(m_peakMb, resident);
        if (resident > kMostAppMb)
            return fault(QStringLiteral("the app holds %1 MB (at most %2)").arg(resident).arg(kMostAppMb));
        if (!m_player)
            return;
        if (m_player->outboxSize() > m_player->mostOutbox())
            return fault(QStringLiteral("the outbox holds %1 words (at most %2)").arg(m_player->outboxSize()).arg(m_player->mostOutbox()));
        checkClock();
        checkGoesOn();
        if (m_failed)
            return;
        // A pause held a second: the server has the stream corked.
        if (m_pausedUs >= 0 && m_player->isPaused() && m_server && !m_server->stopped && !m_server->down && m_server->disturbedUs < m_pausedUs
            && MonotonicClock::nowUs() - m_pausedUs > 1000000 && !m_corkChecked) {
            m_corkChecked = true;
            std::vector<bool> corked;
            {
                const Watchdog::LookAway away(m_watchdog);
                corked = m_server->sound->streamsCorked(kAppName);
            }
            for (bool c : corked)
                if (!c && m_player && m_player->isPaused() && !m_server->stopped)
                    return fault(QStringLiteral("paused, but the server has the stream playing (on %1)").arg(QLatin1String(m_server->name)));
        }
        if (m_pausedUs < 0)
            m_corkChecked = false;
        checkPauses(false);
    }

    const Args m_args;
    Watchdog &m_watchdog;
    QRandomGenerator m_random;
    QTimer m_stepper;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::vector<Clip> m_clips;
    std::vector<Server> m_servers;
    std::deque<QString> m_last;
    qint64 m_step = 0;
    int m_episodes = 0;
    bool m_failed = false;
    bool m_over = false; // the walk has ended
    qint64 m_peakMb = 0;

    // The video under way.
    QString m_clipName;
    const Clip *m_clip = nullptr;
    Serving m_serving;
    Server *m_server = nullptr;
    std::unique_ptr<ScriptedHttpServer> m_http;
    std::shared_ptr<std::atomic<int>> m_answers = std::make_shared<std::atomic<int>>(0);
    int m_httpPort = 0;
    std::shared_ptr<VideoDownload> m_download;
    QPointer<MoviePlayer> m_player;
    bool m_ended = false;
    qint64 m_openedMs = 0;
    qint64 m_lastClockMs = -1;
    qint64 m_lastPositionMs = -1;
    qint64 m_lastShownMs = -1;      // the picture shown at the last look
    bool m_soundAtLastCheck = false; // its sound played at the last look
    qint64 m_gaveUpReceived = -1;   // what had come when the fetch gave up
    // Since when it has shown nothing new while it plays, on the wall and in its own time.
    int m_shownCount = 0;
    qint64 m_goesOnSinceUs = 0;
    qint64 m_goesOnSinceOwnMs = -1;
    bool m_holding = false;
    qint64 m_lastSeekMs = -1;
    bool m_seekGiven = false;
    qint64 m_holdUntilStep = 0;
    qint64 m_pausedUs = -1;
    bool m_corkChecked = false;
    std::vector<PauseHeld> m_pauses;
    // The video closed last, until it has left nothing behind.
    qint64 m_closedUs = 0;
    Server *m_closedServer = nullptr;
    QString m_leftWhat;

public:
    qint64 peakMb() const { return m_peakMb; }
};

}

int main(int argc, char **argv)
{
    const Args args = parseArgs(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("QIYU_DATA_DIR", data.path().toLocal8Bit());
    DataFolders::setRoot(data.path());
    QDir().mkpath(DataFolders::caches());
    MoviePlayer::setProgram(args.program);
    if (!args.programFault.isEmpty())
        MoviePlayer::setProgramArguments({QStringLiteral("--fault"), args.programFault});
    if (args.playerFault == QLatin1String("stall"))
        MoviePlayer::stallForTests(true);
    else if (!args.playerFault.isEmpty()) {
        std::fprintf(stderr, "player hunt: no player fault %s\n", qPrintable(args.playerFault));
        return 2;
    }
    HttpTransport::globalInit();
    HttpTransport::setDefaultIdleTimeoutMs(kIdleMs);
    QApplication app(argc, argv);
    HttpTransport::cancelAllOnQuit();
    g_previousHandler = qInstallMessageHandler(noteMessages);

    std::fprintf(stderr, "player hunt: seed %llu, %d s, step %d ms, clips %s, data %s\n", static_cast<unsigned long long>(args.seed),
                 args.seconds, args.stepMs, qPrintable(args.clips), qPrintable(data.path()));
    Watchdog watchdog(2000);
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&watchdog] { watchdog.beat(); });
    heartbeat.start(50);

    int result = 0;
    {
        PlayerHunt hunt(args, watchdog);
        if (!hunt.start())
            return 2;
        QTimer::singleShot(args.seconds * 1000, &app, [&hunt] { QCoreApplication::exit(hunt.finish() ? 0 : 1); });
        result = app.exec();
        if (result == 0 && !hunt.failed())
            std::fprintf(stderr, "player hunt: seed %llu walked %lld steps over %d videos without a fault (the app's memory at most %lld MB)\n",
                         static_cast<unsigned long long>(args.seed), static_cast<long long>(hunt.steps()), hunt.episodes(),
                         static_cast<long long>(hunt.peakMb()));
        else
            std::fprintf(stderr, "player hunt: seed %llu FAILED after %lld steps over %d videos\n", static_cast<unsigned long long>(args.seed),
                         static_cast<long long>(hunt.steps()), hunt.episodes());
    }
    heartbeat.stop();
    // What the last process said as it went.
    QCoreApplication::processEvents();
    if (g_sealNamedCalls > 0) {
        std::fprintf(stderr, "FAULT: the seal's log names a call: %s\n", qPrintable(g_sealLines.join(QStringLiteral(" / "))));
        return 1;
    }
    return result;
}
