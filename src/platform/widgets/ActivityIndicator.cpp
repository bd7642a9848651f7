/*
 * Draws and drives a spinner widget. startAnimating shows and raises it and registers a repeating
 * Scheduler task that moves m_step through twelve positions and repaints; stopAnimating cancels
 * that task and hides the widget when m_hidesWhenStopped is set. A non-zero m_task means it is
 * animating, and the destructor cancels any task still scheduled. paintEvent draws twelve spokes
 * 30 degrees apart, shaded by their distance from m_step. centreInParent filters the parent's
 * events so that each parent resize re-centres it.
 */
#include "platform/widgets/ActivityIndicator.h"

#include <QEvent>
#include <QPainter>

ActivityIndicator::ActivityIndicator(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white))
    , m_diameter(style == Style::WhiteLarge ? 37 : 20)
{
    // Clicks pass through to whatever lies beneath it, and it stays hidden until startAnimating.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_diameter, m_diameter);
    setVisible(false);
}

ActivityIndicator::~ActivityIndicator()
{
    if (m_task)
        Scheduler::current().cancel(m_task);
}

QSize ActivityIndicator::sizeHint() const { return QSize(m_diameter, m_diameter); }

void ActivityIndicator::startAnimating()
{
    // A container that was never shown reports no resize events; catch up on its size here.
    if (m_centred)
        moveToParentCentre();
    show();
    raise();
    // A repeated start keeps the existing task rather than adding a second one, which would double
    // the stepping speed.
    if (m_task)
        return;
    m_task = Scheduler::current().scheduleRepeating(StepMs, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ActivityIndicator::stopAnimating()
{
    if (m_task)
        Scheduler::current().cancel(m_task);
    m_task = 0;
    if (m_hidesWhenStopped)
        hide();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (hides && !m_task)
        hide();
}

void ActivityIndicator::centreInParent()
{
    // The flag keeps repeated calls from installing the filter more than once.
    if (!m_centred && parentWidget())
        parentWidget()->installEventFilter(this);
    m_centred = true;
    moveToParentCentre();
}

void ActivityIndicator::moveToParentCentre()
{
    if (QWidget *p = parentWidget())
        move(p->width() / 2 - width() / 2, p->height() / 2 - height() / 2);
}

bool ActivityIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (m_centred && watched == parentWidget() && event->type() == QEvent::Resize)
        moveToParentCentre();
    return QWidget::eventFilter(watched, event);
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0, inner = outer * 0.45, thick = qMax(1.5, side / 11.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // The spoke just behind m_step is fully opaque and m_step's own is faintest. For m_step 3,
        // spoke 2 gets 1.0, spoke 3 gets 0.25 and spoke 4 about 0.32.
        c.setAlphaF(0.25 + 0.75 * (((i - m_step + 12) % 12) / 11.0));
        p.setPen(QPen(c, thick, Qt::SolidLine, Qt::RoundCap));
        // The outer end stops half a pen width short so the round cap stays inside. At diameter 20
        // the spoke runs from 4.5 to about 9.1, with a pen about 1.8 wide.
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thick / 2));
        p.rotate(30);
    }
}
