/*
 * Supplies the picture loader that row cells reach through RowPictures::current(): a process-wide
 * DownloaderPictures unless setCurrent() installed another. The downloader hands the URL and
 * placeholder to the ImageView. When a completion is given, it also keeps one connection per view
 * to the view's imageLoaded signal. The completion then runs at most once, and a newer show() on
 * the same view drops the older one's wait.
 */
#include "home/RowPictures.h"

#include "platform/widgets/ImageView.h"

#include <QHash>

namespace {

class DownloaderPictures final : public RowPictures
{
public:
    void show(ImageView *view, const QString &url, const QPixmap &placeholder, Done done) override
    {
        // One waiting completion per view: a newer load drops the older one's. An entry left by a
        // view that is gone holds a dead connection, which disconnecting ignores.
        QObject::disconnect(m_waiting.take(view));
        if (done) {
            // The flag is shared by the slot's copies and set before the disconnect, so done runs
            // at most once even if imageLoaded fires again.
            auto fired = std::make_shared<bool>(false);
            m_waiting.insert(view, QObject::connect(view, &ImageView::imageLoaded, view,
                                                    [this, view, done, fired](bool) {
                                                        if (*fired)
                                                            return;
                                                        *fired = true;
                                                        QObject::disconnect(m_waiting.take(view));
                                                        done();
                                                    }));
        }
        // The wait is connected before the load starts, so an imageLoaded emitted during this call
        // still reaches the slot.
        view->setImageUrl(url, placeholder);
    }

private:
    QHash<ImageView *, QMetaObject::Connection> m_waiting;
};

DownloaderPictures &downloader()
{
    static DownloaderPictures pictures;
    return pictures;
}

RowPictures *g_current = nullptr;

}

RowPictures &RowPictures::current()
{
    // A null g_current, the starting state, falls back to the function-local downloader, which is
    // built on first use.
    return g_current ? *g_current : downloader();
}

void RowPictures::setCurrent(RowPictures *pictures)
{
    g_current = pictures;
}
