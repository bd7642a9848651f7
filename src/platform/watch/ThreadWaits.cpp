#include "platform/watch/ThreadWaits.h"

#include "platform/watch/KernelText.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>

qint64 ThreadWaits::look(const QHash<qint64, Thread> &threads, qint64 passedMs, const QList<qint64> &stolen)
{
    qint64 waited = 0;
    m_ranNs = 0;
    for (auto thread = threads.begin(); thread != threads.end(); ++thread) {
        const auto last = m_last.constFind(thread.key());
        const Thread *was = last == m_last.constEnd() ? nullptr : &*last;
        waited = std::max(waited, waitedMs(was, *thread, passedMs, stolenBetween(m_lastStolen, stolen, was, *thread)));
        m_ranNs += std::max<qint64>(0, thread->runNs - (was ? was->runNs : 0));
    }
    m_last = threads;
    m_lastStolen = stolen;
    return waited;
}

qint64 ThreadWaits::waitedMs(const Thread *before, const Thread &now, qint64 passedMs, qint64 stolenMs)
{
    qint64 ms = now.readyMs - (before ? before->readyMs : 0);
    const bool ran = before && now.runNs != before->runNs;
    if (now.runnable && before && !ran)
        ms = passedMs;
    else if (ran || now.runnable)
        ms = std::max(ms, stolenMs); // a wait in the queue of a processor the host held counts that time too
    return std::clamp<qint64>(ms, 0, std::max<qint64>(0, passedMs));
}

qint64 ThreadWaits::excusedMs(qint64 waitedMs, qint64 passedMs, qint64 ranMs, int processors)
{
    // Had it all its processors all along it would have run `processors` times the time passed;
    // what it ran of that was its own, however its threads shared it.
    const qint64 withoutAll = passedMs - ranMs / std::max(1, processors);
    return std::clamp<qint64>(std::min(waitedMs, withoutAll), 0, std::max<qint64>(0, passedMs));
}

int ThreadWaits::processorsOf(const QList<qint64> &threads)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    for (const qint64 tid : threads) {
        cpu_set_t one;
        if (::sched_getaffinity(pid_t(tid), sizeof one, &one) == 0)
            CPU_OR(&all, &all, &one);
    }
    return std::max(1, CPU_COUNT(&all));
}

QHash<qint64, ThreadWaits::Thread> ThreadWaits::threadsOf(qint64 pid)
{
    QHash<qint64, Thread> threads;
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR *dir = ::opendir(tasks.constData());
    if (!dir)
        return threads;
    while (const dirent *entry = ::readdir(dir)) {
        const qint64 tid = std::atoll(entry->d_name);
        if (tid <= 0)
            continue;
        const QByteArray task = tasks + '/' + entry->d_name;
        // schedstat: time on a processor, time waiting in its run queue (ns), time slices.
        const QList<QByteArray> fields = kernelText<128>(task + "/schedstat").value_or(QByteArray()).simplified().split(' ');
        // stat: its number, (its name), its state, …
        const QByteArray state = kernelText<1024>(task + "/stat").value_or(QByteArray());
        const qsizetype named = state.lastIndexOf(')');
        if (fields.size() < 2 || named < 0)
            continue; // gone meanwhile
        // After the name: its state (the third field), … the processor it is on (the 39th).
        const QList<QByteArray> after = state.mid(named + 2).split(' ');
        threads.insert(tid, {fields.value(0).toLongLong(), fields.value(1).toLongLong() / 1000000, after.value(0) == "R",
                             after.size() > 36 ? after.value(36).toInt() : -1});
    }
    ::closedir(dir);
    return threads;
}

qint64 ThreadWaits::stolenBetween(const QList<qint64> &before, const QList<qint64> &now, const Thread *was, const Thread &is)
{
    const auto on = [&](int cpu) -> qint64 {
        if (cpu < 0 || cpu >= before.size() || cpu >= now.size() || before[cpu] < 0 || now[cpu] < 0)
            return 0;
        return std::max<qint64>(0, now[cpu] - before[cpu]);
    };
    return std::max(on(is.processor), was ? on(was->processor) : 0);
}

QList<qint64> ThreadWaits::stolenMs()
{
    // The system's figures: a line per processor ("cpu0" on), the eighth figure what its host took,
    // in ticks of the system's clock.
    QList<qint64> stolen;
    const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return stolen;
    QByteArray text;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 1 << 20;)
        text.append(buffer, n);
    ::close(fd);
    static const qint64 tick = std::max<long>(1, ::sysconf(_SC_CLK_TCK));
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("cpu"))
            break; // the processors' lines come first
        if (line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        const QList<QByteArray> figures = line.simplified().split(' ');
        const int cpu = figures.value(0).mid(3).toInt();
        if (cpu < 0 || cpu > 4096)
            continue;
        if (stolen.size() <= cpu)
            stolen.resize(cpu + 1, -1);
        stolen[cpu] = figures.value(8).toLongLong() * 1000 / tick;
    }
    return stolen;
}
