#pragma once

#include <QImage>
#include <QWidget>

class Button;

// A picture shown over a page: black background, the picture centred, zoomable (wheel or pinch)
// from the scale at which it fits up to five times its own size. A tap anywhere closes it.
class PictureZoomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal MaximumZoomScale = 5;
    // A picture stays sharp zoomed in this far past fitting the view: it is decoded for that.
    static constexpr qreal SharpZoom = 4;
    // The box (pixels) a picture is decoded to fit, for a view covering `container`.
    static QSize pictureBox(const QWidget *container);

    // Covers `container`; a null picture shows the black view alone.
    PictureZoomView(const QImage &picture, QWidget *container);

    const QImage &picture() const { return m_picture; }
    // The smaller of container height / picture height and container width / picture width,
    // the picture's sizes taken as whole numbers.
    qreal minimumZoomScale() const { return m_minimum; }
    qreal maximumZoomScale() const { return qMax(m_minimum, MaximumZoomScale); }
    qreal zoomScale() const { return m_zoom; }
    void setZoomScale(qreal scale);
    // Where the picture shows, in this view's coordinates.
    QRectF pictureRect() const;
    Button *closeButton() const { return m_close; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void closeView();

    QImage m_picture;
    qreal m_minimum = 1;
    qreal m_zoom = 1;
    Button *m_close;
};
