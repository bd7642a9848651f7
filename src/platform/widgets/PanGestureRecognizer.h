#pragma once

#include "platform/widgets/GestureRecognizer.h"

// Recognizes a drag of at least 10 points (optionally only mostly horizontal or mostly vertical)
// and follows it: Began, Changed for every move, then Ended or Cancelled.
class PanGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    enum class Direction { Any, Horizontal, Vertical };

    explicit PanGestureRecognizer(QWidget *view);
    void setDirection(Direction direction) { m_direction = direction; }
    Direction direction() const { return m_direction; }
    void setMinimumDistance(qreal distance) { m_minimum = distance; }

    // Movement since the press (or since the last setTranslation), in points.
    QPointF translation() const;
    void setTranslation(QPointF translation);
    // Points per second over the last moves.
    QPointF velocity() const { return m_velocity; }

protected:
    void pressed(const QWidget *target, QPointF global, qint64 timeMs) override;
    bool moved(QPointF global, qint64 timeMs) override;
    void released(QPointF global, qint64 timeMs) override;

private:
    Direction m_direction = Direction::Any;
    qreal m_minimum = 10;
    QPointF m_origin;
    QPointF m_velocity;
    QPointF m_sampleGlobal;
    qint64 m_sampleMs = 0;
};
