#pragma once
// How long each thread of the processes that play a video (the app, its video process, the sound
// server) stood ready to run and waited for a processor that other work kept busy (or that the
// machine's host took from it: `ThreadWaits`), slice by slice while a test measures a play (header
// only): a shortfall that a busy machine explains is told as such, measured where it happened.
// The sound goes through the processes in turn (the app, its server, the ear on it), each able to
// hold it up: what a stretch explains is what they waited together, each process counted by its
// thread that waited most there.

#include "platform/player/wire/MonotonicClock.h"
#include "platform/watch/ThreadWaits.h"

#include <QHash>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

class ProcessorWaits
{
public:
    static constexpr int LookEveryMs = 20;

    ProcessorWaits()
    {
        m_timer.setInterval(LookEveryMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
        m_lastUs = MonotonicClock::nowUs();
        m_stolen = ThreadWaits::stolenMs();
    }

    void watch(qint64 pid)
    {
        if (pid > 0 && !m_processes.count(pid))
            m_processes[pid] = ThreadWaits::threadsOf(pid);
    }

    void look()
    {
        const qint64 now = MonotonicClock::nowUs();
        const qint64 passedMs = (now - m_lastUs) / 1000;
        const QList<qint64> stolen = ThreadWaits::stolenMs();
        std::vector<Wait> waits;
        for (auto &[pid, last] : m_processes) {
            const QHash<qint64, ThreadWaits::Thread> threads = ThreadWaits::threadsOf(pid);
            for (auto t = threads.begin(); t != threads.end(); ++t) {
                const auto before = last.constFind(t.key());
                if (before == last.constEnd())
                    continue;
                // Waits that ended meanwhile, or the whole slice for one that stood ready to run
                // and never ran in it; and what the host took of its processor meanwhile.
                const qint64 ms = ThreadWaits::waitedMs(&*before, *t, passedMs, ThreadWaits::stolenBetween(m_stolen, stolen, &*before, *t));
                if (ms > 0)
                    waits.push_back({pid, t.key(), ms});
            }
            last = threads;
        }
        m_slices.push_back({m_lastUs, now, std::move(waits)});
        m_lastUs = now;
        m_stolen = stolen;
    }

    // What the watched processes waited for a processor between `fromUs` and `toUs` (monotonic),
    // each by its thread that waited most there, all told: a slice that reaches beyond counts for
    // the part of it within.
    qint64 waitedMs(qint64 fromUs, qint64 toUs) const
    {
        std::map<std::pair<qint64, qint64>, double> byThread; // by process and thread
        for (const Slice &s : m_slices) {
            const qint64 overlap = std::min(s.toUs, toUs) - std::max(s.fromUs, fromUs);
            if (overlap <= 0 || s.toUs <= s.fromUs)
                continue;
            const double part = double(overlap) / double(s.toUs - s.fromUs);
            for (const Wait &w : s.waits)
                byThread[{w.pid, w.thread}] += double(w.ms) * part;
        }
        std::map<qint64, double> byProcess; // its thread that waited most
        for (const auto &[key, ms] : byThread)
            byProcess[key.first] = std::max(byProcess[key.first], ms);
        double all = 0;
        for (const auto &[pid, ms] : byProcess)
            all += ms;
        return qint64(all);
    }

private:
    struct Wait
    {
        qint64 pid = 0;
        qint64 thread = 0;
        qint64 ms = 0;
    };
    struct Slice
    {
        qint64 fromUs = 0;
        qint64 toUs = 0;
        std::vector<Wait> waits;
    };
    QTimer m_timer;
    qint64 m_lastUs = 0;
    QList<qint64> m_stolen;
    std::map<qint64, QHash<qint64, ThreadWaits::Thread>> m_processes;
    std::vector<Slice> m_slices;
};
