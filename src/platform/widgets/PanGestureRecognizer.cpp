/*
 * Follows a press through its moves, decides when the drag becomes a pan, and then reports every
 * move as Changed until the release. Translation counts from the press point, so at Began it
 * already holds at least the minimum distance. Velocity is sampled between successive moves.
 */
#include "platform/widgets/PanGestureRecognizer.h"

#include <QLineF>

PanGestureRecognizer::PanGestureRecognizer(QWidget *view)
    : GestureRecognizer(view)
{
}

QPointF PanGestureRecognizer::translation() const { return m_lastGlobal - m_origin; }

// Moves the origin so that translation() reads `translation` now; passing zero makes later
// movement count from here.
void PanGestureRecognizer::setTranslation(QPointF translation) { m_origin = m_lastGlobal - translation; }

void PanGestureRecognizer::pressed(const QWidget *target, QPointF global, qint64 timeMs)
{
    GestureRecognizer::pressed(target, global, timeMs);
    m_origin = global;
    m_velocity = QPointF();
    m_sampleGlobal = global;
    m_sampleMs = timeMs;
}

bool PanGestureRecognizer::moved(QPointF global, qint64 timeMs)
{
    GestureRecognizer::moved(global, timeMs);
    // A move with no newer timestamp keeps the last velocity rather than divide by zero; 30 points
    // in 15 ms gives 2000 points per second.
    if (timeMs > m_sampleMs) {
        const qreal dt = (timeMs - m_sampleMs) / 1000.0;
        m_velocity = (global - m_sampleGlobal) / dt;
        m_sampleGlobal = global;
        m_sampleMs = timeMs;
    }
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
        return true;
    }
    if (state() != State::Possible)
        return false;
    const QPointF d = global - m_startGlobal;
    if (QLineF(QPointF(), d).length() < m_minimum)
        return false;
    // Equal sideways and upward movement counts as vertical.
    const bool horizontal = qAbs(d.x()) > qAbs(d.y());
    if ((m_direction == Direction::Horizontal && !horizontal) || (m_direction == Direction::Vertical && horizontal)
        || !mayBegin()) {
        cancelled();
        return false;
    }
    setState(State::Began);
    return true;
}

void PanGestureRecognizer::released(QPointF global, qint64 timeMs)
{
    GestureRecognizer::released(global, timeMs);
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
}
