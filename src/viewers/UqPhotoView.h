#pragma once

#include "platform/controllers/ZoomingImagePage.h"

// One page of the photo-set viewer: a zoomable picture (up to MaxZoom) loaded by its address
// through the app's picture downloader, the "placeholder" picture standing in until it comes and
// staying when the address is missing, invalid or fails.
class UqPhotoView : public ZoomingImagePage
{
    Q_OBJECT
public:
    static constexpr qreal MaxZoom = 5.0;
    static constexpr int FadeInMs = 200;
    static constexpr qreal DoubleTapZoom = 2.5;

    explicit UqPhotoView(QWidget *parent = nullptr);

    // Shows the placeholder, fades the picture in and loads the address, decoded for the page at
    // its largest zoom.
    void setNames(const QString &address);
    // Gives the picture back, the placeholder standing in, until the address is set again.
    void unload();
    // Pictures come by address only: a picture handed over is ignored.
    void setImage(const QPixmap &image) { Q_UNUSED(image); }
    // The picture on show: the downloaded one, or the placeholder.
    QPixmap image() const;
    QString address() const { return m_address; }
    // The downloaded picture is on show (not the placeholder).
    bool hasPicture() const { return m_loaded; }
    // The picture is still on its way: its load has not ended.
    bool isLoading() const { return !m_ended; }
    static QPixmap placeholder();

signals:
    // A load ended: `ok` when the picture came.
    void pictureLoaded(bool ok);

private:
    QString m_address;
    bool m_loaded = false;
    bool m_ended = false;
};
