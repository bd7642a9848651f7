#include "platform/player/VideoClock.h"

#include <algorithm>
#include <iterator>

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
    m_awaitUntilUs = withSound && !m_paused ? nowUs + SoundWaitUs : -1;
    m_ceilingUs = -1;
    m_awaitedUs = -1;
}

void VideoClock::heard(int64_t positionUs, int64_t atUs, bool moving, int64_t nowUs)
{
    if (!m_begun || m_paused || !m_bySound || atUs < m_freshFromUs || atUs > nowUs)
        return;
    m_heardUs = std::max<int64_t>(0, positionUs + (moving ? s_skewUs + positionUs * s_skewPerMillion / 1'000'000 : 0));
    m_heardAtUs = atUs;
    m_moving = moving;
    m_awaitUntilUs = -1;
}

void VideoClock::soundOff(int64_t nowUs)
{
    if (!m_bySound)
        return;
    m_atUs = videoUs(nowUs);
    m_anchorUs = nowUs;
    m_bySound = false;
    m_awaitUntilUs = -1;
    m_ceilingUs = -1;
    m_awaitedUs = -1;
}

void VideoClock::soundOn(int64_t nowUs)
{
    if (m_bySound)
        return;
    m_atUs = videoUs(nowUs);
    m_floorUs = m_atUs;
    m_anchorUs = nowUs;
    m_bySound = true;
    m_ceilingUs = -1;
    m_awaitedUs = -1;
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
    if (!m_begun || m_paused || m_bySound || m_ceilingUs < 0)
        return;
    // It stood for this picture: on from where it stood, or from the picture where it came late
    // behind what came before it. Only its own lateness counts: a clock that a busy app let run
    // past the pictures (at hand, or waiting for slots the app had not given back) does not go
    // back for them; they show as they come until they catch up.
    m_atUs = videoUs(nowUs);
    m_anchorUs = nowUs;
    m_ceilingUs = -1;
    const int64_t reachedUs = std::min(m_atUs, m_awaitedUs);
    m_awaitedUs = -1;
    if (reachedUs - positionMs * 1000 > LateUs) {
        m_atUs = positionMs * 1000;
        m_floorUs = m_atUs;
    }
}

void VideoClock::awaitPicture(int64_t atMostMs, int64_t nowUs)
{
    if (!m_begun || m_bySound)
        return;
    m_awaitedUs = std::max(m_awaitedUs, atMostMs * 1000);
    if (atMostMs * 1000 <= m_ceilingUs)
        return;
    // It goes on from where it stands (or stood at the lower bound), never further than the new one.
    if (!m_paused) {
        m_atUs = videoUs(nowUs);
        m_anchorUs = nowUs;
    }
    m_ceilingUs = std::max(m_atUs, atMostMs * 1000);
}

int64_t VideoClock::bySoundUs(int64_t nowUs) const
{
    if (m_heardUs < 0)
        return m_atUs;
    const int64_t since = m_moving ? std::clamp<int64_t>(nowUs - m_heardAtUs, 0, FreshUs) : 0;
    return m_heardUs + since;
}

int64_t VideoClock::videoUs(int64_t nowUs) const
{
    if (!m_begun || m_paused)
        return m_atUs;
    int64_t us = 0;
    if (m_awaitUntilUs >= 0)
        us = nowUs >= m_awaitUntilUs ? m_atUs + (nowUs - m_awaitUntilUs) : m_atUs;
    else if (m_bySound)
        us = bySoundUs(nowUs);
    else
        us = m_ceilingUs >= 0 ? std::min(m_ceilingUs, m_atUs + (nowUs - m_anchorUs)) : m_atUs + (nowUs - m_anchorUs);
    m_floorUs = std::max(m_floorUs, us);
    return m_floorUs;
}

bool VideoClock::running(int64_t nowUs) const
{
    if (!m_begun || m_paused)
        return false;
    if (m_awaitUntilUs >= 0)
        return nowUs >= m_awaitUntilUs;
    if (m_bySound)
        return m_moving && m_heardUs >= 0 && nowUs - m_heardAtUs < FreshUs;
    return m_ceilingUs < 0 || m_atUs + (nowUs - m_anchorUs) < m_ceilingUs;
}

int64_t VideoClock::runsOnItsOwnAtUs() const { return m_paused ? -1 : m_awaitUntilUs; }

HeardPlace::Heard HeardPlace::take(const Word &w)
{
    // The moment the word stands for: the server's stamp, which cannot be before the app asked
    // nor after the word came (a wall clock set meanwhile); else when it came.
    const int64_t at = w.serverUs >= 0 ? std::clamp(w.serverUs, w.askedUs, std::max(w.askedUs, w.arrivedUs)) : w.arrivedUs;
    const int64_t read = std::clamp<int64_t>(w.readUs, 0, w.writtenUs);
    int64_t said = 0;
    if (read >= w.writtenUs) {
        if (m_allReadAtUs < 0) {
            m_allReadAtUs = at;
            m_deviceAtAllReadUs = w.deviceUs;
            m_heardAtAllReadUs = std::max<int64_t>(0, read - w.deviceUs);
        }
        said = std::min(w.writtenUs, m_heardAtAllReadUs + std::max<int64_t>(0, at - m_allReadAtUs));
    } else {
        m_allReadAtUs = -1;
        said = std::max<int64_t>(0, read - w.deviceUs);
    }
    const bool progressed = said > m_saidUs || read > m_readUs;
    m_readUs = read;
    if (said > m_saidUs) {
        // A step, where the figures moved on about as far as the time since they last did: the
        // device played all along.
        const int64_t sinceUs = at - m_saidAtUs;
        const bool step = m_saidUs >= 0 && sinceUs > 0 && said - m_saidUs >= sinceUs / 2;
        m_steps[m_next] = step ? sinceUs : 0;
        m_cycles[m_next] = step && m_stoodBetween ? said - m_saidUs : 0;
        m_stoodBetween = false;
        m_leads[m_next] = said - at;
        m_next = (m_next + 1) % Recent;
        m_count = std::min(m_count + 1, Recent);
        m_saidUs = said;
        m_saidAtUs = at;
    } else if (said < m_saidUs) {
        // Figures behind those before (a server's estimate of its device corrected): these hold.
        m_saidUs = said;
        m_saidAtUs = at;
        m_leads[m_next] = said - at;
        m_steps[m_next] = 0;
        m_cycles[m_next] = 0;
        m_stoodBetween = false;
        m_next = (m_next + 1) % Recent;
        m_count = std::min(m_count + 1, Recent);
    } else if (m_moving && said == m_saidUs) {
        m_stoodBetween = true;
    }
    const int64_t allowanceUs = std::min(MostStepUs, *std::max_element(std::begin(m_steps), std::end(m_steps)) + StepSlackUs);
    const bool moving = !w.paused && said < w.writtenUs && at - m_saidAtUs <= allowanceUs;
    int64_t us = said;
    if (moving) {
        int64_t freshest = m_leads[(m_next + Recent - 1) % Recent];
        for (int i = 0; i < m_count; ++i)
            freshest = std::max(freshest, m_leads[i]);
        us = std::clamp(freshest + at, said, std::min(m_saidUs + allowanceUs, w.writtenUs));
    }
    int64_t cycleUs = MostStepUs;
    for (const int64_t c : m_cycles)
        if (c > 0)
            cycleUs = std::min(cycleUs, c);
    if (cycleUs < MostStepUs)
        us = std::max<int64_t>(0, us - cycleUs);
    m_moving = moving;
    return {us, at, moving, progressed};
}
