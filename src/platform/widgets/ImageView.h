#pragma once

#include "platform/widgets/ImageDownloader.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

// Shows a picture in its frame by a content mode. setImageUrl() shows the placeholder and loads
// the address through the shared ImageDownloader, decoded for the size the view shows it at
// (fitting or covering the view by the content mode; whole in the modes that show it unscaled);
// a view that grows past that size later is given a sharper copy. A later address or picture
// replaces a load still under way. The picture can be turned about the view's centre (rotation,
// in degrees, an animatable property) and can cycle through frames (through the Scheduler).
class ImageView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center, Top, Bottom, Left, Right };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    void setImageUrl(const QString &url, const QPixmap &placeholder = QPixmap());
    QString imageUrl() const { return m_url; }
    // What shows came from the address (not the placeholder).
    bool imageUrlShown() const { return m_urlShown; }
    // The picture from the address did not come (the placeholder stays until it is set again).
    bool imageUrlFailed() const { return m_urlFailed; }
    // Pictures from addresses are decoded for this size (in points) instead of the view's own:
    // a zoomable page decodes for its largest zoom. An empty size goes back to the view's.
    void setDecodeSize(QSize points);
    // What the picture from the address is decoded for now, in device pixels.
    ImageDownloader::Target decodeTarget() const;
    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return m_mode; }
    void setClipsToBounds(bool clips) { m_clips = clips; update(); }
    void setBackgroundColor(const QColor &color);
    void setCornerRadius(qreal radius);
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);
    // Plays the frames one after the other, the whole list once per `cycleMs`, until stopped.
    void setAnimationImages(const QList<QPixmap> &frames, int cycleMs);
    QList<QPixmap> animationImages() const { return m_frames; }
    int animationDuration() const { return m_cycleMs; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // Resizes the view to the picture's size.
    void sizeToFit();
    QSize sizeHint() const override;

signals:
    void imageLoaded(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ask(ImageDownloader::Target target);
    // Asks again when the picture asked for would show blurred at the view's size now.
    void keepSharp();

    QPixmap m_image;
    QString m_url;
    quint64 m_generation = 0;
    QSize m_decodeSize;
    ImageDownloader::Target m_asked;
    bool m_urlAnswered = false;
    bool m_urlFailed = false;
    bool m_urlShown = false;
    ContentMode m_mode = ContentMode::ScaleToFill;
    bool m_clips = true;
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    qreal m_rotation = 0;
    QList<QPixmap> m_frames;
    int m_cycleMs = 0;
    int m_frame = 0;
    quint64 m_frameTask = 0;
};
