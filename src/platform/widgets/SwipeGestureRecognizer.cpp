/*
 * Turns a drag into a single swipe. Once the stroke from the starting point is long enough and
 * close enough to one axis, the gesture either ends with that direction or is cancelled.
 */
#include "platform/widgets/SwipeGestureRecognizer.h"

namespace {
constexpr qreal MinimumStroke = 30;
}

SwipeGestureRecognizer::SwipeGestureRecognizer(QWidget *view, Directions directions)
    : GestureRecognizer(view)
    , m_directions(directions)
{
}

bool SwipeGestureRecognizer::moved(QPointF global, qint64 timeMs)
{
    GestureRecognizer::moved(global, timeMs);
    if (state() != State::Possible)
        return false;
    const QPointF d = global - m_startGlobal;
    // An axis counts only when the stroke runs at least twice as far along it as across it. For
    // example, (40, 15) is a Right swipe, while (40, 25) fits neither axis and the recognizer
    // keeps waiting.
    const bool horizontal = qAbs(d.x()) >= 2 * qAbs(d.y());
    const bool vertical = qAbs(d.y()) >= 2 * qAbs(d.x());
    Direction dir;
    if (horizontal && qAbs(d.x()) >= MinimumStroke)
        dir = d.x() > 0 ? Right : Left;
    else if (vertical && qAbs(d.y()) >= MinimumStroke)
        dir = d.y() > 0 ? Down : Up;
    else
        return false;
    if (!(m_directions & dir) || !mayBegin()) {
        cancelled();
        return false;
    }
    m_swiped = dir;
    setState(State::Ended);
    emit swiped(dir);
    return true;
}
