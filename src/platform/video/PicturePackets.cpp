/*
 * A bounded, mutex-guarded queue of picture packets between the demuxer's thread and the pictures'
 * thread. The demuxer pushes, marks the end or skips; the pictures' side takes. Every change
 * notifies m_moved, so that a wait in awaitRoom or take checks again. An entry with no packet
 * marks the file's end. After a restart, everything taken is stamped with the new generation and
 * its fromMs.
 */
#include "platform/video/PicturePackets.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <algorithm>
#include <chrono>

PicturePackets::~PicturePackets()
{
    // Packets never taken are still the queue's to free.
    std::lock_guard lock(m_mutex);
    while (!m_waiting.empty())
        dropFront();
}

PicturePackets::Pushed PicturePackets::push(AVPacket *packet, int64_t ms, bool key)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return Pushed::Stopped;
        // A refused packet stays the caller's. With nothing waiting, a packet of any size is
        // taken, so one oversized packet cannot stall the demuxer.
        if (!roomFor(packet->size))
            return Pushed::Full;
        m_waiting.push_back({packet, ms, key});
        m_bytes += packet->size;
    }
    m_moved.notify_all();
    return Pushed::Taken;
}

void PicturePackets::end()
{
    {
        std::lock_guard lock(m_mutex);
        // The end marker carries no bytes and is never refused for room.
        m_waiting.push_back({});
    }
    m_moved.notify_all();
}

bool PicturePackets::awaitRoom(int64_t bytes, int ms)
{
    std::unique_lock lock(m_mutex);
    // False both on timeout and on stop, so a stopped queue never looks as if it has room.
    return m_moved.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopped || roomFor(bytes); }) && !m_stopped;
}

bool PicturePackets::roomFor(int64_t bytes) const
{
    // The same rule as push's: a wait for room that ends before a push would be taken turns the
    // demuxer round without end.
    return m_waiting.empty() || (m_waiting.size() < m_mostPackets && m_bytes + bytes <= m_mostBytes);
}

std::optional<int64_t> PicturePackets::oldestMs() const
{
    std::lock_guard lock(m_mutex);
    // The end marker has no time to report.
    if (m_waiting.empty() || !m_waiting.front().packet)
        return std::nullopt;
    return m_waiting.front().ms;
}

void PicturePackets::restart(uint32_t generation, int64_t fromMs)
{
    {
        std::lock_guard lock(m_mutex);
        while (!m_waiting.empty())
            dropFront();
        m_generation = generation;
        m_fromMs = fromMs;
    }
    m_moved.notify_all();
}

void PicturePackets::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_moved.notify_all();
}

bool PicturePackets::skipToKey(int64_t atMostMs)
{
    {
        std::lock_guard lock(m_mutex);
        const auto key = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting &w) { return w.packet && w.key; });
        if (key == m_waiting.end() || key->ms > atMostMs)
            return false;
        // Stops at the key packet found above, since every entry before it lacks the key flag.
        while (!m_waiting.front().key)
            dropFront();
        // Take reports this count, so the decoder sees that packets went missing and starts
        // afresh.
        ++m_skips;
    }
    m_moved.notify_all();
    return true;
}

bool PicturePackets::skipToWaitingKey(int64_t atMostMs)
{
    {
        std::lock_guard lock(m_mutex);
        const auto key = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting &w) { return w.packet && w.key; });
        if (key == m_waiting.end() || key->ms > atMostMs)
            return false;
        while (!m_waiting.front().key)
            dropFront();
        ++m_skips;
    }
    m_moved.notify_all();
    return true;
}

std::optional<PicturePackets::Next> PicturePackets::take()
{
    Next next;
    {
        std::unique_lock lock(m_mutex);
        m_moved.wait(lock, [this] { return m_stopped || !m_waiting.empty(); });
        if (m_stopped)
            return std::nullopt;
        // Copied before the pop; the packet passes to the taker, who frees it.
        const Waiting waiting = m_waiting.front();
        m_waiting.pop_front();
        if (waiting.packet)
            m_bytes -= waiting.packet->size;
        next = Next{waiting.packet, waiting.ms, m_generation, m_fromMs, m_skips};
    }
    // Wakes a demuxer blocked in awaitRoom now that bytes are freed.
    m_moved.notify_all();
    return next;
}

void PicturePackets::dropFront()
{
    Waiting &front = m_waiting.front();
    if (front.packet) {
        m_bytes -= front.packet->size;
        av_packet_free(&front.packet);
    }
    m_waiting.pop_front();
}
