/*
 * Picks the installed scheduler or a static QtScheduler. QtScheduler maps each task ID to a
 * parentless heap QTimer, which is deleted later on cancel, after a one-shot fires, or when the
 * context is destroyed. ManualScheduler keeps tasks with absolute due times in an ordered map and
 * runs them only when advance or runAll moves its clock.
 */
#include "platform/core/Scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
Scheduler *g_currentScheduler = nullptr;

QtScheduler &qtScheduler()
{
    static QtScheduler s;
    return s;
}

QElapsedTimer &monotonicClock()
{
    // Started on first use, so nowMs counts monotonic milliseconds from that moment.
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}
}

Scheduler &Scheduler::current() { return g_currentScheduler ? *g_currentScheduler : qtScheduler(); }

void Scheduler::setCurrent(Scheduler *s) { g_currentScheduler = s; }

qint64 QtScheduler::nowMs() const { return monotonicClock().elapsed(); }

Scheduler::TaskId QtScheduler::start(int ms, bool repeat, QObject *context, std::function<void()> fn)
{
    // IDs start at 1 and only grow, so 0 never names a task.
    const TaskId id = m_next++;
    auto *timer = new QTimer;
    timer->setSingleShot(!repeat);
    timer->setInterval(ms);
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    // The timer is the connection's context, so the lambda goes with the timer. hasContext tells
    // "no context given" apart from "context destroyed".
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, repeat, hasContext, guard, fn] {
        if (hasContext && !guard) {
            cancel(id);
            return;
        }
        // A one-shot leaves the map before fn runs, so isPending reads false inside fn.
        if (!repeat) {
            m_timers.erase(id);
            timer->deleteLater();
        }
        fn();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [this, id] { cancel(id); });
    m_timers[id] = timer;
    timer->start();
    return id;
}

Scheduler::TaskId QtScheduler::schedule(int delayMs, QObject *context, std::function<void()> fn)
{
    return start(delayMs, false, context, std::move(fn));
}

Scheduler::TaskId QtScheduler::scheduleRepeating(int intervalMs, QObject *context, std::function<void()> fn)
{
    return start(intervalMs, true, context, std::move(fn));
}

void QtScheduler::cancel(TaskId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (it->second)
        it->second->deleteLater();
    m_timers.erase(it);
}

bool QtScheduler::isPending(TaskId id) const { return m_timers.count(id) != 0; }

ManualScheduler::ManualScheduler() = default;
ManualScheduler::~ManualScheduler()
{
    // Clearing the global lets current() fall back to the Qt scheduler, not a destroyed one.
    if (g_currentScheduler == this)
        g_currentScheduler = nullptr;
}

Scheduler::TaskId ManualScheduler::add(int ms, int interval, QObject *context, std::function<void()> fn)
{
    const TaskId id = m_next++;
    // Due times are absolute (m_now + ms). Every requested delay is recorded, repeating ones
    // included.
    m_tasks[id] = Task{m_now + ms, interval, context != nullptr, QPointer<QObject>(context), std::move(fn)};
    m_delays.push_back(ms);
    return id;
}

Scheduler::TaskId ManualScheduler::schedule(int delayMs, QObject *context, std::function<void()> fn)
{
    return add(delayMs, 0, context, std::move(fn));
}

Scheduler::TaskId ManualScheduler::scheduleRepeating(int intervalMs, QObject *context, std::function<void()> fn)
{
    // An interval of at least 1 keeps a repeating task apart from a one-shot, whose interval is 0.
    return add(intervalMs, qMax(1, intervalMs), context, std::move(fn));
}

void ManualScheduler::cancel(TaskId id) { m_tasks.erase(id); }

bool ManualScheduler::isPending(TaskId id) const { return m_tasks.count(id) != 0; }

// Each pass runs the earliest task due by the target; on equal times, the lowest ID runs first. A
// repeating task is rescheduled before its fn runs, so fn may cancel it. For example, repeating
// every 500 from 0, advance(1200) runs at 500 and 1000, then stops at 1200.
void ManualScheduler::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        auto best = m_tasks.end();
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
            if (it->second.due <= target && (best == m_tasks.end() || it->second.due < best->second.due))
                best = it;
        if (best == m_tasks.end())
            break;
        const TaskId id = best->first;
        // Copied so fn survives being erased and may change m_tasks freely.
        Task task = best->second;
        m_now = qMax(m_now, task.due);
        if (task.interval > 0)
            best->second.due += task.interval;
        else
            m_tasks.erase(best);
        // A task whose context is gone is dropped, even a repeating one.
        if (task.hasContext && !task.context) {
            m_tasks.erase(id);
            continue;
        }
        task.fn();
    }
    // The clock ends at the target even when nothing ran.
    m_now = target;
}

void ManualScheduler::runAll()
{
    // Advances to the latest due time now pending, so a repeating task can run more than once.
    // With one task repeating every 500 from 500 and another due at 2000, the repeating one runs
    // at 500, 1000, 1500 and 2000.
    qint64 latest = m_now;
    for (const auto &[id, t] : m_tasks)
        latest = qMax(latest, t.due);
    advance(latest - m_now);
}
