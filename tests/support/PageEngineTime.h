#pragma once
// The page engine's own time, for the tests that wait on it (header only).

#include "support/ProcessWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <functional>
#include <utility>

// The time that has passed since the start, less the longest that a thread of the page engine
// stood waiting for a processor: the threads of this process (where the engine's browser side
// runs and the app builds its pages) and of the processes it started (the engine's renderers).
// A large page takes the engine seconds of work; on a machine kept busy by other work those
// seconds stretch, and only this time says how long the engine has had to do it.
class PageEngineTime
{
public:
    // Real time bounds a wait in the engine's time only far beyond, where the test program's own
    // limit is.
    static constexpr int RealLimitMs = 8 * ProcessWatch::PatienceMs;

    PageEngineTime() { restart(); }

    void restart()
    {
        m_since.start();
        m_waitedAtStart.clear();
        m_longestWaitNs = 0;
        sample();
    }
    qint64 ms()
    {
        if (m_sampled.elapsed() >= SampleMs)
            sample();
        return std::max<qint64>(0, m_since.elapsed() - m_longestWaitNs / 1000000);
    }

private:
    static constexpr int SampleMs = 100;

    void sample()
    {
        m_sampled.start();
        QList<qint64> pids{QCoreApplication::applicationPid()};
        for (qsizetype i = 0; i < pids.size(); ++i) {
            const QString tasks = QStringLiteral("/proc/%1/task").arg(pids[i]);
            for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile children(tasks + u'/' + tid + QStringLiteral("/children"));
                if (children.open(QIODevice::ReadOnly))
                    for (const QByteArray &child : children.readAll().simplified().split(' '))
                        if (const qint64 pid = child.toLongLong(); pid > 0)
                            pids << pid;
                // schedstat: time on a processor, time waiting in its run queue (ns), time
                // slices. A thread counts from when it is first seen.
                QFile stat(tasks + u'/' + tid + QStringLiteral("/schedstat"));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const qint64 waited = stat.readAll().simplified().split(' ').value(1).toLongLong();
                const QString thread = QString::number(pids[i]) + u'/' + tid;
                const auto start = m_waitedAtStart.constFind(thread);
                if (start == m_waitedAtStart.cend())
                    m_waitedAtStart.insert(thread, waited);
                else
                    m_longestWaitNs = std::max(m_longestWaitNs, waited - *start);
            }
        }
    }

    QElapsedTimer m_since;
    QElapsedTimer m_sampled;
    QHash<QString, qint64> m_waitedAtStart; // per thread, what it had waited when first seen
    qint64 m_longestWaitNs = 0;
};

// Hands `follow` the page engine's own time as it passes (see PageEngineTime), in steps: a test's
// manual clock that follows it gives what the app times (a reader's tap is good for a second of
// the app's clock) the engine's time to happen in, however busy the machine.
using EngineTimeFollower = std::function<void(qint64 stepMs)>;

// Runs the event loop until `enough` says so of the engine's own time so far, `follow` hearing
// that time as it passes.
inline void runInEngineTime(const std::function<bool(qint64 engineMs)> &enough, const EngineTimeFollower &follow)
{
    PageEngineTime engine;
    qint64 followed = 0;
    ProcessWatch::waitUntil([&] {
        const qint64 now = engine.ms();
        if (follow && now > followed)
            follow(now - std::exchange(followed, now));
        return enough(now);
    }, PageEngineTime::RealLimitMs);
}

// Waits for `done`, the event loop running meanwhile, until the page engine has had the suite's
// patience of its own time: whether it came.
[[nodiscard]] inline bool waitForEngine(const std::function<bool()> &done, const EngineTimeFollower &follow = {})
{
    bool met = false;
    runInEngineTime([&](qint64 engineMs) { return (met = done()) || engineMs > ProcessWatch::PatienceMs; }, follow);
    return met;
}

// Lets the page engine have `ms` of its own time, the event loop running meanwhile: the time in
// which what must not happen would have shown. A busy machine lengthens it as it slows the engine.
inline void letEngineRun(int ms, const EngineTimeFollower &follow = {})
{
    runInEngineTime([ms](qint64 engineMs) { return engineMs >= ms; }, follow);
}
