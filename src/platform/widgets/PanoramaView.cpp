/*
 * Scales the picture to cover its frame and slides it one point per scheduler tick along the axis
 * its direction names, turning back at either end. Painting places the picture from the offset and
 * the direction.
 */
#include "platform/widgets/PanoramaView.h"

#include <QPainter>

PanoramaView::PanoramaView(const QRect &frame, const QPixmap &image, int direction, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
    , m_direction(direction)
{
    setGeometry(frame);
}

PanoramaView::~PanoramaView() { stop(); }

void PanoramaView::start()
{
    // Only one repeating task runs at a time, so a second start() does not double the speed.
    if (!m_task)
        m_task = Scheduler::current().scheduleRepeating(StepMs, this, [this] { step(); });
}

void PanoramaView::stop()
{
    if (m_task)
        Scheduler::current().cancel(m_task);
    m_task = 0;
}

QSizeF PanoramaView::shownSize() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return QSizeF();
    const QSizeF picture = m_image.deviceIndependentSize();
    // A 1000 x 500 picture in a 320 x 200 frame scales by 0.4 to 400 x 200, which leaves 80 points
    // of travel.
    return picture.scaled(size(), Qt::KeepAspectRatioByExpanding);
}

qreal PanoramaView::travel() const
{
    const QSizeF shown = shownSize();
    return horizontal() ? shown.width() - width() : shown.height() - height();
}

void PanoramaView::step()
{
    const qreal room = travel();
    // A picture that fits its frame along the axis does not move.
    if (room <= 0)
        return;
    m_offset += m_sign;
    // Past either end the offset is clamped back and the drift turns; with 80 points of travel
    // that is 80 ticks, 3.2 s, each way.
    if (m_offset >= room || m_offset <= 0) {
        m_offset = qBound<qreal>(0, m_offset, room);
        m_sign = -m_sign;
    }
    update();
}

void PanoramaView::paintEvent(QPaintEvent *)
{
    const QSizeF shown = shownSize();
    if (shown.isEmpty())
        return;
    const qreal room = qMax<qreal>(0, travel());
    // Leftwards and upwards drifts start at the near edge, the others at the far one.
    const bool forward = m_direction == 0 || m_direction == 2 || (m_direction != 1 && m_direction != 3);
    const qreal along = forward ? -m_offset : -(room - m_offset);
    const QPointF at = horizontal() ? QPointF(along, (height() - shown.height()) / 2)
                                    : QPointF((width() - shown.width()) / 2, along);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(at, shown), m_image, QRectF(QPointF(0, 0), m_image.size()));
}
