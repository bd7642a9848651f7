#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// A picture fitted to the screen: 32-bit pixels (0xffRRGGBB), lines `width` × 4 bytes apart.
struct DecodedPicture
{
    int64_t positionMs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Sound as the sound device takes it (see `SoundFormat`).
struct DecodedSound
{
    int64_t positionMs = 0;
    int64_t durationMs = 0;
    std::vector<char> pcm;
};

// The sound every file is turned into: 16-bit stereo at 48 kHz.
namespace SoundFormat {
constexpr int Rate = 48000;
constexpr int Channels = 2;
constexpr int BytesPerFrame = 2 * Channels;
}

// Between the decoding thread and the one that shows: a few pictures ahead, which the decoder
// waits to add to while they are not taken, and sound, of which nothing waits (what is too far
// ahead is dropped, so that sound alone never holds the pictures back).
class PlaybackQueue
{
public:
    enum class Outcome { End, Unreadable, OutOfMemory };

    explicit PlaybackQueue(std::size_t pictures = 4) : m_capacity(pictures) {}

    // Called (on the decoder's thread) when something was added or the outcome is known.
    void setAdded(std::function<void()> added) { m_added = std::move(added); }

    // The decoder's side. Adding a picture waits for room; false once stopped.
    bool pushPicture(DecodedPicture picture);
    void pushSound(DecodedSound sound);
    void finish(Outcome outcome);
    // Waiting ends at once, from now on.
    void stop();

    // The showing side.
    const DecodedPicture *nextPicture() const; // valid until the next pop
    const DecodedPicture *pictureAfterNext() const;
    DecodedPicture popPicture();
    std::optional<DecodedSound> popSound();
    const DecodedSound *nextSound() const;
    // What the decoder ended with, once every picture has been taken.
    std::optional<Outcome> outcome() const;

private:
    static constexpr int64_t kSoundAheadMs = 3000;

    const std::size_t m_capacity;
    std::function<void()> m_added;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<DecodedPicture> m_pictures;
    std::deque<DecodedSound> m_sound;
    int64_t m_soundMs = 0;
    std::optional<Outcome> m_outcome;
    bool m_stopped = false;
};
