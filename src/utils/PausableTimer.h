#pragma once

#include "platform/core/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// A timer on the current Scheduler whose next firing can be moved: paused (no next firing until
// resumed), resumed after a delay, or fired at once. Interval and repetition stay as they were.
// A one-shot timer becomes invalid once it has fired; an invalid timer ignores every request.
// Main thread only.
class PausableTimer
{
public:
    // Starts at once: the first firing comes one interval from now. A timer with a context object
    // stops for good when that object goes away.
    PausableTimer(int intervalMs, bool repeats, std::function<void()> action, QObject *context = nullptr);
    ~PausableTimer();
    PausableTimer(const PausableTimer &) = delete;
    PausableTimer &operator=(const PausableTimer &) = delete;

    bool isValid() const;
    void invalidate();
    int intervalMs() const { return m_intervalMs; }
    bool repeats() const { return m_repeats; }
    // The Scheduler time of the next firing; nothing while paused ("the distant future").
    std::optional<qint64> fireDateMs() const;

    void pauseTimer();
    void resumeTimerAfterTimeInterval(double seconds);
    void resumeTimer();

private:
    void fireAfter(qint64 delayMs);
    void cancelPending();

    int m_intervalMs;
    bool m_repeats;
    std::function<void()> m_action;
    bool m_hasContext;
    QPointer<QObject> m_context;
    bool m_valid = true;
    Scheduler *m_scheduler = nullptr;
    Scheduler::TaskId m_task = 0;
    quint64 m_generation = 0;
    std::optional<qint64> m_fireDate;
    // Tasks are guarded by this object, so a timer destroyed before its task runs is never touched.
    QObject m_guard;
};
