/*
 * Shows a picture under a square frame and turns drags, wheel notches and pinches into a scale and
 * an origin that keep the frame covered, then hands the framed square back through the done
 * callback. The first layout places the picture so its short side fills the frame. Each later move
 * or zoom changes m_origin or m_scale and then goes through keepFrameCovered, which clamps both.
 * cropRect maps the frame back through that same scale and origin into picture pixels. finish
 * answers the callback at most once, whichever button ends the panel.
 */
#include "platform/controllers/PictureCropPanel.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Screen.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace {
// Both bar buttons share this look: a white title in the 17-point system font.
Button *cropBarButton(QWidget *parent, const QString &title)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(Fonts::system(17));
    return button;
}
}

PictureCropPanel::PictureCropPanel(const QImage &picture, Done done)
    : m_picture(picture)
    , m_done(std::move(done))
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_cancel = cropBarButton(this, QStringLiteral("取消"));
    m_choose = cropBarButton(this, QStringLiteral("选取"));
    // Cancelling answers with a null image, which is how a Done callback tells a cancel from a
    // choice.
    connect(m_cancel, &Button::clicked, this, [this] { finish(QImage()); });
    DesktopInput::markBack(m_cancel);
    // The crop is taken when the button is clicked, so it reflects the picture's placement at that
    // moment.
    connect(m_choose, &Button::clicked, this, [this] { finish(croppedPicture()); });
}

PictureCropPanel *PictureCropPanel::present(QWidget *host, const QImage &picture, Done done)
{
    auto *panel = new PictureCropPanel(picture, std::move(done));
    panel->showIn(host);
    return panel;
}

int PictureCropPanel::sharpPictureSide(const QWidget *host)
{
    // The frame is at most as wide as the window.
    const QWidget *window = host ? host->window() : nullptr;
    // Without a host window the screen width stands in at ratio 1. Example: a 400-point window at
    // ratio 2 gives 400 × 2 × 4 = 3200 pixels.
    const qreal points = window ? window->width() : Screen::size().width();
    const qreal ratio = window ? window->devicePixelRatioF() : 1.0;
    return int(std::ceil(points * ratio * MaxZoom));
}

QRectF PictureCropPanel::frameRect() const
{
    // The frame is the largest centred square above the button bar; qMax keeps a panel shorter
    // than the bar from going negative. Example: 390 × 844 gives 784 above, side 390, frame (0,
    // 197, 390, 390).
    const qreal above = qMax(0, height() - BarHeight);
    const qreal side = qMin<qreal>(width(), above);
    return QRectF((width() - side) / 2, (above - side) / 2, side, side);
}

qreal PictureCropPanel::fillScale() const
{
    const int shortSide = qMin(m_picture.width(), m_picture.height());
    // Example: a 390-point frame over a 1200 × 800 picture gives 390 / 800 = 0.4875; an empty
    // picture gets 1.0 so nothing divides by zero.
    return shortSide > 0 ? frameRect().width() / shortSide : 1.0;
}

void PictureCropPanel::layoutPanel()
{
    const int h = height(), w = width();
    m_cancel->setGeometry(0, h - BarHeight, 90, BarHeight);
    m_choose->setGeometry(w - 90, h - BarHeight, 90, BarHeight);
    // The buttons are placed before this return, so they are laid out even with no picture or no
    // room for the frame.
    if (m_picture.isNull() || w <= 0 || h <= BarHeight)
        return;
    // Only the first usable layout places the picture; later layouts, such as after a resize, keep
    // the reader's placement and only clamp it again.
    if (!m_placed) {
        // The short side fills the frame, centred: the square the picker would take untouched.
        m_scale = fillScale();
        const QRectF frame = frameRect();
        // Continuing the example: 1200 × 800 at 0.4875 is 585 × 390, centred on (195, 392), so the
        // origin is (-97.5, 197).
        m_origin = frame.center() - QPointF(m_picture.width() * m_scale, m_picture.height() * m_scale) / 2;
        m_placed = true;
    }
    keepFrameCovered();
    update();
}

