#pragma once
// Looking at processes a test started, from outside (header only).

#include "platform/watch/ThreadWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>

#include <unistd.h>

namespace ProcessWatch {

// How long a test waits for what must come from a process (the app's, a server's, a sound
// server's): long enough for a machine kept busy by other work; a test that passes never waits
// it out.
constexpr int PatienceMs = 60000;
// Real time bounds a wait counted in a process's own time, or a program's start (the system's
// time, not its own), only far beyond: the test program's own limit is near.
constexpr int RealLimitMs = 240000;

// The fields of the process's stat after its command, in one read: its state first, so the
// kernel's field n is at n - 3. Empty once it is gone.
inline QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>{} : line.mid(close + 2).split(' ');
}

// How many threads the process has now (the kernel's own count); 0 when it is gone.
inline int threadsOf(qint64 pid) { return statFields(pid).value(17).toInt(); }

// The processor time the process has had (ms), as the kernel counts it; 0 when it is gone.
inline qint64 processorMsOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000 / qMax<qint64>(1, ::sysconf(_SC_CLK_TCK));
}

// The process has ended: gone, or dead and not yet reaped.
inline bool ended(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields.first() == "Z";
}

// The process was ended: it has, or its kill is pending (it goes as soon as the system gets to it).
inline bool killedOrEnded(qint64 pid)
{
    if (ended(pid))
        return true;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            bool ok = false;
            const quint64 pending = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok && (pending & (quint64(1) << (SIGKILL - 1))))
                return true;
        }
    }
    return false;
}

// Waits until `pid` gives the number of a program that is being started, delivering only the
// posted events meanwhile (where its start is told): nothing the program says, nor its end, is
// heard yet. 0 when it did not start.
inline qint64 startedPid(const std::function<qint64()> &pid, int ms = PatienceMs)
{
    QElapsedTimer clock;
    clock.start();
    while (pid() == 0 && clock.elapsed() <= ms) {
        QCoreApplication::sendPostedEvents();
        QTest::qSleep(1);
    }
    return pid();
}

// Waits for `done`, the event loop running meanwhile.
inline bool waitUntil(const std::function<bool()> &done, int ms = PatienceMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// How much of its own time a process has had since this was made: the real time passed less, at
// each look, the most any of its threads stood ready to run, waiting for a processor (a thread
// found ready that has not run since the last look counting as waiting all along: `ThreadWaits`).
// A process below the window's priority on a machine kept busy gets little of the processors: only
// its own time says how long it has had to do what a test waits for.
class OwnTime
{
public:
    explicit OwnTime(qint64 pid) : m_pid(pid)
    {
        m_clock.start();
        m_waits.look(ThreadWaits::threadsOf(pid), 0);
    }

    // Its own time, as of the last look while it ran.
    qint64 elapsedMs()
    {
        const QHash<qint64, ThreadWaits::Thread> threads = ThreadWaits::threadsOf(m_pid);
        if (threads.isEmpty())
            return m_own; // it has ended
        const qint64 now = m_clock.elapsed();
        const qint64 passed = now - m_lookedAtMs;
        m_own += passed - m_waits.look(threads, passed);
        m_lookedAtMs = now;
        return m_own;
    }

private:
    qint64 m_pid;
    QElapsedTimer m_clock;
    ThreadWaits m_waits;
    qint64 m_lookedAtMs = 0;
    qint64 m_own = 0;
};

// Waits for `done`, the event loop running meanwhile, until `ownMs` (the most of their own time
// that the processes still waited for have had) reaches `ms`. Real time bounds the wait only far
// beyond (a test program's own limit is near).
inline bool waitInOwnTime(const std::function<bool()> &done, const std::function<qint64()> &ownMs, int ms = PatienceMs)
{
    bool outOfPatience = false;
    const bool ended = waitUntil([&] { return done() || (outOfPatience = ownMs() >= ms); }, RealLimitMs);
    return ended && !outOfPatience;
}

}
