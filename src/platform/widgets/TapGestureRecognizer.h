#pragma once

#include "platform/widgets/GestureRecognizer.h"

// Recognizes a press and release that stays within 10 points (or two of them within 350 ms when
// two taps are required); emits tapped() with the state Ended.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QWidget *view);
    void setNumberOfTapsRequired(int taps) { m_required = qMax(1, taps); }

signals:
    void tapped();

protected:
    void pressed(const QWidget *target, QPointF global, qint64 timeMs) override;
    bool moved(QPointF global, qint64 timeMs) override;
    void released(QPointF global, qint64 timeMs) override;

private:
    int m_required = 1;
    int m_count = 0;
    qint64 m_lastTapMs = 0;
    bool m_failed = false;
};
