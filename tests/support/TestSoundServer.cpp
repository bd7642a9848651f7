#include "support/TestSoundServer.h"

#include "platform/player/wire/MonotonicClock.h"
#include "support/ProcessWatch.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = ProcessWatch::PatienceMs;
// An ear on a server started again that hears nothing for this long asks for its stream anew.
constexpr int kEarAskedAgainAfterMs = 3000;
constexpr int kLoud = 3000;
constexpr int kSound = 300;

// PipeWire's graph as Debian runs it in a virtual machine (a cycle of 1024 samples at least, 21 ms:
// its figures move in steps the app asks for several times a step), without the machine's
// devices, the desktop's portal or its bell: a null device named as PulseAudio's, timed by the
// graph's own driver.
const char kPipeWireConf[] = R"(context.properties = {
    link.max-buffers = 16
    core.daemon = true
    core.name = pipewire-0
    default.clock.min-quantum = 1024
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Freewheel-Driver priority.driver = 19000
               node.group = pipewire.freewheel node.freewheel = true } }
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = heard node.description = heard
               media.class = Audio/Sink audio.position = [ FL FR ] } }
]
)";

// The session manager links streams to devices; without the machine's devices, the desktop's
// portal (it needs the session bus) or the suspension of idle devices.
const char kWirePlumberConf[] = R"(context.properties = {
    log.level = 2
    wireplumber.script-engine = lua-scripting
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-session-manager }
]
wireplumber.components = [
    { name = libwireplumber-module-lua-scripting, type = module }
    { name = main.lua, type = config/lua }
    { name = policy.lua, type = config/lua }
]
)";
const char kWirePlumberMain[] = R"(default_access.properties["enable-flatpak-portal"] = false
load_module("metadata")
default_access.enable()
device_defaults.enable()
stream_defaults.enable()
)";

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

}

QString TestSoundServer::Server::socket() const { return runtime->filePath(QStringLiteral("pulse/native")); }

TestSoundServer::TestSoundServer(int latencyMs, Kind kind) : m_latencyMs(latencyMs), m_kind(kind)
{
    const QByteArray other = qgetenv("QIYU_TEST_SOUND_SERVER");
    if (!other.isEmpty()) {
        m_address = other;
        m_earAddress = other;
        startEar();
        m_ready = m_ear && QTest::qWaitFor([&] { listen(); return !m_recordings.empty() && !m_recordings.back().samples.empty(); }, kPatienceMs);
        return;
    }
    const QString protocol = QStringLiteral("module-native-protocol-unix auth-anonymous=1");
    if (kind == Kind::PipeWire) {
        if (latencyMs > 0) {
            m_said = QStringLiteral("no headset on PipeWire here");
            return;
        }
        if (!start(m_app))
            return;
        m_earAddress = "unix:" + m_app.socket().toLocal8Bit();
    } else if (latencyMs <= 0) {
        m_app.modules = {QStringLiteral("module-null-sink sink_name=heard"), protocol};
        if (!start(m_app))
            return;
        m_earAddress = "unix:" + m_app.socket().toLocal8Bit();
    } else {
        m_earOnApp = false;
        if (!startHeadset())
            return;
        m_address = "unix:" + m_app.socket().toLocal8Bit();
        m_ready = QTest::qWaitFor([&] {
            listen();
            return !m_recordings.empty() && !m_recordings.back().samples.empty();
        }, kPatienceMs);
        return;
    }
    m_address = "unix:" + m_app.socket().toLocal8Bit();
    startEar();
    // The ear hears from the moment its stream stands: silence first.
    m_ready = QTest::qWaitFor([&] {
        listen();
        return !m_recordings.empty() && !m_recordings.back().samples.empty();
    }, kPatienceMs);
}

