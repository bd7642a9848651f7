/*
 * Draws a picture into the widget's rectangle by content mode, with an optional background, a
 * rounded clip, a rotation about the centre and a frame animation driven by a repeating Scheduler
 * task. A picture comes either straight through setImage() or from an address through
 * ImageDownloader, first from its cache and otherwise by an asynchronous load. Each new picture or
 * address bumps m_generation, and a load's callback that finds a different generation does
 * nothing, so only the latest request can change the picture. Resizes, content-mode changes and
 * decode-size changes call keepSharp(), which asks again when the target last asked for no longer
 * serves the one the view needs now.
 */
#include "platform/widgets/ImageView.h"

#include "platform/core/Scheduler.h"
#include "platform/widgets/Screen.h"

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
    // The picture's point size is taken here, so a null picture leaves the view's size as it was.
    sizeToFit();
}

void ImageView::setImage(const QPixmap &image)
{
    // Bumping the generation makes any answer still pending for an earlier address be ignored, and
    // clearing the address stops keepSharp() from asking again.
    ++m_generation;
    m_url.clear();
    m_image = image;
    update();
}

void ImageView::setImageUrl(const QString &url, const QPixmap &placeholder)
{
    ++m_generation;
    m_url = url;
    // The flags start over for the new address; m_urlShown stays false for as long as the
    // placeholder is what shows.
    m_urlAnswered = false;
    m_urlFailed = false;
    m_urlShown = false;
    const ImageDownloader::Target target = decodeTarget();
    const QImage ready = ImageDownloader::instance().cached(QUrl(url.trimmed()), target);
    m_image = ready.isNull() ? placeholder : QPixmap::fromImage(ready);
    update();
    // A cache hit shows at once and reports success synchronously, with no load.
    if (!ready.isNull()) {
        // Recording the target lets keepSharp() tell later whether this copy still serves a larger
        // view.
        m_asked = target;
        m_urlAnswered = m_urlShown = true;
        emit imageLoaded(true);
        return;
    }
    ask(target);
}

void ImageView::ask(ImageDownloader::Target target)
{
    m_asked = target;
    // The generation is captured by value: a callback arriving after setImage() or another
    // setImageUrl() finds it changed and returns.
    const quint64 generation = m_generation;
    ImageDownloader::instance().load(QUrl(m_url.trimmed()), target, this, [this, generation](const QImage &img) {
        if (generation != m_generation)
            return;
        // Of several answers (a sharper copy asked for meanwhile) the largest picture stays, and
        // only the first one tells whether the picture came.
        const bool first = !m_urlAnswered;
        m_urlAnswered = true;
        const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
        // A later answer replaces what shows only when it has more pixels, e.g. a 400x300 copy
        // (120000) replaces a 200x150 one (30000) but not the reverse; before anything from the
        // address shows, any non-null answer replaces the placeholder.
        if (!img.isNull() && (!m_urlShown || area(img.size()) > area(m_image.size()))) {
            m_image = QPixmap::fromImage(img);
            m_urlShown = true;
            update();
        }
        if (first) {
            // Failure is judged from the first answer only, so a sharper request that fails after
            // a success does not mark the address failed.
            m_urlFailed = img.isNull();
            emit imageLoaded(!img.isNull());
        }
    });
}

void ImageView::setDecodeSize(QSize points)
{
    m_decodeSize = points;
    keepSharp();
}

ImageDownloader::Target ImageView::decodeTarget() const
{
    QSize points = m_decodeSize.isEmpty() ? size() : m_decodeSize;
    // Not laid out yet: the screen is as large as it will show.
    if (points.isEmpty())
        points = Screen::size();
    // Points become device pixels, e.g. 100x50 points at a pixel ratio of 2 ask for 200x100
    // pixels.
    const QSize pixels = (QSizeF(points) * devicePixelRatioF()).toSize();
    switch (m_mode) {
    case ContentMode::AspectFit: return ImageDownloader::Target::fitting(pixels);
    case ContentMode::AspectFill:
    case ContentMode::ScaleToFill: return ImageDownloader::Target::covering(pixels);
    // Center and the edge modes draw the picture at its own size, so they need it undecoded in
    // size.
    default: return ImageDownloader::Target::whole();
    }
}

void ImageView::keepSharp()
{
    // Nothing is asked for a picture set directly, or once the address has failed.
    if (m_url.isEmpty() || m_urlFailed)
        return;
    const ImageDownloader::Target wanted = decodeTarget();
    // The generation is not bumped here, so the earlier request's answer still applies under the
    // largest-wins rule in ask().
    if (!m_asked.serves(wanted))
        ask(wanted);
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    keepSharp();
    update();
}

void ImageView::resizeEvent(QResizeEvent *)
{
    keepSharp();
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

void ImageView::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

void ImageView::setAnimationImages(const QList<QPixmap> &frames, int cycleMs)
{
    // Whether it was running is read before stopping, so new frames restart only an animation that
    // was playing.
    const bool running = isAnimating();
    stopAnimating();
    m_frames = frames;
    m_cycleMs = cycleMs;
    if (running)
        startAnimating();
}

void ImageView::startAnimating()
{
    if (isAnimating() || m_frames.isEmpty())
        return;
    m_frame = 0;
    update();
    // Each frame gets an equal share of the cycle, at least 1 ms: 1000 ms over 4 frames steps
    // every 250 ms.
    const int step = qMax(1, m_cycleMs / int(m_frames.size()));
    m_frameTask = Scheduler::current().scheduleRepeating(step, this, [this] {
        m_frame = (m_frame + 1) % int(m_frames.size());
        update();
    });
}

void ImageView::stopAnimating()
{
    if (m_frameTask)
        Scheduler::current().cancel(m_frameTask);
    m_frameTask = 0;
    update();
}

bool ImageView::isAnimating() const { return m_frameTask && Scheduler::current().isPending(m_frameTask); }

void ImageView::sizeToFit()
{
    if (!m_image.isNull())
        resize(m_image.deviceIndependentSize().toSize());
}

QSize ImageView::sizeHint() const
{
    // The hint is the picture's size in points (its pixels divided by its pixel ratio).
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // A corner radius clips to rounded corners even when clipping to bounds is off.
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
    } else if (m_clips) {
        p.setClipRect(rect());
    }
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    // While frames play they stand in for the picture.
    const QPixmap shown = isAnimating() ? m_frames.value(m_frame) : m_image;
    if (shown.isNull())
        return;
    // The origin moves to the centre, rotates and moves back, so the target rectangle below is
    // worked out unrotated.
    if (m_rotation != 0) {
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_rotation);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    const QSizeF is = shown.deviceIndependentSize();
    const QSizeF bs = size();
    QRectF target;
    switch (m_mode) {
    case ContentMode::ScaleToFill: target = QRectF(QPointF(0, 0), bs); break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        // E.g. a 200x100 picture in a 100x100 view becomes 100x50, 25 down, for AspectFit, and
        // 200x100, 50 to the left, for AspectFill.
        const QSizeF s = is.scaled(bs, m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                        : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((bs.width() - s.width()) / 2, (bs.height() - s.height()) / 2), s);
        break;
    }
    // Center and the edge modes draw at the picture's point size, so a larger picture reaches past
    // the view and is cut only when a clip is set.
    case ContentMode::Center:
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
    // The source rectangle is in pixels and the target in points, so a picture of ratio 2 fills
    // its rectangle at full density.
    p.drawPixmap(target, shown, QRectF(QPointF(0, 0), shown.size()));
}
