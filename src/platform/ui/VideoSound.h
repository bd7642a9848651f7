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
// Main thread only; nothing here waits for the sound thread.
class VideoSound : public QObject
{
    Q_OBJECT
public:
    // How much sound the device holds ahead, and the most the app keeps waiting for it.
    static constexpr int BufferMs = 100;
    static constexpr int MostPendingMs = 2000;

    explicit VideoSound(QObject *parent = nullptr);
    ~VideoSound() override;

    void play(const QByteArray &pcm);
    void setPaused(bool paused);
    // What was handed on and not yet played goes (a seek).
    void flush();
    // No more is coming: `drained` once what was handed on has played.
    void finish();

    // Whether a device plays it; known once `deviceFound` has come.
    bool hasDevice() const { return m_device; }

signals:
    void deviceFound(bool found);
    void drained();

private:
    QPointer<VideoSoundWorker> m_worker;
    bool m_device = false;
};
