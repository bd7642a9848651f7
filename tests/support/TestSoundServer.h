#pragma once
// A sound server of a test's own (started by the test with no configuration of the machine's),
// and an ear on it that records what the app plays there. Two kinds, as desktops have them:
// PulseAudio, and PipeWire with its pulse server (`pipewire`, its session manager `wireplumber`
// and `pipewire-pulse`, each with the test's own runtime folder and configuration, no system or
// session services, a null device of the PipeWire graph's own, timed by its own driver).
//
// Two set-ups: a null device on the server the app plays to; or, standing in for a headset
// (PulseAudio), a device that holds a set time of sound before its speaker and says at every moment
// how much it holds: the server writes into a pipe of that size as the pipe has room, and says how
// much waits in it as its device's latency; the test's own thread is the speaker, taking the sound
// out of the pipe at the device's rate by the monotonic clock (silence where none waits), and it is
// the ear: each sample stands when it took it. (A tunnel to a second server, which stood in for a
// headset before, reports a latency its far server measured up to 10 s before, which after a busy
// moment was wrong for seconds.)
//
// The ear on a null device listens to it (8000 samples a second, one channel) and places each
// sample on the monotonic clock as the device played it: a piece of the recording arrives at once
// or later, never earlier, so a sample played when the earliest of the pieces that came within 2 s
// after it says (its arrival less the samples before its end). The device's own rate is not quite
// the clock's (PulseAudio's null device runs some hundred parts in a million fast): each sample is
// placed by the pieces near it, never by a rate assumed from the recording's start. A server that
// is killed and started again starts a new recording where the ear was on it.
//
// The app's server can be stopped and let go on (SIGSTOP, SIGCONT: a device that stands still),
// killed and started again (PipeWire: all three of its processes, as a desktop's restart does).
// QIYU_TEST_SOUND_SERVER names another server to play to instead (the ear hears its default
// device; the set-up's faults are then not available).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestSoundServer
{
public:
    static constexpr int EarRate = 8000;
    enum class Kind { PulseAudio, PipeWire };

    // A null device (`latencyMs` 0), or a headset holding about `latencyMs` (PulseAudio only).
    explicit TestSoundServer(int latencyMs = 0, Kind kind = Kind::PulseAudio);
    explicit TestSoundServer(Kind kind) : TestSoundServer(0, kind) {}
    ~TestSoundServer();

    bool ready() const { return m_ready; }
    // What the servers said (for a failure's message).
    QString says();
    // Points the app at the server (PULSE_SERVER) until the server goes.
    QByteArray address() const { return m_address; }
    int latencyMs() const { return m_latencyMs; }

    // The app's server stands still, or goes on.
    void stop();
    void goOn();
    // The server makes no new stream until it goes on (PipeWire: its session manager, which links
    // streams to devices, stands still; PulseAudio: the server).
    void stopMakingStreams();
    void goOnMakingStreams();
    // The app's server is killed (and, where the ear was on it, the ear).
    void kill();
    // It starts again where it was; when it plays again (monotonic µs: the ear on it hears, or
    // with the ear elsewhere it takes connections), or -1 (`says` tells why).
    qint64 startAgain();
    // The processes that play the sound (the servers) and the ear, for how long they waited for a
    // processor (an ear kept from one loses what its server had for it: a silence in the recording).
    std::vector<qint64> pids() const;
    // What the app's server lists (`pactl`, empty where it does not answer): its clients by
    // application name, and whether each playback stream of the application `name` is corked.
    QStringList clients();
    std::vector<bool> streamsCorked(const QString &name);

    // A stretch of recording: where its first sample stands on the monotonic clock.
    struct Recording
    {
        std::vector<qint16> samples;
        // Each piece's arrival: how many samples had come with it, and when.
        std::vector<std::pair<qint64, qint64>> arrivals;
        // The earliest (arrival less the samples before its end) of the pieces within 2 s after
        // each arrival: where the samples up to it stand.
        std::vector<qint64> earliestUs;
        // Each arrival says exactly where its samples stand (the headset's speaker).
        bool exact = false;
        void place();
        qint64 sampleUs(qint64 index) const;
        // When the ear had it: the arrival that brought it (never before the device gave it out).
        qint64 cameUs(qint64 index) const;
    };
    // Everything recorded so far (the ear goes on).
    const std::vector<Recording> &recordings();
    // Each beep's start (a sample louder than 3000 after 0.2 s without one), on the monotonic clock.
    struct Beep
    {
        qint64 us = 0;     // where it stands
        qint64 cameUs = 0; // when it came to the ear
    };
    std::vector<Beep> beeps();
    std::vector<qint64> beepsUs();
    // How long the recordings are loud (louder than 3000), in ms: each beep heard whole.
    qint64 loudMs();
    // The first sound after `fromUs` (a sample louder than 300), on the monotonic clock; -1 none.
    qint64 soundAfterUs(qint64 fromUs);
    // The longest silence (no sample louder than 300) between `fromUs` and `toUs`, in ms.
    qint64 longestSilenceMs(qint64 fromUs, qint64 toUs);
    // Each silence longer than `longerThanMs` between `fromUs` and `toUs`: where it starts and ends
    // (where the headset's speaker stood, kept from running, is none).
    std::vector<std::pair<qint64, qint64>> silences(qint64 fromUs, qint64 toUs, qint64 longerThanMs);
    // From `fromUs` on, each tenth of a second heard: '#' where it was loud, '.' where silent.
    std::string tenthsFrom(qint64 fromUs);
    // Where the headset's speaker, kept from running, stood (monotonic µs).
    std::vector<std::pair<qint64, qint64>> speakerStood();
    // The recording reaches past `us` on the monotonic clock.
    bool heardPast(qint64 us);
    // Where the ear's hearing reaches before `us`: the end of the last recording that began before
    // it, on the monotonic clock (-1: none). An ear on a server that is killed hears up to where
    // the server had given it the sound; what the device played after that, no one heard, and
    // it is no silence.
    qint64 heardUntilUs(qint64 us);

private:
    struct Server
    {
        std::unique_ptr<QTemporaryDir> runtime;
        // PulseAudio: the one; PipeWire: the graph, its session manager and its pulse server.
        std::vector<std::unique_ptr<QProcess>> processes;
        QStringList modules;
        QString socket() const;
        bool running() const;
    };
    bool start(Server &server);
    bool startPulseAudio(Server &server);
    bool startPipeWire(Server &server);
    QString pactl(const QStringList &arguments);
    void signal(Server &server, int signal);
    void startEar();
    void listen();
    bool startHeadset();
    void speak();

    int m_latencyMs = 0;
    Kind m_kind = Kind::PulseAudio;
    bool m_ready = false;
    QByteArray m_address;
    Server m_app;  // the server the app plays to
    Server m_far;  // with a tunnel: the one the ear listens to
    bool m_earOnApp = true;
    std::unique_ptr<QProcess> m_ear;
    QByteArray m_earAddress;
    QByteArray m_bytes;
    std::vector<Recording> m_recordings;
    QString m_said;
    // The headset: its pipe, its rate, and its speaker's thread with what it took not yet listened to.
    int m_pipe = -1;
    int m_headsetRate = 0;
    std::thread m_speaker;
    std::atomic<bool> m_speaking{false};
    std::mutex m_spokenMutex;
    std::vector<qint16> m_spoken;
    std::vector<std::pair<qint64, qint64>> m_spokenArrivals; // samples in m_spoken after each piece, and its end
    std::vector<std::pair<qint64, qint64>> m_stood; // where the speaker, kept from running, stood
};
