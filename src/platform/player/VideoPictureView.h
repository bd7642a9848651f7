#pragma once

#include <QImage>
#include <QWidget>

// Where a video's pictures show: each picture, already at the size it is shown at (in the
// screen's pixels), centred on black.
class VideoPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPictureView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }
    // Where the picture stands in the view, in points.
    QRect pictureRect() const;
    // The box the pictures are fitted to, in the screen's pixels.
    QSize pixelBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
