#include "platform/ui/VideoClock.h"

void VideoClock::begin(int64_t positionMs, bool withSound, int64_t nowUs)
{
    m_begun = true;
    m_atUs = positionMs * 1000;
    m_anchorUs = nowUs;
    m_withSound = withSound;
    m_freshFromUs = nowUs;
    m_heardAtUs = -1;
    m_running = false;
    m_awaitUntilUs = -1;
    if (m_paused)
        return; // it goes on when played
    if (withSound)
        m_awaitUntilUs = nowUs + SoundWaitUs;
    else
        runFrom(nowUs);
}

void VideoClock::heard(int64_t positionMs, int64_t monotonicUs, int64_t nowUs)
{
    if (!m_begun || m_paused || monotonicUs < m_freshFromUs || monotonicUs > nowUs)
        return;
    m_atUs = positionMs * 1000 + (nowUs - monotonicUs);
    m_anchorUs = nowUs;
    m_running = true;
    m_awaitUntilUs = -1;
    m_heardAtUs = nowUs;
    m_withSound = true;
}

void VideoClock::soundOff(int64_t nowUs)
{
    settle(nowUs);
    m_withSound = false;
    if (m_awaitUntilUs >= 0)
        runFrom(nowUs);
}

void VideoClock::setPaused(bool paused, int64_t nowUs)
{
    if (paused == m_paused)
        return;
    if (paused) {
        m_atUs = videoUs(nowUs);
        m_anchorUs = nowUs;
        m_running = false;
        m_awaitUntilUs = -1;
        m_paused = true;
        return;
    }
    m_paused = false;
    m_anchorUs = nowUs;
    m_freshFromUs = nowUs;
    if (!m_begun)
        return;
    // The sound goes on where it stood: the clock waits for it to be heard again.
    if (m_withSound)
        m_awaitUntilUs = nowUs + SoundWaitUs;
    else
        runFrom(nowUs);
}

void VideoClock::nextPicture(int64_t positionMs, int64_t nowUs)
{
    settle(nowUs);
    if (!m_running || m_paused || (m_heardAtUs >= 0 && nowUs - m_heardAtUs <= HeardLatelyUs))
        return;
    if (videoUs(nowUs) - positionMs * 1000 > LateUs) {
        m_atUs = positionMs * 1000;
        m_anchorUs = nowUs;
    }
}

int64_t VideoClock::videoUs(int64_t nowUs) const
{
    if (m_paused)
        return m_atUs;
    if (m_awaitUntilUs >= 0)
        return nowUs >= m_awaitUntilUs ? m_atUs + (nowUs - m_awaitUntilUs) : m_atUs;
    return m_running ? m_atUs + (nowUs - m_anchorUs) : m_atUs;
}

bool VideoClock::running(int64_t nowUs) const
{
    if (m_paused)
        return false;
    if (m_awaitUntilUs >= 0)
        return nowUs >= m_awaitUntilUs;
    return m_running;
}

void VideoClock::settle(int64_t nowUs)
{
    if (m_awaitUntilUs >= 0 && !m_paused && nowUs >= m_awaitUntilUs) {
        m_anchorUs = m_awaitUntilUs;
        m_running = true;
        m_awaitUntilUs = -1;
    }
}

void VideoClock::runFrom(int64_t nowUs)
{
    m_anchorUs = nowUs;
    m_running = true;
    m_awaitUntilUs = -1;
}
