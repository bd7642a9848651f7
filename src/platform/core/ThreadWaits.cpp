/*
 * Reads each thread's scheduler figures from /proc and turns two successive readings into the
 * longest run-queue wait between them. threadsOf builds a reading; look compares it with the
 * reading it kept from the last call, then keeps the new one. Looks must therefore come in time
 * order, each given the time passed since the one before.
 */
#include "platform/core/ThreadWaits.h"

#include "platform/core/KernelText.h"

#include <cstdlib>
#include <dirent.h>

#include <algorithm>

qint64 ThreadWaits::look(const QHash<qint64, Thread> &threads, qint64 passedMs)
{
    qint64 waited = 0;
    for (auto thread = threads.begin(); thread != threads.end(); ++thread) {
        const auto last = m_last.constFind(thread.key());
        // A thread not seen before counts its whole total; the clamp below keeps that within
        // passedMs.
        qint64 ms = thread->readyMs - (last == m_last.constEnd() ? 0 : last->readyMs);
        // Ready now but with the same run time as at the last look: it has not run since, so its
        // open wait is not yet in its figure, and it is taken to have waited the whole interval.
        if (thread->runnable && last != m_last.constEnd() && thread->runNs == last->runNs)
            ms = passedMs;
        waited = std::max(waited, ms);
    }
    m_last = threads;
    // A total below the previous one, or a negative passedMs, gives 0.
    return std::clamp<qint64>(waited, 0, std::max<qint64>(0, passedMs));
}

QHash<qint64, ThreadWaits::Thread> ThreadWaits::threadsOf(qint64 pid)
{
    QHash<qint64, Thread> threads;
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR *dir = ::opendir(tasks.constData());
    if (!dir)
        return threads;
    while (const dirent *entry = ::readdir(dir)) {
        // The entries "." and ".." read as 0 and are skipped.
        const qint64 tid = std::atoll(entry->d_name);
        if (tid <= 0)
            continue;
        const QByteArray task = tasks + '/' + entry->d_name;
        // schedstat: time on a processor, time waiting in its run queue (ns), time slices.
        const QList<QByteArray> fields = kernelText<128>(task + "/schedstat").value_or(QByteArray()).simplified().split(' ');
        // stat: its number, (its name), its state.
        const QByteArray state = kernelText<512>(task + "/stat").value_or(QByteArray());
        // A thread's name may hold spaces or parentheses, so the state is found after the last
        // ')': "12 (a b) R" gives "R", two characters after it.
        const qsizetype named = state.lastIndexOf(')');
        if (fields.size() < 2 || named < 0)
            continue; // gone meanwhile
        // Run time stays in nanoseconds; the wait is turned into milliseconds.
        threads.insert(tid, {fields.value(0).toLongLong(), fields.value(1).toLongLong() / 1000000,
                             state.mid(named + 2, 1) == "R"});
    }
    ::closedir(dir);
    return threads;
}
