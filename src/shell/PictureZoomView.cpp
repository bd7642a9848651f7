/*
 * A widget that covers its container in black and draws one image centred at a zoom scale. The
 * scale ranges from the fit scale up to MaximumZoomScale. Wheel and pinch events both go through
 * setZoomScale, which clamps the scale and repaints. A Button sized to the whole view closes it:
 * the view hides, emits closed and deletes itself.
 */
#include "shell/PictureZoomView.h"

#include "platform/widgets/Button.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

PictureZoomView::PictureZoomView(const QImage &picture, QWidget *container)
    : QWidget(container), m_picture(picture), m_close(new Button(this))
{
    setGeometry(container->rect());
    const int w = picture.width(), h = picture.height();
    // A null or empty picture leaves the minimum at 1. Example: an 800x600 view and a 1600x900
    // picture give min(600/900, 800/1600) = 0.5.
    if (w > 0 && h > 0)
        m_minimum = qMin(qreal(height()) / h, qreal(width()) / w);
    m_zoom = m_minimum;
    // The button spans the whole view, so a click anywhere closes it.
    m_close->setGeometry(rect());
    connect(m_close, &Button::clicked, this, &PictureZoomView::closeView);
    raise();
    show();
}

QSize PictureZoomView::pictureBox(const QWidget *container)
{
    // Example: a 400x300 container at pixel ratio 2 gives 400x300 × 2 × 4 = 3200x2400.
    return (QSizeF(container->size()) * container->devicePixelRatioF() * SharpZoom).toSize();
}

void PictureZoomView::setZoomScale(qreal scale)
{
    // The maximum is qMax(minimum, 5), so the bounds never cross, even for a tiny picture whose
    // fit scale is above 5.
    m_zoom = qBound(minimumZoomScale(), scale, maximumZoomScale());
    update();
}

QRectF PictureZoomView::pictureRect() const
{
    const QSizeF size(m_picture.width() * m_zoom, m_picture.height() * m_zoom);
    // Centred both ways; while zooming the picture keeps to the middle of the view.
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PictureZoomView::closeView()
{
    hide();
    emit closed();
    // Hidden at once, but deleted only after the click handler has returned.
    deleteLater();
}

void PictureZoomView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_picture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(), m_picture);
    }
}

void PictureZoomView::wheelEvent(QWheelEvent *event)
{
    // One wheel notch (120 units) multiplies the scale by 1.1; a notch the other way divides by
    // 1.1.
    setZoomScale(m_zoom * std::pow(1.1, event->angleDelta().y() / 120.0));
    event->accept();
}

bool PictureZoomView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The pinch value is a change, not a scale: 0.05 means 5% larger.
            setZoomScale(m_zoom * (1 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}
