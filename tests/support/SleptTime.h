#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

// How long the calling thread slept (waited for a lock, the network, a process, a disk) since
// `restart`: the time that passed less the time it ran or stood ready for a processor. A busy
// machine lengthens the time that passes, not this: what the window must never do is sleep.
class SleptTime
{
public:
    SleptTime() { restart(); }
    void restart()
    {
        m_wall.start();
        m_busyNs = busyNs();
    }
    qint64 ms() const { return std::max<qint64>(0, m_wall.elapsed() - (busyNs() - m_busyNs) / 1000000); }

private:
    // Time on a processor and time waiting for one, from the kernel's scheduler statistics.
    static qint64 busyNs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        return fields.size() < 2 ? 0 : fields[0].toLongLong() + fields[1].toLongLong();
    }

    QElapsedTimer m_wall;
    qint64 m_busyNs = 0;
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
