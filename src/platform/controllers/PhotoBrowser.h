#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ImageView;
class Label;
class PagedScrollView;
class ZoomingImagePage;

// A full-window viewer of a list of pictures, one page each, starting at a given one. A picture
// grows out of its entry's view when the browser opens and shrinks back into the view of the
// picture on show when it closes. A double tap or the wheel zooms; a single tap or Escape closes.
class PhotoBrowser : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal backdropAlpha READ backdropAlpha WRITE setBackdropAlpha)
public:
    static constexpr int ZoomMs = 300;
    static constexpr qreal DoubleTapZoom = 2.5;
    static constexpr qreal MaxZoom = 4.0;

    struct Entry {
        QPixmap image;
        // The view the picture zooms out of and back into; may be gone by then.
        QPointer<QWidget> sourceView;
        // Where the picture comes from, when it has an address: its page loads it for the screen
        // at the largest zoom, `image` standing in meanwhile.
        QString url = {};
    };

    PhotoBrowser(QList<Entry> entries, int startIndex);

    const QList<Entry> &entries() const { return m_entries; }
    int startIndex() const { return m_start; }
    int currentIndex() const;
    void setCurrentIndex(int index);
    qreal zoomScale() const;
    void setZoomScale(qreal scale);

    // Over the window of `host` (the app window when null).
    void show(QWidget *host = nullptr);
    void dismiss();
    // The browsers on screen now, oldest first.
    static QList<PhotoBrowser *> visibleBrowsers();

    qreal backdropAlpha() const { return m_alpha; }
    void setBackdropAlpha(qreal alpha);

signals:
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect sourceRect(int index) const;
    QRect fittedRect(int index) const;
    void updateCounter();
    // Pages near the one on show load their pictures; those further away give them back.
    void loadNear(int index);
    ZoomingImagePage *currentPage() const;

    QList<Entry> m_entries;
    QList<bool> m_loaded;
    int m_start;
    PagedScrollView *m_pager;
    Label *m_counter;
    ImageView *m_flying;
    qreal m_alpha = 0;
    quint64 m_pendingClose = 0;
    bool m_closing = false;
};
