#pragma once

#include "platform/player/wire/VideoWire.h"
#include "platform/video/ArrivingFile.h"
#include "platform/video/Decoder.h"
#include "platform/video/PlaybackQueue.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The video process: it takes the video's bytes as the app says they have come, decodes them
// (`Decoder`) and hands the app its pictures and its sound ahead of their time, each in a slot of
// the shared memory the app lent it, as fast as the app gives slots back. It keeps no clock: the
// app shows each picture and plays the sound at its time by its own clock, and says what the
// clock has left behind (VideoWire::Behind): a picture whose successor is behind too is left out,
// and the decoder skips what it cannot catch up. Gaps in the sound, and the time before its track
// starts, are sent as silence, so that the sound runs on the file's one timeline. It tells the
// app four times a second how far it has come, and whether it waits for bytes. The reader's seeks
// come from the app. Once all of a place is sent it says so and waits for a seek or its end; it
// ends when the app goes, or when the video cannot play.
//
// Nothing it says is lost: what the socket cannot take at once waits, in order, until it can
// (its newest word of where it stands replacing an older one not yet sent).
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
        // The picture decoder's threads (VideoWire::decoderThreads).
        int threads = VideoWire::decoderThreads(1);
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
    void take(const VideoWire::Message &message);
    // Goes to the place the app's seek asks for.
    void goTo(const VideoWire::Seek &seek);
    // Queues a message for the app and sends what the socket takes.
    void send(const VideoWire::Message &message);
    void flush();
    // Hands on what there is to hand on and says when a place is all sent. Returns how long it
    // may wait before it has something to do again (ms).
    int64_t step();
    // Sends the app the pictures waiting, as slots are free, leaving out those the app's clock
    // has left behind.
    void sendPictures();
    void sendPicture(DecodedPicture picture, uint32_t slot);
    std::optional<uint32_t> freeSlot() const;
    // Sends the app the sound waiting, with silence in its gaps, as sound slots are free.
    void sendSound();
    // Where the sound has no more to give for a while (its track has ended, or has a hole the
    // reading cannot reach before the pictures are shown), silence as far as the pictures go, so
    // that the app's clock, which follows the sound, runs on with them.
    void fillSilence(int64_t steadyMs);
    void tellStatus();
    void injectFault();
    void grow();
    [[noreturn]] void end(const VideoWire::Message &last, int code);
    int64_t peakKb() const;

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
    bool m_hasSound = false;      // its sound track decodes
    bool m_soundLost = false;     // it stopped decoding mid-way: silence from there (the app told)
    int64_t m_soundEndMs = 0;     // where that track ends (0: the file does not say)
    std::vector<int64_t> m_lentMs; // the time of the picture in each slot the app holds
    int64_t m_lastPictureMs = -1; // the last picture sent of this place
    int64_t m_soundWantedSinceMs = -1; // the app waits for sound that does not come, since then
    // The file's opening, told by the decoder's thread and sent by this one before any picture.
    std::mutex m_openedMutex;
    std::optional<VideoWire::Opened> m_openedUnsent;
    int64_t m_soundEndOpened = 0;

    std::deque<std::vector<char>> m_outbox; // said and not yet taken by the socket
    bool m_statusQueued = false;            // the last in the outbox is a Status

    bool m_started = false;  // this place's first picture or sound (or its end) is there
    uint32_t m_generation = 0;
    // A seek that came before the file opened: done once it has (the decoder cannot go anywhere
    // before it has read the file's index).
    std::optional<VideoWire::Seek> m_heldSeek;
    bool m_soughtUntold = false;
    bool m_allSent = false;  // Ended said for this place
    int64_t m_placeMs = 0;   // where this place starts
    uint32_t m_shown = 0;
    int64_t m_sentUntilMs = 0;       // pictures and sound sent up to here (for the status)
    int64_t m_soundSentUntilMs = -1; // sound and silence sent up to here
    std::vector<char> m_soundLeft;   // a piece of sound not all of which went yet
    size_t m_soundTaken = 0;
    int64_t m_soundLeftMs = 0;
    int64_t m_nextStatusMs = 0;
    bool m_growing = false;
    std::vector<void *> m_grown;
};
