#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// A picture fitted to the screen: 32-bit pixels (0xffRRGGBB), lines `width` × 4 bytes apart.
// Its pixels go back to the queue once shown, for the decoder to fill again (see pixelsFor).
struct DecodedPicture
{
    int64_t positionMs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Sound as the app plays it (see VideoWire::SoundFormat).
struct DecodedSound
{
    int64_t positionMs = 0;
    int64_t durationMs = 0;
    std::vector<char> pcm;
};

// Between the decoding thread and the one that shows: a few pictures and a few seconds of sound
// ahead, which the decoder waits to add to while they are not taken. Each run of the decoder from
// a place of the video (the start, then each seek) is a generation: starting a new one empties the
// queue, ends every wait at once and refuses what the decoder still adds of the old one.
//
// Pictures' pixels go round: the decoder fills pixels the showing side has given back, so that a
// playing video allocates (and the system zeroes and maps) no picture's memory after its first few.
class PlaybackQueue
{
public:
    // End: the place is played to the file's end. Cut: to where the copy stops, the fetch having
    // given up before the rest came (the rest cannot come). Both are told once every picture and
    // sound before them has been taken; a failure at once.
    enum class Outcome { End, Unreadable, OutOfMemory, Cut };
    // What an add did: taken, refused as the old generation's, or refused because the queue stopped.
    enum class Added { Taken, Stale, Stopped };
    // The most sound held ahead while no picture waits (about 11 MB).
    static constexpr int64_t MostSoundMs = 60000;

    explicit PlaybackQueue(std::size_t pictures = 4, int64_t soundAheadMs = 2000)
        : m_capacity(pictures), m_soundAheadMs(soundAheadMs)
    {
    }

    // Called (on the decoder's thread) when something was added or the outcome is known.
    void setAdded(std::function<void()> added) { m_added = std::move(added); }

    // The decoder's side: pixels for a picture of `bytes`, given back ones where there are any.
    std::vector<uint8_t> pixelsFor(std::size_t bytes);
    // Adding waits for room.
    Added pushPicture(DecodedPicture picture, uint32_t generation);
    Added pushSound(DecodedSound sound, uint32_t generation);
    // What the app's clock has left behind at this place (VideoWire::Behind), for the decoder to
    // leave out pictures too late to show; nothing while the app says nothing is (its clock
    // waits for late pictures then), or for another generation (a seek not yet begun here).
    std::optional<int64_t> behindMs(uint32_t generation) const;
    void finish(Outcome outcome, uint32_t generation);
    // The sound can no longer be made into the app's (its decoder's frames changed to a kind the
    // resampler cannot take): the pictures play on without it, and the app is to be told.
    void loseSound();
    // Waiting ends at once, from now on.
    void stop();

    // The showing side: a new generation (a seek) starts empty.
    void restart(uint32_t generation);
    // The app's word of what is behind, for the place of `generation`.
    void setBehind(int64_t positionMs, uint32_t generation);
    const DecodedPicture *nextPicture() const; // valid until the next pop or restart
    const DecodedPicture *pictureAfterNext() const;
    DecodedPicture popPicture();
    // Pixels the showing side is done with (a picture shown, or dropped).
    void giveBack(DecodedPicture picture);
    // How many pictures' pixels were allocated, all told.
    int pixelsMade() const;
    const DecodedSound *nextSound() const;
    std::optional<DecodedSound> popSound();
    bool empty() const;
    // What the decoder ended this generation with: a failure at once, the end once every picture
    // and sound has been taken.
    std::optional<Outcome> outcome() const;
    bool soundLost() const;

private:
    Added add(uint32_t generation, const std::function<bool()> &room, const std::function<void()> &take);

    const std::size_t m_capacity;
    const int64_t m_soundAheadMs;
    std::function<void()> m_added;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<DecodedPicture> m_pictures;
    std::vector<std::vector<uint8_t>> m_spare;
    int m_pixelsMade = 0;
    std::deque<DecodedSound> m_sound;
    int64_t m_soundMs = 0;
    uint32_t m_generation = 0;
    std::optional<Outcome> m_outcome;
    std::optional<int64_t> m_behindMs; // said for this generation
    bool m_soundLost = false;
    bool m_stopped = false;
};
