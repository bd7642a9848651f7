/*
 * Draws a spinner of twelve spokes and turns it one spoke every 80 ms through a repeating
 * Scheduler task. startAnimating shows and raises the widget and schedules the task; stopAnimating
 * cancels the task and hides the widget. centreInParent watches the parent for resizes so the
 * widget stays centred. Each paint shades every spoke by how far it lies behind the current step.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
}

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget *parent) : QWidget(parent), m_style(style)
{
    // Presses pass through the spinner to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget stays hidden until startAnimating.
    hide();
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    // A task that is still scheduled is cancelled, so its lambda, which uses this, cannot run
    // after the widget is gone.
    if (m_task)
        Scheduler::current().cancel(m_task);
}

void ActivityIndicatorView::startAnimating()
{
    // A second start is ignored, so there is never more than one repeating task.
    if (m_animating)
        return;
    m_animating = true;
    // A container that was never shown reports no resize events; catch up on its size here.
    if (m_centred)
        moveToParentCentre();
    show();
    raise();
    // Each tick advances m_step modulo 12, so 11 wraps to 0, and then repaints.
    m_task = Scheduler::current().scheduleRepeating(kStepMs, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    Scheduler::current().cancel(m_task);
    // Resetting m_task to 0 keeps the destructor from cancelling the same task again.
    m_task = 0;
    hide();
}

void ActivityIndicatorView::centreInParent()
{
    // The filter is installed only on the first call. Later calls only re-centre.
    if (!m_centred && parentWidget())
        parentWidget()->installEventFilter(this);
    m_centred = true;
    moveToParentCentre();
}

void ActivityIndicatorView::moveToParentCentre()
{
    if (QWidget *p = parentWidget())
        move(p->width() / 2 - width() / 2, p->height() / 2 - height() / 2);
}

bool ActivityIndicatorView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        moveToParentCentre();
    // The resize is never consumed, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

void ActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = m_style == Style::Gray ? QColor(128, 128, 128) : QColor(255, 255, 255);
    const qreal side = qMin(width(), height());
    // Every size follows the smaller side. For a side of 20, spokes run from radius 3.6 to 7.2 and
    // the pen is max(1.5, 1.43) = 1.5 wide.
    const qreal outer = side * 0.36, inner = side * 0.18;
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(base, qMax<qreal>(1.5, side / 14.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is darkest; the trail fades behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = base;
        c.setAlphaF(1.0 - 0.07 * age);
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        // Spoke i turns 30 degrees per index from the upward line, so spoke 0 points up and the
        // rest follow clockwise.
        p.rotate(i * 360.0 / kSpokes);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.restore();
    }
}
