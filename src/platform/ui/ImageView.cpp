/*
 * Shows a pixmap inside the widget, drawn into a target rectangle picked by the content mode, over
 * an optional background fill and clipped to the frame or to rounded corners. setImage() swaps the
 * picture directly, while setImageUrl() shows a picture already in the downloader's memory at
 * once, or else the placeholder, and then asks the shared ImageDownloader for it. Both setters
 * bump one generation counter, so an answer that arrives after a newer address or picture was set
 * is dropped.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/ImageDownloader.h"

#include <QPainter>
#include <QPainterPath>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

ImageView::ImageView(const QPixmap &image, QWidget *parent)
    : ImageView(parent)
{
    setImage(image);
    sizeToFit();
}

void ImageView::setImage(const QPixmap &image)
{
    // The bump makes a download still pending from an earlier setImageUrl() return without
    // touching the picture or emitting imageLoaded.
    ++m_generation;
    m_url.clear();
    m_image = image;
    update();
}

void ImageView::setImageUrl(const QString &url, const QPixmap &placeholder)
{
    const quint64 generation = ++m_generation;
    m_url = url;
    const QUrl address = QUrl(url.trimmed());
    // A hit here emits imageLoaded(true) before this call returns and starts no download.
    const QImage ready = ImageDownloader::instance().cached(address);
    m_image = ready.isNull() ? placeholder : QPixmap::fromImage(ready);
    update();
    if (!ready.isNull()) {
        emit imageLoaded(true);
        return;
    }
    // The view is the context, so the downloader calls nothing once the view is gone.
    ImageDownloader::instance().load(address, this, [this, generation](const QImage &img) {
        if (generation != m_generation)
            return;
        // A failed download leaves the placeholder in place but still reports imageLoaded(false).
        if (!img.isNull()) {
            m_image = QPixmap::fromImage(img);
            update();
        }
        emit imageLoaded(!img.isNull());
    });
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ImageView::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ImageView::sizeToFit()
{
    // A 2.0-ratio pixmap of 200x200 pixels resizes the view to 100x100.
    if (!m_image.isNull())
        resize(m_image.deviceIndependentSize().toSize());
}

QSize ImageView::sizeHint() const
{
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // A radius wins over the clipsToBounds flag: rounded corners clip even when clipping is turned
    // off.
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
    } else if (m_clips) {
        p.setClipRect(rect());
    }
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    const QSizeF is = m_image.deviceIndependentSize();
    const QSizeF bs = size();
    QRectF target;
    switch (m_mode) {
    case ContentMode::ScaleToFill: target = QRectF(QPointF(0, 0), bs); break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        // A 200x100 picture in a 100x100 view: AspectFit gives 100x50 at (0, 25), AspectFill gives
        // 200x100 at (-50, 0) and the overflow is cut only by the clip.
        const QSizeF s = is.scaled(bs, m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                        : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((bs.width() - s.width()) / 2, (bs.height() - s.height()) / 2), s);
        break;
    }
    case ContentMode::Center:
        // These modes keep the picture's own size, so a picture larger than the view gets negative
        // offsets.
        target = QRectF(QPointF((bs.width() - is.width()) / 2, (bs.height() - is.height()) / 2), is);
        break;
    case ContentMode::Top: target = QRectF(QPointF((bs.width() - is.width()) / 2, 0), is); break;
    case ContentMode::Bottom:
        target = QRectF(QPointF((bs.width() - is.width()) / 2, bs.height() - is.height()), is);
        break;
    case ContentMode::Left: target = QRectF(QPointF(0, (bs.height() - is.height()) / 2), is); break;
    case ContentMode::Right:
        target = QRectF(QPointF(bs.width() - is.width(), (bs.height() - is.height()) / 2), is);
        break;
    }
    // The source is in device pixels and the target in logical units, so a high-ratio pixmap maps
    // its whole content onto its logical size.
    p.drawPixmap(target, m_image, QRectF(QPointF(0, 0), m_image.size()));
}
