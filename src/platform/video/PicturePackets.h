#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

struct AVPacket;

// The picture packets the demuxer has read, waiting for the pictures' own thread to decode them,
// so that the demuxer reads on and decodes the sound however long a picture takes. Bounded: a
// push past the bound is refused (the demuxer waits for room, or skips). Pictures that fell too
// far behind are skipped whole up to a key picture that waits near enough, from which they decode
// again: what waits before it is dropped. Each place of the
// video (the start, then each seek) is a generation: a new one starts empty.
class PicturePackets
{
public:
    enum class Pushed { Taken, Full, Stopped };
    struct Next
    {
        AVPacket *packet = nullptr; // the taker's to free; none: the file is read to its end
        int64_t ms = 0;             // its time on the file's timeline
        uint32_t generation = 0;
        int64_t fromMs = 0;         // the place's: what shows before it is left out
        uint64_t skips = 0;         // how many skips there have been: the decoder starts afresh after one
    };

    PicturePackets(std::size_t mostPackets, int64_t mostBytes) : m_mostPackets(mostPackets), m_mostBytes(mostBytes) {}
    ~PicturePackets();

    // The demuxer's side. `packet` is taken but when Full: when the packets waiting are as many
    // as the bound, or it would take their bytes past theirs (one packet is always taken).
    Pushed push(AVPacket *packet, int64_t ms, bool key);
    // The file is read: the pictures the decoder holds back come out.
    void end();
    // Waits, `ms` at most, until a packet of `bytes` would be taken; whether it would.
    bool awaitRoom(int64_t bytes, int ms);
    // The time of the oldest packet waiting.
    std::optional<int64_t> oldestMs() const;
    // A new place: what waits is dropped.
    void restart(uint32_t generation, int64_t fromMs);
    // Every wait ends at once, from now on.
    void stop();

    // What waits is dropped up to the next key picture, where one waits at `atMostMs` or before;
    // false where none does (the demuxer's side, short of room: it waits for room instead).
    bool skipToKey(int64_t atMostMs);
    // What waits is dropped up to the next key picture, where one waits at `atMostMs` or before;
    // false where none does (the pictures' side: it decodes on to catch up).
    bool skipToWaitingKey(int64_t atMostMs);

    // The pictures' side: waits for the next packet; nothing once stopped.
    std::optional<Next> take();

    PicturePackets(const PicturePackets &) = delete;
    PicturePackets &operator=(const PicturePackets &) = delete;

private:
    struct Waiting
    {
        AVPacket *packet = nullptr;
        int64_t ms = 0;
        bool key = false;
    };
    void dropFront();
    bool roomFor(int64_t bytes) const;

    const std::size_t m_mostPackets;
    const int64_t m_mostBytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    std::deque<Waiting> m_waiting;
    int64_t m_bytes = 0;
    uint32_t m_generation = 0;
    int64_t m_fromMs = 0;
    uint64_t m_skips = 0;
    bool m_stopped = false;
};
