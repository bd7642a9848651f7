#pragma once

#include "support/TestSupport.h"

#include <QTimer>

#include <algorithm>

// How long the calling thread slept (waited for a lock, the network, a process, a disk) since
// `restart`: the time that passed less the time it ran or stood ready for a processor. A busy
// machine lengthens the time that passes, not this: what the window must never do is sleep.
class SleptTime
{
public:
    SleptTime() { restart(); }
    void restart() { m_since = threadTimes(); }
    qint64 ms() const
    {
        const ThreadTimes now = threadTimes();
        const qint64 slept = (now.realNs - m_since.realNs) - (now.runningNs - m_since.runningNs) - (now.readyNs - m_since.readyNs);
        return std::max<qint64>(0, slept / 1000000);
    }

private:
    ThreadTimes m_since;
};

// The longest the main thread slept between two turns of its event loop while it is watched
// (it turns at least every 20 ms, so a longer sleep is a wait on something outside).
class MainThreadWatch
{
public:
    MainThreadWatch()
    {
        m_ticks.setInterval(20);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.ms());
            m_since.restart();
        });
        m_ticks.start();
    }
    qint64 longestSleepMs() const { return std::max(m_longest, m_since.ms()); }

private:
    QTimer m_ticks;
    SleptTime m_since;
    qint64 m_longest = 0;
};
