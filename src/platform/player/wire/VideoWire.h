#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// What the app and its video process say to each other: one small record per message over a
// socket pair that keeps message boundaries (SOCK_SEQPACKET), and pictures in shared memory,
// in slots that the app lends the process and the process gives back full.
//
// The process reads hostile files, so the app reads what it says as it reads a server's reply:
// a message of the wrong size, of an unknown kind or naming a picture that does not fit its slot
// is refused (`read` gives nothing), and a refused message ends the process. Plain C++, shared by
// both sides.
namespace VideoWire {

// The descriptors the process finds open at start, and nothing else.
constexpr int ControlFd = 3;  // the socket to the app
constexpr int VideoFd = 4;    // the video's private copy, read-only
constexpr int SharedFd = 5;   // the shared memory of the picture and sound slots
// Sanitizer builds only: where the process's sanitizer writes what it finds.
constexpr int ReportFd = 6;
// The socket the process hands the app the listener of its threads' starts on (ThreadBound).
constexpr int ThreadsFd = 7;

// The sound every file is turned into: 16-bit stereo at 48 kHz, played by the app.
namespace SoundFormat {
constexpr int Rate = 48000;
constexpr int Channels = 2;
constexpr int BytesPerFrame = 2 * Channels;
constexpr int64_t bytesFor(int64_t ms) { return ms * Rate / 1000 * BytesPerFrame; }
constexpr int64_t msFor(int64_t bytes) { return bytes / BytesPerFrame * 1000 / Rate; }
}

// App → process: how far the video's copy has come. `length` is what the file will hold; the
// process reads no byte at or past `received` until told it has come, but those of a second part
// fetched ahead, from `aheadFrom` up to `aheadTo` (both 0 when there is none).
struct Came
{
    enum State : uint32_t { Coming = 0, Complete = 1, Failed = 2 };
    int64_t received = 0;
    int64_t length = 0;
    uint32_t state = Coming;
    int64_t aheadFrom = 0;
    int64_t aheadTo = 0;
};
// App → process: the app has taken the picture out of this slot; it may be filled again.
struct Released
{
    uint32_t slot = 0;
};
// App → process: the same for a sound slot.
struct SoundReleased
{
    uint32_t slot = 0;
};
// App → process: go to `positionMs` of the video. `generation` numbers the app's seeks (from 1,
// each larger than the last): the process answers the last one with Sought.
struct Seek
{
    int64_t positionMs = 0;
    uint32_t generation = 0;
};
// App → process: the app's clock, which follows the sound the reader hears, stands at
// `positionMs` of the place of seek `generation` (0 before any seek): what comes before it is
// behind. The process leaves out a picture whose successor is behind too, and the decoder skips
// what it cannot catch up. Said while the clock follows the sound; where it does not (no sound, or
// none heard), the clock waits for a late picture and nothing is behind.
struct Behind
{
    int64_t positionMs = 0;
    uint32_t generation = 0;
};
// Process → app: it has started (before it reads any byte of the video).
struct Hello
{
    uint32_t version = 0;
};
// Process → app: the file opened; the picture's own size (before it is fitted to the screen; 0 × 0
// where the file says it only in its pictures) and the video's length (0 when the file does not say).
struct Opened
{
    int32_t width = 0;
    int32_t height = 0;
    int64_t durationMs = 0;
    // Its sound: none, a track that decodes, or a track of a kind that does not (the pictures
    // play without it, and the reader is told).
    enum Sound : uint32_t { NoSound = 0, Plays = 1, Undecodable = 2 };
    uint32_t sound = NoSound;
};
// Process → app: a picture, fitted to the screen, in a slot (32-bit pixels, 0xffRRGGBB), sent
// ahead of its time: the app shows it when its clock reaches `positionMs` (the first of a place at
// once) and then gives the slot back.
struct Picture
{
    uint32_t slot = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int64_t positionMs = 0;
};
// Process → app: sound for the app to play next (see SoundFormat), `bytes` of it in a slot, which
// the app keeps until it wants more: the sound goes out as the app plays it.
struct Sound
{
    uint32_t slot = 0;
    uint32_t bytes = 0;
    int64_t positionMs = 0;
};
// Process → app, four times a second whatever else it does: how far it has sent pictures and
// sound of this place, whether it does nothing but wait for bytes still to come, where in the
// file a read waits for bytes beyond those that came (-1: none), the most memory
// it has held, the seek it has taken last (its `generation`: what it says is of that place) and
// how many frames its decoder has decoded, all told (its headway, also where it hands nothing on,
// as on its way to a seek's place).
struct Status
{
    int64_t positionMs = 0;
    uint32_t awaiting = 0;
    uint32_t pictures = 0;
    int64_t peakKb = 0;
    uint32_t generation = 0;
    uint64_t decoded = 0;
    int64_t wantedAt = -1;
};
// Process → app: playback stands at the place seek `generation` asked for; what follows comes
// from there.
struct Sought
{
    uint32_t generation = 0;
    int64_t positionMs = 0;
};
// Process → app: it has sent all there is from this place on (its last picture and sound); the
// app plays them out at their time. `cut`: all there is of the copy, which stops short of the
// video's end (the app said its fetch gave up): the rest cannot be played.
struct Ended
{
    int64_t peakKb = 0;
    uint32_t cut = 0;
};
// Process → app: the video cannot play (nothing in it to show, or it took more than it may).
struct Failed
{
    enum Reason : uint32_t { Unreadable = 1, OutOfMemory = 2 };
    uint32_t reason = Unreadable;
    int64_t peakKb = 0;
};

// Process → app: the sound, said to play when the file opened, cannot be made into the app's any
// more (its frames changed to a kind the resampler cannot take): what follows is silence, and
// the reader is to be told.
struct SoundLost
{
};

using Message = std::variant<Came, Released, SoundReleased, Seek, Behind, Hello, Opened, Picture, Sound, Status,
                             Sought, Ended, Failed, SoundLost>;

// Which side says a message: each side refuses the other's kinds coming back.
bool fromApp(const Message &message);

constexpr uint32_t Version = 7;
// No message is longer.
constexpr std::size_t MaxMessageBytes = 64;

// The bytes of one message.
std::vector<char> write(const Message &message);
// One message's bytes read back; nothing for bytes that are no message.
std::optional<Message> read(const char *bytes, std::size_t size);

// The shared memory: `count` picture slots, each holding one picture of at most the box's size,
// then `soundCount` sound slots of SoundSlotBytes each.
constexpr std::size_t SoundSlotBytes = std::size_t(SoundFormat::bytesFor(50));
struct Slots
{
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    uint32_t count = 0;
    uint32_t soundCount = 0;
    std::size_t slotBytes() const { return std::size_t(boxWidth) * std::size_t(boxHeight) * 4; }
    std::size_t picturesBytes() const { return slotBytes() * count; }
    std::size_t soundOffset(uint32_t slot) const { return picturesBytes() + SoundSlotBytes * slot; }
    std::size_t totalBytes() const { return picturesBytes() + SoundSlotBytes * soundCount; }
    // The picture fits its slot and the box: the reader may take width × height pixels from the
    // slot's start, line by line `stride` bytes apart, without reading past the slot.
    bool holds(const Picture &picture) const;
    // The sound fits its slot and is whole frames.
    bool holds(const Sound &sound) const;
};

// The process's threads, one rule: its own (the one that speaks with the app, the one that reads
// the file and decodes its sound, the one that decodes its pictures) and its picture decoder's,
// one more than the processors it may run on, as FFmpeg's own player has them (FFmpeg's frame or
// slice threads, dav1d's workers), so many that all of them make MostThreads at most. It makes none
// once they stand, and the app ends one that has more at its first look. A ThreadSanitizer build's
// runtime adds one thread of its own (started with the process's first other thread).
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QIYU_VIDEO_RUNTIME_THREAD 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QIYU_VIDEO_RUNTIME_THREAD 1
#endif
#ifdef QIYU_VIDEO_RUNTIME_THREAD
constexpr int RuntimeThreads = 1;
#else
constexpr int RuntimeThreads = 0;
#endif
constexpr int MostPlayingThreads = 8;
constexpr int MostThreads = MostPlayingThreads + RuntimeThreads;
constexpr int OwnThreads = 3;
constexpr int decoderThreads(int processors)
{
    return processors + 1 < 1 ? 1
         : processors + 1 > MostPlayingThreads - OwnThreads ? MostPlayingThreads - OwnThreads
                                                             : processors + 1;
}

// The largest box a screen asks pictures for (a phone screen at three pixels a point).
constexpr int32_t MaxBoxSide = 4096;

// The slots' shared memory as the app makes it: a memory file of `bytes`, closed at exec (it is
// handed on by copy), sealed against growing and shrinking, so that the app's reads of it never
// fault and the process cannot take the machine's memory through it (a write past its end, a
// truncate, an allocation). -1 (errno set) when it cannot be made.
int makeSharedMemory(std::size_t bytes);

}