void PictureCropPanel::keepFrameCovered()
{
    const qreal fill = fillScale();
    // Because the scale is at least fillScale, the scaled picture is at least as large as the
    // frame on both axes, so each lower bound below does not exceed its upper bound and every
    // frame edge ends up inside the picture.
    m_scale = qBound(fill, m_scale, fill * MaxZoom);
    const QRectF frame = frameRect();
    const qreal w = m_picture.width() * m_scale, h = m_picture.height() * m_scale;
    m_origin.setX(qBound(frame.right() - w, m_origin.x(), frame.left()));
    m_origin.setY(qBound(frame.bottom() - h, m_origin.y(), frame.top()));
}

void PictureCropPanel::moveBy(QPointF delta)
{
    m_origin += delta;
    keepFrameCovered();
    update();
}

void PictureCropPanel::zoomBy(qreal factor, QPointF around)
{
    // A pinch whose value is -1 or less would give a factor of zero or less; such input is
    // ignored.
    if (factor <= 0 || m_scale <= 0)
        return;
    const qreal fill = fillScale();
    const qreal next = qBound(fill, m_scale * factor, fill * MaxZoom);
    // The point under the finger stays where it is.
    m_origin = around + (m_origin - around) * (next / m_scale);
    m_scale = next;
    keepFrameCovered();
    update();
}

QRect PictureCropPanel::cropRect() const
{
    if (m_picture.isNull() || m_scale <= 0)
        return {};
    const QRectF frame = frameRect();
    const int shortSide = qMin(m_picture.width(), m_picture.height());
    // Side and offsets are rounded and clamped so the square stays inside the picture. Continuing
    // the example: side 390 / 0.4875 = 800, x = 97.5 / 0.4875 = 200, y = 0, which is the centred
    // square (200, 0, 800, 800).
    const int side = qBound(1, int(std::lround(frame.width() / m_scale)), shortSide);
    const int x = qBound(0, int(std::lround((frame.left() - m_origin.x()) / m_scale)), m_picture.width() - side);
    const int y = qBound(0, int(std::lround((frame.top() - m_origin.y()) / m_scale)), m_picture.height() - side);
    return QRect(x, y, side, side);
}

QImage PictureCropPanel::croppedPicture() const { return m_picture.copy(cropRect()); }

void PictureCropPanel::paintEvent(QPaintEvent *event)
{
    ModalPanel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QRectF(m_origin, QSizeF(m_picture.size()) * m_scale), m_picture);
    const QRectF frame = frameRect();
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath square;
    square.addRect(frame);
    // Everything outside the frame is dimmed by filling the window rectangle minus the frame
    // square.
    p.fillPath(outside.subtracted(square), QColor(0, 0, 0, 150));
    p.setPen(QPen(QColor(255, 255, 255, 220), 1));
    p.setBrush(Qt::NoBrush);
    // The rectangle is inset by half a pixel so the one-pixel line falls inside the frame's edge.
    p.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    // The buttons' bar stays readable over any picture.
    p.fillRect(QRect(0, height() - BarHeight, width(), BarHeight), QColor(0, 0, 0, 200));
}

void PictureCropPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // m_lastPoint keeps the previous position, so each move applies only the step made since the
    // last event.
    m_lastPoint = event->position();
    event->accept();
}

void PictureCropPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    moveBy(event->position() - m_lastPoint);
    m_lastPoint = event->position();
    event->accept();
}

void PictureCropPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        // The release position may differ from the last move, so its step is applied too.
        moveBy(event->position() - m_lastPoint);
        m_dragging = false;
    }
    event->accept();
}

void PictureCropPanel::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units and multiplies the scale by 1.25 about the pointer; two notches give
    // 1.5625 and one notch back gives 0.8.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

bool PictureCropPanel::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The pinch value is the change in scale, so 1 + value is the factor.
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return ModalPanel::event(event);
}

void PictureCropPanel::finish(const QImage &square)
{
    // Once dismissing, further clicks are ignored, so the callback cannot be answered twice.
    if (isDismissing())
        return;
    // The callback is moved into a local and the member is emptied before dismiss(), so the panel
    // no longer holds it when the call is made.
    Done done = std::move(m_done);
    m_done = nullptr;
    dismiss();
    if (done)
        done(square);
}
