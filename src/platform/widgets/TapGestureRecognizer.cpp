/*
 * Counts taps on the view. A press that moves no more than 10 points before its release is one
 * tap. When enough taps follow each other, each pressed within 350 ms and 20 points of the
 * previous, the gesture ends and tapped() is emitted. A press that starts on a control fails.
 */
#include "platform/widgets/TapGestureRecognizer.h"

#include <QLineF>

namespace {
constexpr qreal Slop = 10;
constexpr qint64 MultiTapMs = 350;
}

TapGestureRecognizer::TapGestureRecognizer(QWidget *view)
    : GestureRecognizer(view)
{
}

void TapGestureRecognizer::pressed(const QWidget *target, QPointF global, qint64 timeMs)
{
    // The last point as it stood before this press reaches the base class.
    const QPointF previous = m_lastGlobal;
    GestureRecognizer::pressed(target, global, timeMs);
    m_failed = isOnControl(target, view());
    // A press too late or too far from the last tap starts the count again. For example, a second
    // press 400 ms after the first tap resets the count to 0, so a double tap then needs two more
    // taps.
    if (m_count > 0 && (timeMs - m_lastTapMs > MultiTapMs || QLineF(previous, global).length() > 2 * Slop))
        m_count = 0;
}

bool TapGestureRecognizer::moved(QPointF global, qint64 timeMs)
{
    GestureRecognizer::moved(global, timeMs);
    // Once the finger is more than 10 points from where it pressed, this press can no longer be a
    // tap. moved() still always returns false.
    if (QLineF(m_startGlobal, global).length() > Slop)
        m_failed = true;
    return false;
}

void TapGestureRecognizer::released(QPointF global, qint64 timeMs)
{
    GestureRecognizer::released(global, timeMs);
    // A failure clears the count, so half of a double tap never carries over to a later press.
    if (m_failed || !mayBegin()) {
        m_count = 0;
        setState(State::Failed);
        return;
    }
    ++m_count;
    m_lastTapMs = timeMs;
    // With two taps required, the first release leaves the count at 1 and the state unchanged
    // until the next press.
    if (m_count < m_required)
        return;
    m_count = 0;
    setState(State::Ended);
    emit tapped();
}
