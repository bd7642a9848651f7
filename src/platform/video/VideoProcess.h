#pragma once

#include "platform/media/VideoWire.h"
#include "platform/video/ArrivingFile.h"
#include "platform/video/Decoder.h"
#include "platform/video/PlaybackQueue.h"

#include <atomic>
#include <memory>
#include <vector>

// The video process: it takes the video's bytes as the app says they have come, decodes them
// (`Decoder`), shows each picture at its time by putting it in a free slot of the shared memory
// and telling the app, hands the app its sound a little ahead of its time, and tells the app four
// times a second where it stands. The reader's pause, play and seeks come from the app. It ends
// when the video does, when it cannot play, or when the app goes.
//
// One thread waits on the app's socket and on the decoder (poll): no toolkit, no timer of a
// library, nothing that opens a file or a socket of its own.
class VideoProcess
{
public:
    // Misbehaviour on purpose, in the test build of the program only: after the first picture the
    // process crashes, stops answering, takes memory without end, or makes a call its seal does
    // not allow (as a decoder a file has taken over would).
    enum class Fault { None, Crash, Hang, Grow, OffList };

    struct Options
    {
        VideoWire::Slots layout;
        int threads = 2;
        int64_t maxPixels = 3840LL * 2160;
        Fault fault = Fault::None;
    };

    // `shared`: the slots' memory, mapped. What the process needs of the system (the memory
    // figures, a wake-up descriptor) is opened here, before the process is sealed.
    VideoProcess(const Options &options, uint8_t *shared);
    ~VideoProcess();

    // Plays; returns only when the app has gone (the process ends from within otherwise).
    int run();

    VideoProcess(const VideoProcess &) = delete;
    VideoProcess &operator=(const VideoProcess &) = delete;

private:
    struct Clock
    {
        int64_t at = 0;     // the video's time at `anchor`
        int64_t anchor = 0; // the process's steady time
        bool running = false;
        int64_t now(int64_t steady) const { return running ? at + (steady - anchor) : at; }
        void set(int64_t videoMs, int64_t steady)
        {
            at = videoMs;
            anchor = steady;
        }
        void run(bool on, int64_t steady)
        {
            if (on == running)
                return;
            at = now(steady);
            anchor = steady;
            running = on;
        }
    };

    void readControl();
    void take(const VideoWire::Message &message, int64_t steady);
    void send(const VideoWire::Message &message);
    // Shows what is due, hands on the sound, and ends playback when it is over. Returns how long
    // it may wait before it has something to do again (ms).
    int64_t step(int64_t steady);
    bool showPicture(int64_t videoMs);
    void sendSound(int64_t videoMs);
    void tellStatus(int64_t steady);
    void injectFault();
    void grow();
    [[noreturn]] void end(const VideoWire::Message &last, int code);
    int64_t peakKb() const;
    static int64_t steadyMs();

    const Options m_options;
    uint8_t *const m_shared;
    std::vector<bool> m_lent;      // picture slots the app holds
    std::vector<bool> m_soundLent; // sound slots the app holds
    ArrivingFile m_file{VideoWire::VideoFd};
    PlaybackQueue m_queue;
    std::unique_ptr<Decoder> m_decoder;
    int m_wake = -1;   // the decoder's word that something was added
    int m_status = -1; // /proc/self/status, opened before the seal
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_hasSound{false};

    Clock m_clock;
    bool m_started = false;  // the clock has its first picture or sound of this place
    bool m_paused = false;
    bool m_stalled = false;  // nothing to show or play: the clock waits
    uint32_t m_generation = 0;
    bool m_soughtUntold = false;
    bool m_placeUnshown = false; // the first picture of a place sought is still to show
    uint32_t m_shown = 0;
    int64_t m_lastPictureMs = -1;
    int64_t m_soundSentUntilMs = -1;
    std::vector<char> m_soundLeft; // a piece of sound not all of which went yet
    size_t m_soundTaken = 0;
    int64_t m_soundLeftMs = 0;
    int64_t m_nextStatusMs = 0;
    bool m_growing = false;
    std::vector<void *> m_grown;
};
