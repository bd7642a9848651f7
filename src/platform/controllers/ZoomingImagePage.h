#pragma once

#include "platform/widgets/ScrollView.h"

#include <QPixmap>

class ImageView;

// One picture fitted into the page, zoomable: at a zoom above 1 the picture is larger than the
// page and the page scrolls over it; below the page's size it stays centred.
class ZoomingImagePage : public ScrollView
{
    Q_OBJECT
public:
    explicit ZoomingImagePage(const QPixmap &image, QWidget *parent = nullptr);

    // Shows the picture at `url`, decoded for the page at its largest zoom, with `placeholder`
    // until it comes (and when it does not); fitted again once it comes.
    void setPictureUrl(const QString &url, const QPixmap &placeholder);

    qreal zoomScale() const { return m_scale; }
    // Zooms about `anchor` (a point of the page), keeping the picture point under it in place.
    void setZoomScale(qreal scale, QPointF anchor);
    void setZoomScale(qreal scale) { setZoomScale(scale, QPointF(width() / 2.0, height() / 2.0)); }
    // The picture's rectangle at zoom 1, in the page's coordinates.
    QRect fittedRect() const;
    // How far setZoomScale() may go (PhotoBrowser::MaxZoom unless set).
    qreal maximumZoomScale() const { return m_maxScale; }
    void setMaximumZoomScale(qreal scale);
    // Fits the picture again after the image view was given another one (a placeholder
    // replaced by the downloaded picture), keeping the zoom.
    void refit();
    ImageView *imageView() const { return m_image; }

protected:
    void layoutContent() override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSize zoomedSize() const;
    void updateDecodeSize();
    ImageView *m_image;
    qreal m_scale = 1;
    qreal m_maxScale;
};
