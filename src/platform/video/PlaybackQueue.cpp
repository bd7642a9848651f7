#include "platform/video/PlaybackQueue.h"

#include <algorithm>

namespace {

// Outcomes that end one place's run (a seek starts another), not the playback.
bool placeBound(PlaybackQueue::Outcome outcome)
{
    return outcome == PlaybackQueue::Outcome::End || outcome == PlaybackQueue::Outcome::Cut;
}

}

PlaybackQueue::Added PlaybackQueue::add(uint32_t generation, const std::function<bool()> &room,
                                        const std::function<void()> &take)
{
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_stopped || generation != m_generation || room(); });
        if (m_stopped)
            return Added::Stopped;
        if (generation != m_generation)
            return Added::Stale;
        take();
    }
    if (m_added)
        m_added();
    return Added::Taken;
}

std::vector<uint8_t> PlaybackQueue::pixelsFor(std::size_t bytes)
{
    std::vector<uint8_t> pixels;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            pixels = std::move(m_spare.back());
            m_spare.pop_back();
        }
        if (pixels.capacity() < bytes)
            ++m_pixelsMade;
    }
    // Of the same size (the usual case) it is taken as it is: nothing is zeroed or copied.
    pixels.resize(bytes);
    return pixels;
}

void PlaybackQueue::giveBack(DecodedPicture picture)
{
    std::lock_guard lock(m_mutex);
    // As many as can be on their way at once: the queue's, the one being shown, the one being filled.
    if (!picture.pixels.empty() && m_spare.size() < m_capacity + 2)
        m_spare.push_back(std::move(picture.pixels));
}

int PlaybackQueue::pixelsMade() const
{
    std::lock_guard lock(m_mutex);
    return m_pixelsMade;
}

PlaybackQueue::Added PlaybackQueue::pushPicture(DecodedPicture picture, uint32_t generation)
{
    return add(generation, [this] { return m_pictures.size() < m_capacity; },
               [&] { m_pictures.push_back(std::move(picture)); });
}

std::optional<int64_t> PlaybackQueue::behindMs(uint32_t generation) const
{
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return std::nullopt;
    return m_behindMs;
}

void PlaybackQueue::setBehind(int64_t positionMs, uint32_t generation)
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        m_behindMs = std::max(m_behindMs.value_or(positionMs), positionMs);
}

PlaybackQueue::Added PlaybackQueue::pushSound(DecodedSound sound, uint32_t generation)
{
    // Room for one more piece while less than the sound ahead is held; more while no picture
    // waits, since the decoder may hold the next picture back until it has read further (a
    // picture whose followers come late, or only at the end): up to MostSoundMs, never without end.
    return add(generation, [this] { return m_soundMs < m_soundAheadMs || (m_pictures.empty() && m_soundMs < MostSoundMs); },
               [&] {
                   m_soundMs += sound.durationMs;
                   m_sound.push_back(std::move(sound));
               });
}

void PlaybackQueue::finish(Outcome outcome, uint32_t generation)
{
    {
        std::lock_guard lock(m_mutex);
        // A failure ends playback whatever place it was going to; the end (or the copy's cut) is
        // the end of its generation's place only.
        if (m_outcome && !placeBound(*m_outcome))
            return;
        if (placeBound(outcome) && generation != m_generation)
            return;
        m_outcome = outcome;
    }
    if (m_added)
        m_added();
}

void PlaybackQueue::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_room.notify_all();
}

void PlaybackQueue::restart(uint32_t generation)
{
    {
        std::lock_guard lock(m_mutex);
        m_generation = generation;
        for (DecodedPicture &picture : m_pictures)
            if (m_spare.size() < m_capacity + 2)
                m_spare.push_back(std::move(picture.pixels));
        m_pictures.clear();
        m_sound.clear();
        m_soundMs = 0;
        m_behindMs.reset();
        if (m_outcome && placeBound(*m_outcome))
            m_outcome.reset();
    }
    m_room.notify_all();
}

const DecodedPicture *PlaybackQueue::nextPicture() const
{
    std::lock_guard lock(m_mutex);
    return m_pictures.empty() ? nullptr : &m_pictures.front();
}

const DecodedPicture *PlaybackQueue::pictureAfterNext() const
{
    std::lock_guard lock(m_mutex);
    return m_pictures.size() < 2 ? nullptr : &m_pictures[1];
}

DecodedPicture PlaybackQueue::popPicture()
{
    DecodedPicture picture;
    {
        std::lock_guard lock(m_mutex);
        if (m_pictures.empty())
            return picture;
        picture = std::move(m_pictures.front());
        m_pictures.pop_front();
    }
    m_room.notify_all();
    return picture;
}

const DecodedSound *PlaybackQueue::nextSound() const
{
    std::lock_guard lock(m_mutex);
    return m_sound.empty() ? nullptr : &m_sound.front();
}

std::optional<DecodedSound> PlaybackQueue::popSound()
{
    std::optional<DecodedSound> sound;
    {
        std::lock_guard lock(m_mutex);
        if (m_sound.empty())
            return sound;
        sound = std::move(m_sound.front());
        m_sound.pop_front();
        m_soundMs -= sound->durationMs;
    }
    m_room.notify_all();
    return sound;
}

bool PlaybackQueue::empty() const
{
    std::lock_guard lock(m_mutex);
    return m_pictures.empty() && m_sound.empty();
}

std::optional<PlaybackQueue::Outcome> PlaybackQueue::outcome() const
{
    std::lock_guard lock(m_mutex);
    // A failure is told at once; the end once all before it has been taken.
    if (m_outcome && placeBound(*m_outcome) && (!m_pictures.empty() || !m_sound.empty()))
        return std::nullopt;
    return m_outcome;
}

void PlaybackQueue::loseSound()
{
    {
        std::lock_guard lock(m_mutex);
        m_soundLost = true;
    }
    if (m_added)
        m_added();
}

bool PlaybackQueue::soundLost() const
{
    std::lock_guard lock(m_mutex);
    return m_soundLost;
}
