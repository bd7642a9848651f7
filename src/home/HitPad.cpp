/*
 * Builds and keeps a pad that passes its taps on to a small button. around() checks the host
 * before making a pad. The constructor watches the control, and also its parent when the host lies
 * further up. follow() recomputes the pad's geometry, visibility and stacking on every move,
 * resize, show, hide or z-order change. The mouse handlers copy a button's press, drag-off and
 * release on the control, and the pad deletes itself later when the control is destroyed.
 */
#include "home/HitPad.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>

HitPad *HitPad::around(QAbstractButton *control, QWidget *host)
{
    // A control without a parent, or a host that is not its ancestor, gets no pad; the caller
    // receives nullptr.
    if (!control || !control->parentWidget())
        return nullptr;
    if (!host)
        host = control->parentWidget();
    if (!host->isAncestorOf(control))
        return nullptr;
    return new HitPad(control, host);
}

QRect HitPad::padFrame(const QRect &frame, const QSize &hostSize)
{
    QRect pad = frame;
    // For a 20x30 frame at (100,10), widen is 24 and heighten is 14, so the pad becomes 44x44 from
    // (88,3). Odd growth puts the extra point on the right and bottom.
    const int widen = qMax(0, MinimumSide - frame.width());
    const int heighten = qMax(0, MinimumSide - frame.height());
    pad.adjust(-widen / 2, -heighten / 2, widen - widen / 2, heighten - heighten / 2);
    // Near the host's edge the pad reaches further the other way rather than losing its size.
    const QRect host(QPoint(0, 0), hostSize);
    // The pad is only shifted when it fits in the host; a larger one is just cut down by the
    // intersection below.
    if (pad.width() <= host.width()) {
        if (pad.left() < 0)
            pad.moveLeft(0);
        else if (pad.right() > host.right())
            pad.moveRight(host.right());
    }
    if (pad.height() <= host.height()) {
        if (pad.top() < 0)
            pad.moveTop(0);
        else if (pad.bottom() > host.bottom())
            pad.moveBottom(host.bottom());
    }
    // The intersection keeps the pad inside the host, so a host smaller than MinimumSide gives a
    // smaller pad.
    return pad & host;
}

HitPad::HitPad(QAbstractButton *control, QWidget *host)
    : QWidget(host)
    , m_control(control)
{
    setAttribute(Qt::WA_NoSystemBackground);
    control->installEventFilter(this);
    if (control->parentWidget() != host)
        control->parentWidget()->installEventFilter(this);
    // The pad lives as long as the control; m_control is a QPointer, so the handlers also see null
    // in between.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void HitPad::follow()
{
    QWidget *host = parentWidget();
    if (!m_control || !host) {
        hide();
        return;
    }
    // Mapping to the host is valid because around() checked that the host is an ancestor of the
    // control.
    const QRect frame(m_control->mapTo(host, QPoint(0, 0)), m_control->size());
    setGeometry(padFrame(frame, host->size()));
    setVisible(m_control->isVisibleTo(host));
    // Under the control in its own parent, so the control keeps its own presses; over the other
    // children of a host further up, where the control cannot reach.
    if (m_control->parentWidget() == host)
        stackUnder(m_control);
    else
        raise();
}

bool HitPad::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        // Only the control and its parent move the pad; the filter passes every event on and
        // consumes none.
        if (watched == m_control || (m_control && watched == m_control->parentWidget()))
            follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HitPad::mousePressEvent(QMouseEvent *event)
{
    // Presses the pad does not take are ignored, so they go on to the widgets beneath.
    if (!m_control || !m_control->isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_control->setDown(true);
    event->accept();
}

void HitPad::mouseMoveEvent(QMouseEvent *event)
{
    // The control looks pressed only while the pointer stays over the pad, as a button does when
    // dragged off.
    if (m_pressed && m_control)
        m_control->setDown(rect().contains(event->position().toPoint()));
    event->accept();
}

void HitPad::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || !m_control) {
        event->ignore();
        return;
    }
    // The control is released before click(), so its own signals see it up.
    m_pressed = false;
    m_control->setDown(false);
    event->accept();
    // Touch-up inside: the control's own action.
    if (rect().contains(event->position().toPoint()) && m_control->isEnabled())
        m_control->click();
}
