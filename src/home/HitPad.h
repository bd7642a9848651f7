#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;

// Widens the touch area of a control whose picture is smaller than a finger: a transparent pad
// around the control, at least MinimumSide points each way and centred on it, whose taps are the
// control's. The control's look and frame stay as they are. The pad follows the control's frame
// and visibility and goes with it.
//
// By default the pad lies in the control's parent, under the control. A host further up takes a
// pad that may reach past the parent's edges (a small header, say); it then lies over the host's
// other children there.
class HitPad : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinimumSide = 44;

    static HitPad *around(QAbstractButton *control, QWidget *host = nullptr);

    QAbstractButton *control() const { return m_control; }
    // The frame a pad takes around `frame` within a host of `hostSize`.
    static QRect padFrame(const QRect &frame, const QSize &hostSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    HitPad(QAbstractButton *control, QWidget *host);
    void follow();

    QPointer<QAbstractButton> m_control;
    bool m_pressed = false;
};
