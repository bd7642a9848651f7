#pragma once
// The page engine's own time, for the tests that wait on it (header only).

#include "platform/watch/ThreadWaits.h"
#include "support/ProcessWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <utility>

// The time that has passed since the start, less what the page engine stood waiting for a
// processor: at each look, the most that any of its threads waited since the last (the threads of
// this process, where the engine's browser side runs and the app builds its pages, and of the
// processes it started: the engine's renderers and the helper that starts them), a thread found
// ready to run that has not run since the last look counting as waiting all along (`ThreadWaits`).
// A large page takes the engine seconds of work; on a machine kept busy by other work those
// seconds stretch, and only this time says how long the engine has had to do it.
class PageEngineTime
{
public:
    PageEngineTime() { restart(); }

    void restart()
    {
        m_since.start();
        m_waits = ThreadWaits();
        m_lookedAtMs = 0;
        m_ownMs = 0;
        look();
    }
    qint64 ms()
    {
        if (m_since.elapsed() - m_lookedAtMs >= LookEveryMs)
            look();
        return m_ownMs;
    }

private:
    static constexpr int LookEveryMs = 100;

    void look()
    {
        QHash<qint64, ThreadWaits::Thread> threads;
        QList<qint64> pids{QCoreApplication::applicationPid()};
        for (qsizetype i = 0; i < pids.size(); ++i) {
            const QHash<qint64, ThreadWaits::Thread> own = ThreadWaits::threadsOf(pids[i]);
            for (auto thread = own.begin(); thread != own.end(); ++thread) {
                threads.insert(thread.key(), thread.value());
                QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pids[i]).arg(thread.key()));
                if (children.open(QIODevice::ReadOnly))
                    for (const QByteArray &child : children.readAll().simplified().split(' '))
                        if (const qint64 pid = child.toLongLong(); pid > 0)
                            pids << pid;
            }
        }
        const qint64 now = m_since.elapsed();
        const qint64 passed = now - m_lookedAtMs;
        m_ownMs += passed - m_waits.look(threads, passed);
        m_lookedAtMs = now;
    }

    QElapsedTimer m_since;
    ThreadWaits m_waits;
    qint64 m_lookedAtMs = 0;
    qint64 m_ownMs = 0;
};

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
    }, ProcessWatch::RealLimitMs);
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
