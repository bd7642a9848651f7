#include "utils/PausableTimer.h"

PausableTimer::PausableTimer(int intervalMs, bool repeats, std::function<void()> action, QObject *context)
    : m_intervalMs(qMax(0, intervalMs)), m_repeats(repeats), m_action(std::move(action)),
      m_hasContext(context != nullptr), m_context(context)
{
    fireAfter(m_intervalMs);
}

PausableTimer::~PausableTimer() { cancelPending(); }

bool PausableTimer::isValid() const { return m_valid && !(m_hasContext && !m_context); }

void PausableTimer::invalidate()
{
    cancelPending();
    m_valid = false;
    m_fireDate.reset();
}

std::optional<qint64> PausableTimer::fireDateMs() const { return isValid() ? m_fireDate : std::nullopt; }

void PausableTimer::pauseTimer()
{
    if (!isValid())
        return;
    cancelPending();
    m_fireDate.reset();
}

void PausableTimer::resumeTimerAfterTimeInterval(double seconds)
{
    if (!isValid())
        return;
    fireAfter(qMax<qint64>(0, qint64(seconds * 1000.0)));
}

void PausableTimer::resumeTimer()
{
    if (!isValid())
        return;
    fireAfter(0);
}

void PausableTimer::fireAfter(qint64 delayMs)
{
    cancelPending();
    m_scheduler = &Scheduler::current();
    m_fireDate = m_scheduler->nowMs() + delayMs;
    const quint64 generation = m_generation;
    m_task = m_scheduler->schedule(int(delayMs), &m_guard, [this, generation] {
        if (generation != m_generation || !isValid())
            return;
        m_task = 0;
        // Plan the next firing first, so an action that pauses or invalidates the timer wins.
        if (m_repeats) {
            fireAfter(m_intervalMs);
        } else {
            m_valid = false;
            m_fireDate.reset();
        }
        // A copy: the action may destroy this timer, and with it the member.
        const auto action = m_action;
        action();
    });
}

void PausableTimer::cancelPending()
{
    // A task issued by a scheduler that is no longer current cannot be cancelled; the changed
    // generation makes it do nothing when it runs.
    ++m_generation;
    if (m_task && m_scheduler == &Scheduler::current())
        m_scheduler->cancel(m_task);
    m_task = 0;
}