TestSoundServer::~TestSoundServer()
{
    if (m_speaker.joinable()) {
        m_speaking = false;
        m_speaker.join();
    }
    if (m_pipe >= 0)
        ::close(m_pipe);
    if (m_ear) {
        m_ear->disconnect();
        m_ear->terminate();
        m_ear->waitForFinished(kPatienceMs);
    }
    for (Server *server : {&m_app, &m_far}) {
        signal(*server, SIGCONT);
        // The pulse server and the session manager before the graph they are clients of.
        for (auto p = server->processes.rbegin(); p != server->processes.rend(); ++p) {
            if ((*p)->state() == QProcess::NotRunning)
                continue;
            (*p)->terminate();
            if (!(*p)->waitForFinished(kPatienceMs))
                (*p)->kill();
        }
    }
}

bool TestSoundServer::Server::running() const
{
    return !processes.empty() && std::all_of(processes.begin(), processes.end(), [](const auto &p) {
        return p->state() == QProcess::Running;
    });
}

void TestSoundServer::signal(Server &server, int signal)
{
    for (const auto &p : server.processes)
        if (p->state() != QProcess::NotRunning)
            ::kill(pid_t(p->processId()), signal);
}

bool TestSoundServer::start(Server &server)
{
    if (!server.runtime) {
        server.runtime = std::make_unique<QTemporaryDir>();
        QFile::setPermissions(server.runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile::remove(server.socket());
    server.processes.clear();
    return m_kind == Kind::PipeWire ? startPipeWire(server) : startPulseAudio(server);
}

bool TestSoundServer::startPulseAudio(Server &server)
{
    auto &process = server.processes.emplace_back(std::make_unique<QProcess>());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.runtime->path());
    environment.insert(QStringLiteral("HOME"), server.runtime->path());
    environment.remove(QStringLiteral("PULSE_SERVER"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--use-pid-file=no")};
    for (const QString &module : server.modules)
        arguments << QStringLiteral("--load=") + module;
    process->start(QStringLiteral("pulseaudio"), arguments);
    return process->waitForStarted(kPatienceMs) && QTest::qWaitFor([&] { return QFileInfo::exists(server.socket()); }, kPatienceMs);
}

bool TestSoundServer::startPipeWire(Server &server)
{
    const QDir runtime(server.runtime->path());
    const QString config = runtime.filePath(QStringLiteral("config"));
    if (!writeFile(config + QStringLiteral("/pipewire/pipewire.conf"), kPipeWireConf)
        || !writeFile(config + QStringLiteral("/wireplumber/wireplumber.conf"), kWirePlumberConf)
        || !writeFile(config + QStringLiteral("/wireplumber/main.lua.d/90-enable-all.lua"), kWirePlumberMain)) {
        m_said += QStringLiteral("the configuration could not be written\n");
        return false;
    }
    // Each its own runtime folder, configuration and state; no session bus (its address leads
    // nowhere, so nothing starts one), no display, no other server.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR", "HOME"})
        environment.insert(QLatin1String(name), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_STATE_HOME"), runtime.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), runtime.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("no-bus")));
    for (const char *name : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "PIPEWIRE_CONFIG_DIR", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_DIRS"})
        environment.remove(QLatin1String(name));
    const auto run = [&](const char *program) -> QProcess & {
        auto &process = server.processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QLatin1String(program), {});
        return *process;
    };
    // The graph first: its clients connect to its socket (a killed graph's is gone first).
    QFile::remove(runtime.filePath(QStringLiteral("pipewire-0")));
    QFile::remove(runtime.filePath(QStringLiteral("pipewire-0.lock")));
    if (!run("pipewire").waitForStarted(kPatienceMs)
        || !QTest::qWaitFor([&] { return runtime.exists(QStringLiteral("pipewire-0")); }, kPatienceMs))
        return false;
    // The session manager before the pulse server, once it has chosen the device (its policy
    // runs): a stream the pulse server makes while it is still starting (the app's, the ear's, on
    // a busy machine) could stay unlinked for good ("pending linkable(s) not activated").
    if (!run("wireplumber").waitForStarted(kPatienceMs))
        return false;
    const auto deviceChosen = [&] {
        QProcess metadata;
        metadata.setProcessEnvironment(environment);
        metadata.start(QStringLiteral("pw-metadata"), {QStringLiteral("-n"), QStringLiteral("default")});
        return metadata.waitForFinished(kPatienceMs) && metadata.readAllStandardOutput().contains("default.audio.sink");
    };
    if (!QTest::qWaitFor(deviceChosen, kPatienceMs)) {
        m_said += QStringLiteral("the session manager chose no device\n");
        return false;
    }
    if (!run("pipewire-pulse").waitForStarted(kPatienceMs))
        return false;
    return QTest::qWaitFor([&] { return QFileInfo::exists(server.socket()); }, kPatienceMs) && server.running();
}

void TestSoundServer::startEar()
{
    m_ear = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_earAddress));
    m_ear->setProcessEnvironment(environment);
    m_recordings.emplace_back();
    m_bytes.clear();
    QObject::connect(m_ear.get(), &QProcess::readyReadStandardOutput, [this] { listen(); });
    const QString device = qEnvironmentVariableIsSet("QIYU_TEST_SOUND_SERVER") ? QStringLiteral("@DEFAULT_MONITOR@")
                                                                                : QStringLiteral("heard.monitor");
    m_ear->start(QStringLiteral("parec"), {QStringLiteral("-d"), device, QStringLiteral("--raw"),
                                           QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                           QStringLiteral("--rate=%1").arg(EarRate), QStringLiteral("--latency-msec=5")});
    m_ear->waitForStarted(kPatienceMs);
    // It runs first where the system lets it, as the headset's speaker does: what it is late to
    // take its server drops, and the recording would have a silence no device played.
    sched_param realtime{};
    realtime.sched_priority = 10;
    if (m_ear->processId() > 0)
        ::sched_setscheduler(pid_t(m_ear->processId()), SCHED_FIFO, &realtime);
}

bool TestSoundServer::startHeadset()
{
    // The pipe holds about the latency asked for at the rate the device takes the sound at: the
    // server writes a page at a time as the pipe has room, so it holds two pages less than its size
    // at least. A pipe's size is a power of two pages.
    qint64 size = 4096;
    while ((size - 8192) * 1000 / (4 * m_latencyMs) < 16000)
        size *= 2;
    m_headsetRate = int((size - 8192) * 1000 / (4 * m_latencyMs));
    m_app.runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_app.runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray fifo = QFile::encodeName(m_app.runtime->filePath(QStringLiteral("headset")));
    if (::mkfifo(fifo.constData(), 0600) != 0 || (m_pipe = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0
        || ::fcntl(m_pipe, F_SETPIPE_SZ, int(size)) < size) {
        m_said += QStringLiteral("no pipe of %1 bytes for the headset\n").arg(size);
        return false;
    }
    m_app.modules = {QStringLiteral("module-pipe-sink file=%1 sink_name=headset format=s16le channels=2 rate=%2")
                         .arg(QFile::decodeName(fifo)).arg(m_headsetRate),
                     QStringLiteral("module-native-protocol-unix auth-anonymous=1")};
    if (!start(m_app))
        return false;
    m_recordings.emplace_back();
    m_recordings.back().exact = true;
    m_speaking = true;
    m_speaker = std::thread([this] { speak(); });
    return true;
}

// The headset's speaker: every 2 ms it takes out of the pipe what its rate says is due since the
// last sample it played (silence where none waits), each sample standing as due. Kept from
// running for longer than 20 ms, it stood meanwhile: it goes on from now, and what it did not play
// then is no silence of the server's. As a device's own clock, it runs first where the system
// lets it.
void TestSoundServer::speak()
{
    sched_param realtime{};
    realtime.sched_priority = 10;
    // Else as any thread, whose waits for a processor are the test's to measure, not a stand's.
    const bool first = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &realtime) == 0;
    const qint64 rate = m_headsetRate;
    constexpr qint64 periodUs = 2000;
    qint64 playheadUs = MonotonicClock::nowUs(); // where the next frame stands
    qint64 frames = 0;                           // played so far
    qint64 earSamples = 0;                       // of which the ear kept
    std::vector<qint16> pcm;
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    while (m_speaking) {
        next.tv_nsec += periodUs * 1000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const qint64 now = MonotonicClock::nowUs();
        if (now - playheadUs > 20000) {
            // It stood: running first, what it did not play meanwhile is no silence the server made.
            if (first) {
                std::lock_guard lock(m_spokenMutex);
                m_stood.emplace_back(playheadUs, now - periodUs);
            }
            playheadUs = now - periodUs;
        }
        const qint64 due = (now - playheadUs) * rate / 1000000;
        if (due <= 0)
            continue;
        int waiting = 0;
        ::ioctl(m_pipe, FIONREAD, &waiting);
        pcm.assign(size_t(due) * 2, 0);
        const qint64 take = std::min<qint64>(due, waiting / 4);
        qint64 got = 0;
        while (got < take) {
            const ssize_t n = ::read(m_pipe, reinterpret_cast<char *>(pcm.data()) + got * 4, size_t(take - got) * 4);
            if (n <= 0)
                break;
            got += n / 4; // the server writes whole frames
        }
        // The ear keeps one channel at its own rate: the frames its samples fall on.
        std::vector<qint16> kept;
        const qint64 firstEar = earSamples;
        while ((earSamples * rate) / EarRate < frames + due) {
            kept.push_back(pcm[size_t((earSamples * rate) / EarRate - frames) * 2]);
            ++earSamples;
        }
        const qint64 firstAtUs = playheadUs + ((firstEar * rate) / EarRate - frames) * 1000000 / rate;
        frames += due;
        playheadUs += due * 1000000 / rate;
        if (kept.empty())
            continue;
        std::lock_guard lock(m_spokenMutex);
        m_spoken.insert(m_spoken.end(), kept.begin(), kept.end());
        m_spokenArrivals.emplace_back(qint64(m_spoken.size()), firstAtUs + qint64(kept.size()) * 1000000 / EarRate);
    }
}

void TestSoundServer::listen()
{
    if (m_pipe >= 0 && !m_recordings.empty()) {
        Recording &r = m_recordings.back();
        std::lock_guard lock(m_spokenMutex);
        const qint64 before = qint64(r.samples.size());
        r.samples.insert(r.samples.end(), m_spoken.begin(), m_spoken.end());
        for (const auto &[count, atUs] : m_spokenArrivals)
            r.arrivals.emplace_back(before + count, atUs);
        m_spoken.clear();
        m_spokenArrivals.clear();
        return;
    }
    if (!m_ear || m_recordings.empty())
        return;
    const qint64 now = MonotonicClock::nowUs();
    m_bytes += m_ear->readAllStandardOutput();
    Recording &r = m_recordings.back();
    const size_t before = r.samples.size();
    for (qsizetype at = 0; at + 1 < m_bytes.size(); at += 2)
        r.samples.push_back(qint16(quint8(m_bytes[at]) | quint8(m_bytes[at + 1]) << 8));
    m_bytes = m_bytes.right(m_bytes.size() % 2);
    if (r.samples.size() > before)
        r.arrivals.emplace_back(qint64(r.samples.size()), now);
}

void TestSoundServer::Recording::place()
{
    // Each arrival's own figure for the first of its samples, and the earliest of those within
    // the next two seconds of samples (a window that moves on: each arrival goes in and out once).
    const qint64 window = 2 * EarRate;
    earliestUs.assign(arrivals.size(), 0);
    std::vector<size_t> candidates; // arrivals whose figures rise, front the earliest
    size_t front = 0;
    size_t next = 0;
    const auto figure = [&](size_t i) { return arrivals[i].second - arrivals[i].first * 1000000 / EarRate; };
    if (exact) {
        for (size_t i = 0; i < arrivals.size(); ++i)
            earliestUs[i] = figure(i);
        return;
    }
    for (size_t i = 0; i < arrivals.size(); ++i) {
        while (next < arrivals.size() && arrivals[next].first <= arrivals[i].first + window) {
            while (candidates.size() > front && figure(candidates.back()) >= figure(next))
                candidates.pop_back();
            candidates.push_back(next++);
        }
        while (front < candidates.size() && candidates[front] < i)
            ++front;
        earliestUs[i] = figure(candidates[front]);
    }
}

namespace {

// The first arrival that brought sample `index`.
size_t arrivalOf(const std::vector<std::pair<qint64, qint64>> &arrivals, qint64 index)
{
    const auto came = std::lower_bound(arrivals.begin(), arrivals.end(), index + 1,
                                       [](const std::pair<qint64, qint64> &a, qint64 count) { return a.first < count; });
    return std::min<size_t>(size_t(came - arrivals.begin()), arrivals.size() - 1);
}

}

qint64 TestSoundServer::Recording::sampleUs(qint64 index) const
{
    if (arrivals.empty())
        return std::numeric_limits<qint64>::max();
    return earliestUs[arrivalOf(arrivals, index)] + index * 1000000 / EarRate;
}

qint64 TestSoundServer::Recording::cameUs(qint64 index) const
{
    if (arrivals.empty())
        return std::numeric_limits<qint64>::max();
    return arrivals[arrivalOf(arrivals, index)].second;
}

QString TestSoundServer::says()
{
    for (Server *server : {&m_app, &m_far})
        for (const auto &p : server->processes)
            m_said += QString::fromLocal8Bit(p->readAll());
    return m_said;
}

void TestSoundServer::stop() { signal(m_app, SIGSTOP); }

void TestSoundServer::goOn()
{
    // The graph (the device) last: the servers that feed it are there when it moves again, as for
    // a device that only stood. (Resumed first, PipeWire's graph ran cycles while its pulse server
    // still stood, and the server dropped what those cycles had missed of the sound.)
    for (auto p = m_app.processes.rbegin(); p != m_app.processes.rend(); ++p)
        if ((*p)->state() != QProcess::NotRunning)
            ::kill(pid_t((*p)->processId()), SIGCONT);
}

void TestSoundServer::kill()
{
    if (m_app.processes.empty())
        return;
    says();
    if (m_earOnApp && m_ear) {
        listen();
        m_ear->disconnect();
        m_ear->kill();
        m_ear->waitForFinished(kPatienceMs);
        m_ear.reset();
    }
    for (const auto &p : m_app.processes) {
        p->kill();
        p->waitForFinished(kPatienceMs);
    }
}

void TestSoundServer::stopMakingStreams()
{
    if (m_kind == Kind::PipeWire && m_app.processes.size() > 1)
        ::kill(pid_t(m_app.processes[1]->processId()), SIGSTOP);
    else
        stop();
}

void TestSoundServer::goOnMakingStreams() { goOn(); }

qint64 TestSoundServer::startAgain()
{
    if (m_app.processes.empty())
        return -1;
    if (!start(m_app)) {
        m_said += QStringLiteral("the server did not start again\n");
        return -1;
    }
    if (!m_earOnApp)
        return MonotonicClock::nowUs();
    // A server whose socket stands may not play yet (PipeWire's pulse server answers before its
    // session manager links streams to devices): it plays again once its ear hears.
    // Its session manager, just started, may leave a stream it was asked for unlinked for good
    // ("pending linkable(s) not activated"): an ear that hears nothing for a while asks for its
    // stream anew, as the app does.
    const qint64 untilUs = MonotonicClock::nowUs() + qint64(kPatienceMs) * 1000;
    startEar();
    while (!QTest::qWaitFor([&] { listen(); return !m_recordings.back().samples.empty(); }, kEarAskedAgainAfterMs)) {
        m_ear->disconnect();
        m_ear->kill();
        m_ear->waitForFinished(kPatienceMs);
        m_ear.reset();
        m_recordings.pop_back();
        if (MonotonicClock::nowUs() >= untilUs) {
            m_said += QStringLiteral("the server started again, but its ear heard nothing from it in %1 ms\n").arg(kPatienceMs);
            return -1;
        }
        m_said += QStringLiteral("the ear heard nothing from the server started again in %1 ms: it asks anew\n").arg(kEarAskedAgainAfterMs);
        startEar();
    }
    const Recording &heard = m_recordings.back();
    return heard.arrivals.empty() ? MonotonicClock::nowUs() : heard.arrivals.front().second;
}

std::vector<qint64> TestSoundServer::pids() const
{
    std::vector<qint64> pids;
    for (const Server *server : {&m_app, &m_far})
        for (const auto &p : server->processes)
            if (p->state() == QProcess::Running)
                pids.push_back(p->processId());
    if (m_ear && m_ear->state() == QProcess::Running)
        pids.push_back(m_ear->processId());
    return pids;
}

QString TestSoundServer::pactl(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_address));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(kPatienceMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

// `pactl list`'s blocks ("Client #3", "Sink Input #7", …), each its lines.
std::vector<QStringList> blocksOf(const QString &listed)
{
    std::vector<QStringList> blocks;
    for (const QString &line : listed.split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.front().isSpace())
            blocks.emplace_back();
        if (!blocks.empty())
            blocks.back() << line.trimmed();
    }
    return blocks;
}

QString property(const QStringList &block, const QString &key)
{
    const QString prefix = key + QStringLiteral(" = \"");
    for (const QString &line : block)
        if (line.startsWith(prefix) && line.endsWith(QLatin1Char('"')))
            return line.mid(prefix.size(), line.size() - prefix.size() - 1);
    return {};
}

}

