/*
 * From two snapshots of per-thread counters, gives the longest time any thread waited since the
 * last call, clamped to 0 through passedMs. Each call stores its snapshot for the next one. A
 * thread seen before that is runnable but whose runNs has not moved counts the whole passedMs.
 */
#include "platform/ui/ThreadWaits.h"

#include <algorithm>

qint64 ThreadWaits::look(const QHash<qint64, Thread> &threads, qint64 passedMs)
{
    qint64 waited = 0;
    for (auto thread = threads.begin(); thread != threads.end(); ++thread) {
        const auto last = m_last.constFind(thread.key());
        qint64 ms = thread->readyMs - (last == m_last.constEnd() ? 0 : last->readyMs);
        if (thread->runnable && last != m_last.constEnd() && thread->runNs == last->runNs)
            ms = passedMs;
        waited = std::max(waited, ms);
    }
    m_last = threads;
    return std::clamp<qint64>(waited, 0, std::max<qint64>(0, passedMs));
}
