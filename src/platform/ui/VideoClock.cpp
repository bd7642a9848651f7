/*
 * Updates the clock's anchors from begin(), heard(), soundOff(), soundOn(), setPaused() and
 * nextPicture(). videoUs() reads the time from one of three sources: standing while waiting for
 * the sound, the sound's last word, or the system clock counted from m_anchorUs. Every reading is
 * raised to m_floorUs, which keeps readings from going back. The floor is reset downward only by
 * begin(), soundOn() and a late picture.
 */
#include "platform/ui/VideoClock.h"

#include <algorithm>

void VideoClock::begin(int64_t positionMs, bool withSound, int64_t nowUs)
{
    m_begun = true;
    m_atUs = positionMs * 1000;
    m_anchorUs = nowUs;
    m_floorUs = m_atUs;
    m_bySound = withSound;
    m_freshFromUs = nowUs;
    m_heardUs = -1;
    m_moving = false;
    // For example, nowUs 10,000,000 with sound waits until 11,500,000. When paused, there is no
    // deadline yet; setPaused(false) sets one.
    m_awaitUntilUs = withSound && !m_paused ? nowUs + SoundWaitUs : -1;
}

void VideoClock::heard(int64_t positionUs, int64_t atUs, bool moving, int64_t nowUs)
{
    // Drops words from before the place began or the play resumed, and words stamped after now.
    if (!m_begun || m_paused || !m_bySound || atUs < m_freshFromUs || atUs > nowUs)
        return;
    m_heardUs = positionUs;
    m_heardAtUs = atUs;
    m_moving = moving;
    m_awaitUntilUs = -1;
}

void VideoClock::soundOff(int64_t nowUs)
{
    if (!m_bySound)
        return;
    // Freezes the current reading as the new anchor, so changing source does not make the clock
    // jump.
    m_atUs = videoUs(nowUs);
    m_anchorUs = nowUs;
    m_bySound = false;
    m_awaitUntilUs = -1;
}

void VideoClock::soundOn(int64_t nowUs)
{
    if (m_bySound)
        return;
    m_atUs = videoUs(nowUs);
    m_floorUs = m_atUs;
    m_anchorUs = nowUs;
    m_bySound = true;
    m_freshFromUs = nowUs;
    m_heardUs = -1;
    m_moving = false;
    m_awaitUntilUs = m_begun && !m_paused ? nowUs + SoundWaitUs : -1;
}

void VideoClock::setPaused(bool paused, int64_t nowUs)
{
    if (paused == m_paused)
        return;
    if (paused) {
        m_atUs = videoUs(nowUs);
        m_paused = true;
        m_awaitUntilUs = -1;
        return;
    }
    m_paused = false;
    m_anchorUs = nowUs;
    // The time reached before the pause stays the floor.
    m_floorUs = std::max(m_floorUs, m_atUs);
    if (!m_begun)
        return;
    // The sound goes on where it stood: the clock waits for it to be heard again.
    if (m_bySound) {
        m_freshFromUs = nowUs;
        m_heardUs = -1;
        m_moving = false;
        m_awaitUntilUs = nowUs + SoundWaitUs;
    }
}

void VideoClock::nextPicture(int64_t positionMs, int64_t nowUs)
{
    if (!m_begun || m_paused || m_bySound)
        return;
    // For example, a clock at 5,300,000 µs and a picture at 5000 ms: 300,000 late is more than
    // LateUs (250,000), so the clock moves back to 5,000,000.
    if (videoUs(nowUs) - positionMs * 1000 > LateUs) {
        m_atUs = positionMs * 1000;
        m_anchorUs = nowUs;
        m_floorUs = m_atUs;
    }
}

int64_t VideoClock::bySoundUs(int64_t nowUs) const
{
    if (m_heardUs < 0)
        return m_atUs;
    // Moves on from the last word by at most FreshUs. A word at 2,000,000 read 30,000 later gives
    // +30,000; read 100,000 later it gives +40,000.
    const int64_t since = m_moving ? std::clamp<int64_t>(nowUs - m_heardAtUs, 0, FreshUs) : 0;
    return m_heardUs + since;
}

int64_t VideoClock::videoUs(int64_t nowUs) const
{
    if (!m_begun || m_paused)
        return m_atUs;
    int64_t us = 0;
    // While it waits, the clock stands at m_atUs until the deadline, then runs from m_atUs by the
    // time since the deadline. The first word heard clears the wait.
    if (m_awaitUntilUs >= 0)
        us = nowUs >= m_awaitUntilUs ? m_atUs + (nowUs - m_awaitUntilUs) : m_atUs;
    else if (m_bySound)
        us = bySoundUs(nowUs);
    else
        us = m_atUs + (nowUs - m_anchorUs);
    // Raises the floor to the new reading, so later readings never fall below it.
    m_floorUs = std::max(m_floorUs, us);
    return m_floorUs;
}

bool VideoClock::running(int64_t nowUs) const
{
    if (!m_begun || m_paused)
        return false;
    if (m_awaitUntilUs >= 0)
        return nowUs >= m_awaitUntilUs;
    // The clock moves by the sound only while the last word said the sound moved and is less than
    // FreshUs old.
    if (m_bySound)
        return m_moving && m_heardUs >= 0 && nowUs - m_heardAtUs < FreshUs;
    return true;
}

// -1 when paused or not waiting for the sound's first word.
int64_t VideoClock::runsOnItsOwnAtUs() const { return m_paused ? -1 : m_awaitUntilUs; }
