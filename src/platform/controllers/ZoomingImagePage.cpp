/*
 * Shows one picture in a scrolling page and zooms it. fittedRect() gives the picture's rectangle
 * at zoom 1, and zoomedSize() scales it by m_scale. The content size is that zoomed size grown to
 * at least the page's size, and layoutContent() centres the image view in it. That keeps a small
 * picture centred and lets a large one scroll. Zooming also moves the scroll offset so the picture
 * point under the anchor stays put.
 */
#include "platform/controllers/ZoomingImagePage.h"

#include "platform/controllers/PhotoBrowser.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"

#include <QWheelEvent>

#include <cmath>

ZoomingImagePage::ZoomingImagePage(const QPixmap &image, QWidget *parent)
    : ScrollView(parent)
    , m_image(new ImageView(image, contentWidget()))
    , m_maxScale(PhotoBrowser::MaxZoom)
{
    setBackgroundColor(Qt::transparent);
    setAutoFillBackground(false);
    // The view always has the picture's proportions; fitting decodes no more than it shows.
    m_image->setContentMode(ImageView::ContentMode::AspectFit);
    // The page has no size yet here, so the screen's size is used for the first decode size.
    updateDecodeSize();
    // The fitted rectangle depends on the loaded picture's proportions, so the layout is redone
    // when it arrives.
    connect(m_image, &ImageView::imageLoaded, this, [this] { refit(); });
}

void ZoomingImagePage::setPictureUrl(const QString &url, const QPixmap &placeholder)
{
    updateDecodeSize();
    m_image->setImageUrl(url, placeholder);
    refit();
}

void ZoomingImagePage::setMaximumZoomScale(qreal scale)
{
    // Keeping the maximum at 1 or above means the clamp range in setZoomScale() is never empty.
    m_maxScale = qMax(1.0, scale);
    updateDecodeSize();
}

void ZoomingImagePage::updateDecodeSize()
{
    // Sharp at the largest zoom; the screen stands in for a page not laid out yet.
    const QSize page = size().isEmpty() ? Screen::size() : size();
    // For example, a 400x300 page with a maximum zoom of 3 decodes at 1200x900.
    m_image->setDecodeSize((QSizeF(page) * m_maxScale).toSize());
}

QRect ZoomingImagePage::fittedRect() const
{
    const QSizeF picture = m_image->image().deviceIndependentSize();
    if (picture.isEmpty() || width() <= 0 || height() <= 0)
        return QRect(0, 0, width(), height());
    // For example, an 800x400 picture in a 400x400 page fits at 400x200, placed at (0, 100).
    const QSize s = picture.scaled(QSizeF(size()), Qt::KeepAspectRatio).toSize();
    return QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void ZoomingImagePage::setZoomScale(qreal scale, QPointF anchor)
{
    scale = qBound(1.0, scale, m_maxScale);
    // The picture point under the anchor, as a fraction of the picture.
    const QRectF before = m_image->geometry();
    const QPointF inContent = anchor + QPointF(contentOffset());
    // An image view with no area has no point to keep, so the zoom centres on the middle of the
    // picture.
    const QPointF fraction = before.isEmpty() ? QPointF(0.5, 0.5)
                                              : QPointF((inContent.x() - before.x()) / before.width(),
                                                        (inContent.y() - before.y()) / before.height());
    m_scale = scale;
    setContentSize(zoomedSize().expandedTo(size()));
    layoutContent();
    const QRectF after = m_image->geometry();
    const QPointF target(after.x() + fraction.x() * after.width(), after.y() + fraction.y() * after.height());
    // Moving the target point to the anchor's place keeps it still; the offset is then clamped to
    // the scrollable range.
    const QPoint offset = (target - anchor).toPoint();
    setContentOffset(QPoint(qBound(0, offset.x(), maximumContentOffset().x()),
                            qBound(0, offset.y(), maximumContentOffset().y())));
}

void ZoomingImagePage::refit()
{
    setContentSize(zoomedSize().expandedTo(size()));
    layoutContent();
}

QSize ZoomingImagePage::zoomedSize() const
{
    const QSize fitted = fittedRect().size();
    return QSize(int(std::lround(fitted.width() * m_scale)), int(std::lround(fitted.height() * m_scale)));
}

void ZoomingImagePage::resizeEvent(QResizeEvent *event)
{
    updateDecodeSize();
    setContentSize(zoomedSize().expandedTo(size()));
    ScrollView::resizeEvent(event);
}

void ZoomingImagePage::layoutContent()
{
    const QSize zoomed = zoomedSize();
    const QSize area = contentSize().expandedTo(size());
    // When the zoomed picture is larger than the page, the area equals it and the offset is 0.
    m_image->setGeometry((area.width() - zoomed.width()) / 2, (area.height() - zoomed.height()) / 2, zoomed.width(),
                         zoomed.height());
}

void ZoomingImagePage::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units, and each notch multiplies the zoom by 1.25; two notches up
    // give 1.5625.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        // A purely horizontal scroll is left unhandled.
        event->ignore();
        return;
    }
    setZoomScale(m_scale * std::pow(1.25, steps), event->position());
    event->accept();
}
