#pragma once
// How long the processes that play a video (the app, its video process, the sound server) stood
// ready to run and waited for a processor that other work kept busy, slice by slice while a test
// measures a play (header only): a shortfall that a busy machine explains is told as such.

#include "platform/core/ThreadWaits.h"
#include "platform/media/MonotonicClock.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

class ProcessorWaits
{
public:
    static constexpr int LookEveryMs = 50;

    ProcessorWaits()
    {
        m_timer.setInterval(LookEveryMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
        m_lastUs = MonotonicClock::nowUs();
    }

    void watch(qint64 pid)
    {
        if (pid > 0 && !m_processes.count(pid))
            m_processes[pid].look(ThreadWaits::threadsOf(pid), 0);
    }

    void look()
    {
        const qint64 now = MonotonicClock::nowUs();
        const qint64 passedMs = (now - m_lastUs) / 1000;
        qint64 most = 0;
        for (auto &[pid, waits] : m_processes)
            most = std::max(most, waits.look(ThreadWaits::threadsOf(pid), passedMs));
        m_slices.push_back({m_lastUs, now, most});
        m_lastUs = now;
    }

    // The most a watched process waited for a processor between `fromUs` and `toUs` (monotonic).
    qint64 waitedMs(qint64 fromUs, qint64 toUs) const
    {
        qint64 waited = 0;
        for (const Slice &s : m_slices)
            if (s.toUs > fromUs && s.fromUs < toUs)
                waited += s.waitedMs;
        return waited;
    }

private:
    struct Slice
    {
        qint64 fromUs = 0;
        qint64 toUs = 0;
        qint64 waitedMs = 0;
    };
    QTimer m_timer;
    qint64 m_lastUs = 0;
    std::map<qint64, ThreadWaits> m_processes;
    std::vector<Slice> m_slices;
};
