/*
 * Shows one image centred on black: setPicture tags it with the screen's pixel ratio, pictureRect
 * centres its size in points, and paintEvent blackens only the rest.
 */
#include "platform/player/VideoPictureView.h"

#include <QPainter>

VideoPictureView::VideoPictureView(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers every pixel, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    // A 1600x900 image at ratio 2 then measures 800x450 points.
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    update();
}

QSize VideoPictureView::pixelBox() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }

QRect VideoPictureView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSize shown = (QSizeF(m_picture.size()) / m_picture.devicePixelRatio()).toSize();
    // In an 800x600 view, 800x450 lands at (0, 75).
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void VideoPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black only where the picture does not cover: each picture is painted once.
    const QRect picture = pictureRect();
    painter.setClipRegion(QRegion(rect()).subtracted(picture));
    painter.fillRect(rect(), Qt::black);
    painter.setClipping(false);
    if (!m_picture.isNull())
        painter.drawImage(picture.topLeft(), m_picture);
}
