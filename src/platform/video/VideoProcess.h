#pragma once

#include "platform/media/VideoWire.h"
#include "platform/video/ArrivingFile.h"
#include "platform/video/Decoder.h"
#include "platform/video/PlaybackQueue.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The video process: it takes the video's bytes as the app says they have come, decodes them
// (`Decoder`), hands the app each picture a little ahead of its time (in a free slot of the shared
// memory; the app shows it at its time by its own clock) and its sound further ahead, and tells
// the app four times a second where it stands. The reader's pause, play and seeks come from the app. It ends when the
// video does, when it cannot play, or when the app goes.
//
// Its clock follows the app's: where the video's sound plays, the sound the app says has reached
// the speaker (VideoWire::Heard), followed between its words by the system's monotonic clock,
// which both processes share; where there is none, or the app's device has gone or stands still,
// the system's clock from the last point heard. By it the process decides which pictures are too
// late to send at all, how far ahead the pictures and the sound go, where it stands, and its end;
// the decoder skips pictures that fall too far behind it. Gaps in the sound, and the time before
// its track starts, are sent as silence, so that the sound's clock runs through them.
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
    void readControl();
    void take(const VideoWire::Message &message, int64_t steady);
    void send(const VideoWire::Message &message);
    // Shows what is due, hands on the sound, and ends playback when it is over. Returns how long
    // it may wait before it has something to do again (ms).
    int64_t step(int64_t steady);
    // Sends the app the pictures due by `videoMs` and those within the lead after it, as slots
    // are free; drops those too late to send at all.
    void sendPictures(int64_t videoMs);
    void sendPicture(DecodedPicture picture, uint32_t slot);
    std::optional<uint32_t> freeSlot() const;
    // Hands the app the sound from the clock's `videoMs` on up to `untilMs`.
    void sendSound(int64_t videoMs, int64_t untilMs);
    void takeHeard(const VideoWire::Heard &heard, int64_t steady);
    void tellStatus(int64_t steady);
    void injectFault();
    void grow();
    [[noreturn]] void end(const VideoWire::Message &last, int code);
    int64_t peakKb() const;
    // The system's monotonic clock, the one the app's words of the sound's time are in.
    static int64_t steadyUs();
    static int64_t steadyMs() { return steadyUs() / 1000; }
    // The sound keeps the time: the file's sound decodes and the app plays it.
    bool soundKeepsTime() const { return m_hasSound && !m_soundOff; }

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

    PlaybackClock m_clock;
    bool m_started = false;  // the clock has its first picture or sound of this place
    bool m_paused = false;
    bool m_stalled = false;  // nothing to show or play: the clock waits
    uint32_t m_generation = 0;
    bool m_soughtUntold = false;
    bool m_placeUnshown = true; // the first picture of a place (the start, a seek) is still to show
    uint32_t m_shown = 0;
    int64_t m_lastPictureMs = -1;
    int64_t m_soundSentUntilMs = -1; // sound and silence sent up to here
    int64_t m_startedAt = 0;         // when this place's first picture or sound was there (steady)
    int64_t m_restartedUs = 0;       // the last seek or play: words of the sound's time from before are stale
    int64_t m_heardAt = -1;          // the last word of the sound's time since then (steady); -1 none
    bool m_soundOff = false;         // the app plays no sound: no device, or it has gone or stands
    std::vector<char> m_soundLeft; // a piece of sound not all of which went yet
    size_t m_soundTaken = 0;
    int64_t m_soundLeftMs = 0;
    int64_t m_nextStatusMs = 0;
    bool m_growing = false;
    std::vector<void *> m_grown;
};
