#pragma once
// Looking at processes a test started, from outside (header only).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>

namespace ProcessWatch {

// How long a test waits for what must come: long enough for a machine kept busy by other work;
// a test that passes never waits it out.
constexpr int PatienceMs = 30000;

// The process has ended: gone, or dead and not yet reaped.
inline bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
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

// How much of its own time a process has had since this was made: the real time passed less the
// most any of its threads stood ready to run, waiting for a processor (the kernel's schedstat). A
// process below the window's priority on a machine kept busy gets little of the processors: only
// its own time says how long it has had to do what a test waits for.
class OwnTime
{
public:
    explicit OwnTime(qint64 pid) : m_pid(pid)
    {
        m_clock.start();
        m_readyAtStart = readyMs();
    }

    // Its own time, as of the last look while it ran.
    qint64 elapsedMs()
    {
        const QHash<qint64, qint64> ready = readyMs();
        if (ready.isEmpty())
            return m_last; // it has ended
        qint64 waited = 0;
        for (auto thread = ready.begin(); thread != ready.end(); ++thread)
            waited = std::max(waited, thread.value() - m_readyAtStart.value(thread.key(), 0));
        m_last = std::max(m_last, m_clock.elapsed() - waited);
        return m_last;
    }

private:
    // How long each thread has stood ready to run, in ms.
    QHash<qint64, qint64> readyMs() const
    {
        QHash<qint64, qint64> ready;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
        for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + u'/' + tid + QStringLiteral("/schedstat"));
            // On a processor, waiting in its run queue (ns), time slices.
            if (stat.open(QIODevice::ReadOnly))
                ready.insert(tid.toLongLong(), stat.readAll().simplified().split(' ').value(1).toLongLong() / 1000000);
        }
        return ready;
    }

    qint64 m_pid;
    QElapsedTimer m_clock;
    QHash<qint64, qint64> m_readyAtStart;
    qint64 m_last = 0;
};

// Waits for `done`, the event loop running meanwhile, until `ownMs` (the most of their own time
// that the processes still waited for have had) reaches `ms`. Real time bounds the wait only far
// beyond (a test program's own limit is near).
inline bool waitInOwnTime(const std::function<bool()> &done, const std::function<qint64()> &ownMs, int ms = PatienceMs)
{
    constexpr int kRealLimitMs = 240000;
    bool outOfPatience = false;
    const bool ended = waitUntil([&] { return done() || (outOfPatience = ownMs() >= ms); }, kRealLimitMs);
    return ended && !outOfPatience;
}

}
