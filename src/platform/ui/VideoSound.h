#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class VideoSoundWorker;

// A video's sound, played by the app on the sound device with Qt's sound output (16-bit stereo at
// 48 kHz, as the video process sends it). The device is opened and fed on a thread of its own:
// a sound server that is slow to answer never holds the main thread, which only hands pieces on.
// Where there is no device the sound is dropped and the video plays without it.
//
// It is also the video's clock: it says, several times a second while the sound plays, which
// time of the video has reached the speaker and when (`heard`), and says when it plays no sound
// (`off`: no device, or the device has gone or stands still), so that the video process keeps
// time by the sound where it plays and by the system's clock where it does not.
//
// Main thread only; nothing here waits for the sound thread.
class VideoSound : public QObject
{
    Q_OBJECT
public:
    // How much sound the device holds ahead; how much the app holds before it starts to play
    // (so that a decoder slow at the start does not break it), or less when no more comes for
    // PrebufferWaitMs; and the most the app keeps waiting for the device.
    static constexpr int BufferMs = 100;
    static constexpr int PrebufferMs = 300;
    static constexpr int PrebufferWaitMs = 150;
    static constexpr int MostPendingMs = 2000;
    // A device that takes none of the sound waiting for it for this long stands still.
    static constexpr int StallMs = 400;

    explicit VideoSound(QObject *parent = nullptr);
    ~VideoSound() override;

    // The next piece of sound, `positionMs` of the video at its start.
    void play(const QByteArray &pcm, qint64 positionMs);
    void setPaused(bool paused);
    // What was handed on and not yet played goes (a seek to the place of seek `generation`).
    void flush(quint32 generation);
    // No more is coming: `drained` once what was handed on has played (at once without a device).
    void finish();

    // Whether a device plays it; known once `deviceFound` has come. False again once it has gone.
    bool hasDevice() const { return m_device; }

signals:
    void deviceFound(bool found);
    // `positionMs` of the video reached the speaker at `monotonicUs` (CLOCK_MONOTONIC), at the
    // place of seek `generation`.
    void heard(qint64 positionMs, qint64 monotonicUs, quint32 generation);
    // No sound plays from now on (no device, it has gone, or it stands still), until `heard` again.
    void off();
    void drained();

private:
    QPointer<VideoSoundWorker> m_worker;
    bool m_device = false;
};