QStringList TestSoundServer::clients()
{
    QStringList names;
    for (const QStringList &block : blocksOf(pactl({QStringLiteral("list"), QStringLiteral("clients")})))
        names << property(block, QStringLiteral("application.name"));
    return names;
}

std::vector<bool> TestSoundServer::streamsCorked(const QString &name)
{
    std::vector<bool> corked;
    for (const QStringList &block : blocksOf(pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})))
        if (property(block, QStringLiteral("application.name")) == name)
            corked.push_back(block.contains(QStringLiteral("Corked: yes")));
    return corked;
}

const std::vector<TestSoundServer::Recording> &TestSoundServer::recordings()
{
    listen();
    for (Recording &r : m_recordings)
        r.place();
    return m_recordings;
}

std::vector<qint64> TestSoundServer::beepsUs()
{
    std::vector<qint64> us;
    for (const Beep &beep : beeps())
        us.push_back(beep.us);
    return us;
}

std::vector<TestSoundServer::Beep> TestSoundServer::beeps()
{
    std::vector<Beep> beeps;
    for (const Recording &r : recordings()) {
        qint64 quiet = EarRate;
        for (size_t i = 0; i < r.samples.size(); ++i) {
            if (std::abs(int(r.samples[i])) > kLoud) {
                if (quiet >= EarRate / 5)
                    beeps.push_back({r.sampleUs(qint64(i)), r.cameUs(qint64(i))});
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
    return beeps;
}

qint64 TestSoundServer::loudMs()
{
    // A beep is loud at every sample but near its sine's crossings: its loud stretches, closed up
    // across gaps of less than a millisecond.
    qint64 loud = 0;
    for (const Recording &r : recordings()) {
        qint64 last = -EarRate;
        for (size_t i = 0; i < r.samples.size(); ++i) {
            if (std::abs(int(r.samples[i])) <= kLoud)
                continue;
            const qint64 gap = qint64(i) - last;
            loud += gap <= EarRate / 1000 ? gap : 1;
            last = qint64(i);
        }
    }
    return loud * 1000 / EarRate;
}

qint64 TestSoundServer::soundAfterUs(qint64 fromUs)
{
    for (const Recording &r : recordings())
        for (size_t i = 0; i < r.samples.size(); ++i)
            if (r.sampleUs(qint64(i)) >= fromUs && std::abs(int(r.samples[i])) > kSound)
                return r.sampleUs(qint64(i));
    return -1;
}

qint64 TestSoundServer::longestSilenceMs(qint64 fromUs, qint64 toUs)
{
    // Silence runs from the last sound heard before it to the next, across recordings.
    qint64 lastUs = fromUs;
    qint64 longest = 0;
    for (const Recording &r : recordings()) {
        for (size_t i = 0; i < r.samples.size(); ++i) {
            const qint64 at = r.sampleUs(qint64(i));
            if (at < fromUs || at > toUs || std::abs(int(r.samples[i])) <= kSound)
                continue;
            longest = std::max(longest, at - lastUs);
            lastUs = at;
        }
    }
    longest = std::max(longest, toUs - lastUs);
    return longest / 1000;
}

std::vector<std::pair<qint64, qint64>> TestSoundServer::silences(qint64 fromUs, qint64 toUs, qint64 longerThanMs)
{
    std::vector<std::pair<qint64, qint64>> found;
    const std::vector<std::pair<qint64, qint64>> stood = speakerStood();
    qint64 lastUs = fromUs;
    // A stretch without sound, less where the headset's speaker stood (kept from running, it
    // played nothing then, whatever the server had given it): the whole stretch, where what is
    // left of it is longer.
    const auto silence = [&](qint64 untilUs) {
        qint64 stoodUs = 0;
        for (const auto &[stoodFrom, stoodTo] : stood)
            stoodUs += std::max<qint64>(0, std::min(stoodTo, untilUs) - std::max(stoodFrom, lastUs));
        if (untilUs - lastUs - stoodUs > longerThanMs * 1000)
            found.emplace_back(lastUs, untilUs);
    };
    for (const Recording &r : recordings()) {
        for (size_t i = 0; i < r.samples.size(); ++i) {
            const qint64 at = r.sampleUs(qint64(i));
            if (at < fromUs || at > toUs || std::abs(int(r.samples[i])) <= kSound)
                continue;
            silence(at);
            lastUs = at;
        }
    }
    silence(toUs);
    return found;
}

std::vector<std::pair<qint64, qint64>> TestSoundServer::speakerStood()
{
    std::lock_guard lock(m_spokenMutex);
    return m_stood;
}

std::string TestSoundServer::tenthsFrom(qint64 fromUs)
{
    std::string tenths;
    const size_t tenth = EarRate / 10;
    for (const Recording &r : recordings()) {
        size_t from = 0;
        while (from < r.samples.size() && r.sampleUs(qint64(from)) < fromUs)
            ++from;
        for (size_t at = from; at + tenth <= r.samples.size(); at += tenth) {
            double sum = 0;
            for (size_t i = at; i < at + tenth; ++i)
                sum += double(r.samples[i]) * r.samples[i];
            tenths += std::sqrt(sum / double(tenth)) > 100 ? '#' : '.';
        }
    }
    return tenths;
}

bool TestSoundServer::heardPast(qint64 us)
{
    const std::vector<Recording> &all = recordings();
    return !all.empty() && !all.back().samples.empty() && all.back().sampleUs(qint64(all.back().samples.size())) > us;
}

qint64 TestSoundServer::heardUntilUs(qint64 us)
{
    qint64 until = -1;
    for (const Recording &r : recordings())
        if (!r.samples.empty() && r.sampleUs(0) < us)
            until = std::min(us, r.sampleUs(qint64(r.samples.size())));
    return until;
}
