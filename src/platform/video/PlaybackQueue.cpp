#include "platform/video/PlaybackQueue.h"

bool PlaybackQueue::pushPicture(DecodedPicture picture)
{
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_stopped || m_pictures.size() < m_capacity; });
        if (m_stopped)
            return false;
        m_pictures.push_back(std::move(picture));
    }
    if (m_added)
        m_added();
    return true;
}

void PlaybackQueue::pushSound(DecodedSound sound)
{
    {
        std::lock_guard lock(m_mutex);
        m_soundMs += sound.durationMs;
        m_sound.push_back(std::move(sound));
        while (m_soundMs > kSoundAheadMs && m_sound.size() > 1) {
            m_soundMs -= m_sound.front().durationMs;
            m_sound.pop_front();
        }
    }
    if (m_added)
        m_added();
}

void PlaybackQueue::finish(Outcome outcome)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_outcome)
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
    std::lock_guard lock(m_mutex);
    if (m_sound.empty())
        return std::nullopt;
    DecodedSound sound = std::move(m_sound.front());
    m_sound.pop_front();
    m_soundMs -= sound.durationMs;
    return sound;
}

std::optional<PlaybackQueue::Outcome> PlaybackQueue::outcome() const
{
    std::lock_guard lock(m_mutex);
    if (!m_pictures.empty())
        return std::nullopt;
    return m_outcome;
}
