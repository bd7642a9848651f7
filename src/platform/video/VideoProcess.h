#pragma once

#include "platform/media/VideoWire.h"
#include "platform/video/ArrivingFile.h"
#include "platform/video/Decoder.h"
#include "platform/video/PlaybackQueue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QSocketNotifier;
class SoundOutput;

// The video process: it takes the video's bytes as the app says they have come, decodes them
// (`Decoder`), shows each picture at its time by putting it in a free slot of the shared memory
// and telling the app, plays the sound itself, and tells the app four times a second where it
// stands. It ends when the video does, when it cannot play, or when the app goes.
class VideoProcess : public QObject
{
    Q_OBJECT
public:
    // Misbehaviour on purpose, for the app's tests: after the first picture the process crashes,
    // stops answering, or takes memory without end.
    enum class Fault { None, Crash, Hang, Grow };

    struct Options
    {
        VideoWire::Slots layout;
        int threads = 2;
        int64_t maxPixels = 3840LL * 2160;
        Fault fault = Fault::None;
    };

    // `pictures`: the slots' memory, mapped.
    VideoProcess(const Options &options, uint8_t *pictures);
    ~VideoProcess() override;

    // Starts; the process ends from within (see above).
    void start();

private:
    void readControl();
    void send(const VideoWire::Message &message);
    void present();
    void show(DecodedPicture picture);
    void feedSound(qint64 now);
    void tellStatus();
    void injectFault();
    [[noreturn]] void end(const VideoWire::Message &last, int code);
    static int64_t peakKb();

    const Options m_options;
    uint8_t *const m_pictures;
    std::vector<bool> m_lent; // slots the app holds
    ArrivingFile m_file{VideoWire::VideoFd};
    PlaybackQueue m_queue;
    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<SoundOutput> m_sound;
    QSocketNotifier *m_control = nullptr;
    QTimer m_next;
    QTimer m_status;
    QElapsedTimer m_clock;
    bool m_started = false;
    qint64 m_base = 0; // the clock's time at the video's time 0
    int64_t m_positionMs = 0;
    uint32_t m_shown = 0;
    std::vector<char> m_soundLeft; // sound the device had no room for yet
    size_t m_soundTaken = 0;
    std::vector<void *> m_grown;
};
