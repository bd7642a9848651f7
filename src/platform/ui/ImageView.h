#pragma once

#include <QPixmap>
#include <QWidget>

// Shows a picture in its frame by a content mode. setImageUrl() shows the placeholder and loads
// the address through the shared ImageDownloader; a later address or picture replaces a load
// still under way.
class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center, Top, Bottom, Left, Right };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    void setImageUrl(const QString &url, const QPixmap &placeholder = QPixmap());
    QString imageUrl() const { return m_url; }
    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return m_mode; }
    void setClipsToBounds(bool clips) { m_clips = clips; update(); }
    void setBackgroundColor(const QColor &color);
    void setCornerRadius(qreal radius);
    // Resizes the view to the picture's size.
    void sizeToFit();
    QSize sizeHint() const override;

signals:
    void imageLoaded(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    QString m_url;
    quint64 m_generation = 0;
    ContentMode m_mode = ContentMode::ScaleToFill;
    bool m_clips = true;
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
};
