#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

// Every timer and delay of the app goes through the current scheduler. In the app it is backed
// by QTimer; tests install a ManualScheduler and advance its clock, so nothing waits for real.
// Tasks run on the main thread; a task whose context object is gone is skipped.
class Scheduler
{
public:
    using TaskId = quint64;
    virtual ~Scheduler() = default;

    virtual qint64 nowMs() const = 0;
    virtual TaskId schedule(int delayMs, QObject *context, std::function<void()> fn) = 0;
    virtual TaskId scheduleRepeating(int intervalMs, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(TaskId id) = 0;
    virtual bool isPending(TaskId id) const = 0;

    static Scheduler &current();
    // Installs `s` (not owned) as the current scheduler; nullptr restores the Qt one.
    static void setCurrent(Scheduler *s);
};

class QtScheduler : public Scheduler
{
public:
    qint64 nowMs() const override;
    TaskId schedule(int delayMs, QObject *context, std::function<void()> fn) override;
    TaskId scheduleRepeating(int intervalMs, QObject *context, std::function<void()> fn) override;
    void cancel(TaskId id) override;
    bool isPending(TaskId id) const override;

private:
    TaskId start(int ms, bool repeat, QObject *context, std::function<void()> fn);
    TaskId m_next = 1;
    std::map<TaskId, QPointer<QObject>> m_timers;
};

// A clock that moves only when a test says so.
class ManualScheduler : public Scheduler
{
public:
    ManualScheduler();
    ~ManualScheduler() override;

    qint64 nowMs() const override { return m_now; }
    TaskId schedule(int delayMs, QObject *context, std::function<void()> fn) override;
    TaskId scheduleRepeating(int intervalMs, QObject *context, std::function<void()> fn) override;
    void cancel(TaskId id) override;
    bool isPending(TaskId id) const override;

    // Moves the clock forward, running every task that falls due, in time order.
    void advance(qint64 ms);
    // Runs everything pending (repeating tasks once).
    void runAll();
    int pendingCount() const { return int(m_tasks.size()); }
    // The delays of every task scheduled so far, in order (for checking configured durations).
    const std::vector<int> &scheduledDelays() const { return m_delays; }

private:
    struct Task {
        qint64 due;
        int interval; // 0 = one-shot
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    TaskId add(int ms, int interval, QObject *context, std::function<void()> fn);
    qint64 m_now = 0;
    TaskId m_next = 1;
    std::map<TaskId, Task> m_tasks;
    std::vector<int> m_delays;
};
