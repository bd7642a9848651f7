#pragma once

#include "platform/controllers/ModalPanel.h"
#include "platform/widgets/Button.h"

#include <QImage>
#include <QPointF>
#include <QPointer>

#include <functional>

// The picker's editing step: the chosen picture under a square frame as wide as the window. The
// reader drags the picture and zooms it (wheel or pinch, about the point under the finger) until
// the part they want fills the frame, then takes that square with "选取" or gives up with "取消".
// The picture always covers the frame: it cannot be moved off it or made smaller than it.
class PictureCropPanel : public ModalPanel
{
    Q_OBJECT
public:
    // The chosen square in the picture's own pixels; a null picture when the reader cancelled.
    using Done = std::function<void(const QImage &square)>;
    // How far past "the short side fills the frame" the reader can zoom.
    static constexpr qreal MaxZoom = 4.0;
    static constexpr int BarHeight = 60;

    PictureCropPanel(const QImage &picture, Done done);
    // The short side, in pixels, of a picture that a panel over `host`'s window shows sharp up to
    // its largest zoom: a larger picture only takes memory.
    static int sharpPictureSide(const QWidget *host);
    // Shows a panel over the window of `host` and answers `done` once.
    static PictureCropPanel *present(QWidget *host, const QImage &picture, Done done);

    // The frame, in the panel's coordinates.
    QRectF frameRect() const;
    // Points per picture pixel, and where the picture's top-left corner lies in the panel.
    qreal scale() const { return m_scale; }
    QPointF pictureOrigin() const { return m_origin; }
    void moveBy(QPointF delta);
    void zoomBy(qreal factor, QPointF around);
    // The part of the picture inside the frame, in picture pixels, and that part itself.
    QRect cropRect() const;
    QImage croppedPicture() const;
    const QImage &picture() const { return m_picture; }

    Button *cancelButton() const { return m_cancel; }
    Button *chooseButton() const { return m_choose; }

protected:
    void layoutPanel() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal fillScale() const;
    void keepFrameCovered();
    void finish(const QImage &square);

    QImage m_picture;
    Done m_done;
    qreal m_scale = 1;
    QPointF m_origin;
    bool m_placed = false;
    bool m_dragging = false;
    QPointF m_lastPoint;
    QPointer<Button> m_cancel, m_choose;
};
