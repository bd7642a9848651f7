#pragma once

#include "platform/core/Scheduler.h"

#include <QPixmap>
#include <QWidget>

// A picture wider or taller than its frame, panned slowly across it. There is no motion sensor
// on the desktop: once started it drifts by itself in its direction (0 to the left, 1 to the
// right, 2 upwards, 3 downwards; other values as 0) and turns back at the picture's edge.
class PanoramaView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StepMs = 40;

    PanoramaView(const QRect &frame, const QPixmap &image, int direction, QWidget *parent = nullptr);
    ~PanoramaView() override;

    QPixmap image() const { return m_image; }
    int direction() const { return m_direction; }
    bool isRunning() const { return m_task != 0; }
    // How far the picture has moved from its start, in points.
    qreal offset() const { return m_offset; }

    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step();
    bool horizontal() const { return m_direction != 2 && m_direction != 3; }
    // The picture scaled to cover the frame, and how far it can move.
    QSizeF shownSize() const;
    qreal travel() const;

    QPixmap m_image;
    int m_direction = 0;
    qreal m_offset = 0;
    int m_sign = 1;
    Scheduler::TaskId m_task = 0;
};
