#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

// A video's sound, played by the app on the desktop's sound server through its own client library
// (libpulse: PulseAudio, and PipeWire's pulse server), 16-bit stereo at 48 kHz as the video process
// sends it. Every video's stream is driven from one thread of libpulse's own (its threaded main
// loop); the main thread only hands words to it and never waits for it, whatever the server does.
//
// It is also the video's clock: several times a second while the sound plays it says which
// place of the video the reader hears (`heard`), from the server's own timing of the stream: what
// the server has read of it, less what the device still holds before the speaker (its latency:
// a headset's 200 or 500 ms move the clock as much, from the first sample). Between the server's
// words the movie player's clock runs on for a moment at most (VideoClock::FreshUs).
//
// What happens to the device:
//   - the stream runs dry (the video process is late): the server waits for more and plays on;
//     the place heard stands meanwhile, and so does the clock;
//   - it stands still (the server does not answer, or reads nothing while sound waits for it):
//     `standing`, the clock stands, nothing is lost; when it moves again the sound goes on from
//     where it stood. After GivenUpAfterMs it is taken for gone;
//   - its server does not make the stream asked of it (one started again before its session
//     manager links streams to devices): the sound stands as above and goes `off` in the same
//     time; a stream not made within StreamMadeWithinMs is asked for anew, each time waited for
//     twice as long, also while off, and once one is made it says `back`. Meanwhile the player's
//     clock may run on without it (`setClock`): what it passes goes, and is not heard after its
//     pictures;
//   - it goes (the server ends or fails), or there is none: `off`, and the video plays on by the
//     system's clock. The app connects to a server again every ReconnectEveryMs while a video
//     wants sound; once one answers (or a device that stood too long moves again) it says `back`,
//     and the player goes on from its clock's place (`restartAt`).
//
// Main thread only.
class VideoSound : public QObject
{
    Q_OBJECT
public:
    // The stream's buffer asked of the server (it may give more, with its device's latency).
    static constexpr int LatencyMs = 100;
    // The most sound handed on and not yet taken by the server: the player takes no more from
    // the video process meanwhile.
    static constexpr int AheadMs = 500;
    // How often the server is asked where the stream stands.
    static constexpr int LookEveryMs = 15;
    // Sound waits for the device and it takes none of it (or its server does not answer) for this
    // long: it stands; for this long: it is taken for gone.
    static constexpr int StandsAfterMs = 200;
    static constexpr int GivenUpAfterMs = 4000;
    static constexpr int ReconnectEveryMs = 150;
    // A stream asked for and not made in this long is asked for anew.
    static constexpr int StreamMadeWithinMs = 1000;

    explicit VideoSound(QObject *parent = nullptr);
    ~VideoSound() override;

    // The next piece of sound of this place, `positionMs` of the video at its start.
    void play(const QByteArray &pcm, qint64 positionMs);
    void setPaused(bool paused);
    // A new place, the seek `generation` to `positionMs`: what was handed on and not yet played goes.
    void flush(quint32 generation, qint64 positionMs);
    // No more is coming: `drained` once the last sample has been heard (its latency counted),
    // at once where no sound plays.
    void finish();
    // After `back`: the sound goes on from `positionMs` (what was handed on before it goes).
    void restartAt(qint64 positionMs);
    // While no sound plays, or none of it has gone to a stream yet (one its server has not made):
    // the player's clock stands at `positionMs`, and what is behind it goes.
    void setClock(qint64 positionMs);
    // Handed on and not yet taken by the server (or left out).
    qint64 queuedMs() const;
    // What the device holds before the speaker, as its server last said (ms).
    qint64 deviceLatencyMs() const { return m_latencyUs->load() / 1000; }

    // Whether a device plays it; known once `deviceFound` has come. False again once it has gone.
    bool hasDevice() const { return m_device; }

signals:
    void deviceFound(bool found);
    // The reader hears `positionUs` of the video at `atUs` (monotonic), at the place of seek
    // `generation`; `moving`: the sound plays on from there.
    void heard(qint64 positionUs, qint64 atUs, bool moving, quint32 generation);
    void standing(bool standing);
    void off();
    void back();
    void drained();

private:
    friend class VideoSoundEvents;
    quint64 m_id = 0;
    std::shared_ptr<std::atomic<qint64>> m_taken; // bytes the server took, or left out
    std::shared_ptr<std::atomic<qint64>> m_latencyUs;
    qint64 m_handed = 0;                          // bytes handed on
    bool m_device = false;
};
