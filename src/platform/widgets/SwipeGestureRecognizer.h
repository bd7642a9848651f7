#pragma once

#include "platform/widgets/GestureRecognizer.h"

// Recognizes a quick stroke of at least 30 points in one direction (mostly along its axis);
// emits swiped() as soon as the stroke is long enough.
class SwipeGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    Q_DECLARE_FLAGS(Directions, Direction)

    explicit SwipeGestureRecognizer(QWidget *view, Directions directions = Right);
    void setDirections(Directions directions) { m_directions = directions; }
    // The direction of the last recognized swipe.
    Direction swipedDirection() const { return m_swiped; }

signals:
    void swiped(SwipeGestureRecognizer::Direction direction);

protected:
    bool moved(QPointF global, qint64 timeMs) override;

private:
    Directions m_directions;
    Direction m_swiped = Right;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(SwipeGestureRecognizer::Directions)
