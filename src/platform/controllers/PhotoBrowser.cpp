/*
 * Shows a full-window pager of zooming pages, one per entry, over a black backdrop whose alpha is
 * animated through the backdropAlpha property. show() parents the browser to the host's window,
 * moves the pager to the start page and loads the pictures around it. When the start entry's
 * source view is visible in the same window, show() also flies a copy of the picture from that
 * view to its fitted place before revealing the pager. dismiss() runs the same flight back into
 * the current entry's source view, or only fades the backdrop, and then deletes the browser. Taps,
 * keys and page changes feed dismiss(), the page zoom and loadNear(), and a shared list records
 * which browsers are open.
 */
#include "platform/controllers/PhotoBrowser.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/ZoomingImagePage.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
// A single tap waits this long for a second one before it closes the browser.
constexpr int SingleTapWaitMs = 350;

// Created on first use. It holds QPointers, so a browser that has been deleted reads as null and
// is skipped by visibleBrowsers().
QList<QPointer<PhotoBrowser>> &shown()
{
    static QList<QPointer<PhotoBrowser>> list;
    return list;
}
}

// m_entries is declared before m_start, so it is already moved in when the start index is clamped.
// For example, 5 entries with startIndex 9 give 4, and no entries give 0 because the upper bound
// is qMax(0, -1).
PhotoBrowser::PhotoBrowser(QList<Entry> entries, int startIndex)
    : m_entries(std::move(entries))
    , m_start(qBound(0, startIndex, qMax(0, int(m_entries.size()) - 1)))
    , m_pager(new PagedScrollView(this))
    , m_counter(new Label(this))
    , m_flying(new ImageView(this))
{
    // Mouse events the overlay leaves unhandled do not travel on to the window it covers.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus); // Escape and the arrow keys
    OverlayFocus::keep(this);
    // Escape and the mouse's back button close it, as a tap does; the arrows turn its pictures
    // wherever the focus stands.
    DesktopInput::setBack(this, [this] {
        dismiss();
        return true;
    });
    // Returning false for any other key leaves that key to its usual handling.
    DesktopInput::setKeys(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
            return false;
        m_pager->setCurrentPage(currentIndex() + (event->key() == Qt::Key_Left ? -1 : 1), true);
        return true;
    });
    m_pager->setBackgroundColor(Qt::transparent);
    m_pager->setAutoFillBackground(false);
    // Page i and m_loaded[i] both belong to entry i, and loadNear() and the casts to
    // ZoomingImagePage rely on that.
    for (const Entry &e : std::as_const(m_entries)) {
        m_pager->addPage(new ZoomingImagePage(e.image));
        m_loaded << false;
    }
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setTextColor(Qt::white);
    m_counter->setFont(Fonts::system(15));
    m_flying->setContentMode(ImageView::ContentMode::AspectFill);
    m_flying->hide();

    // The double tap is asked first, so that the single tap only closes when no second tap came.
    auto *doubleTap = new TapGestureRecognizer(m_pager);
    doubleTap->setNumberOfTapsRequired(2);
    auto *singleTap = new TapGestureRecognizer(m_pager);
    // Cancelling first keeps at most one close pending, and each single tap restarts the 350 ms
    // wait.
    connect(singleTap, &TapGestureRecognizer::tapped, this, [this] {
        Scheduler::current().cancel(m_pendingClose);
        m_pendingClose = Scheduler::current().schedule(SingleTapWaitMs, this, [this] { dismiss(); });
    });
    // A double tap drops the pending close and toggles the zoom around the tap point. For example,
    // at 1.0 it goes to 2.5, while at 1.8 or at 2.5 it goes back to 1.0.
    connect(doubleTap, &TapGestureRecognizer::tapped, this, [this, doubleTap] {
        Scheduler::current().cancel(m_pendingClose);
        m_pendingClose = 0;
        ZoomingImagePage *page = currentPage();
        if (!page)
            return;
        const QPointF at = doubleTap->locationIn(page);
        page->setZoomScale(page->zoomScale() > 1.0 ? 1.0 : DoubleTapZoom, at);
    });
    connect(m_pager, &ScrollView::pageChanged, this, [this](int page) {
        // A page left behind goes back to its whole picture.
        for (int i = 0; i < m_pager->count(); ++i)
            if (i != page)
                static_cast<ZoomingImagePage *>(m_pager->page(i))->setZoomScale(1.0);
        loadNear(page);
        updateCounter();
        emit pageChanged(page);
    });
}

// Null pointers are skipped; the order is the order in which show() appended the browsers.
QList<PhotoBrowser *> PhotoBrowser::visibleBrowsers()
{
    QList<PhotoBrowser *> list;
    for (const auto &b : shown())
        if (b)
            list << b.data();
    return list;
}

int PhotoBrowser::currentIndex() const { return m_pager->currentPage(); }

void PhotoBrowser::setCurrentIndex(int index) { m_pager->setCurrentPage(index); }

// The cast holds because the constructor adds only ZoomingImagePage pages; callers treat a null
// page as no page.
ZoomingImagePage *PhotoBrowser::currentPage() const
{
    return static_cast<ZoomingImagePage *>(m_pager->page(currentIndex()));
}

qreal PhotoBrowser::zoomScale() const
{
    const ZoomingImagePage *page = currentPage();
    return page ? page->zoomScale() : 1.0;
}

void PhotoBrowser::setZoomScale(qreal scale)
{
    if (ZoomingImagePage *page = currentPage())
        page->setZoomScale(scale);
}

void PhotoBrowser::setBackdropAlpha(qreal alpha)
{
    m_alpha = alpha;
    update();
}

// An out-of-range index gives a default Entry with a null view. An empty rect tells show() and
// dismiss() to fade only, without a flight. The view's origin is mapped through global coordinates
// into this widget.
QRect PhotoBrowser::sourceRect(int index) const
{
    const QWidget *source = m_entries.value(index).sourceView;
    if (!source || !source->isVisible() || source->window() != window())
        return {};
    return QRect(mapFromGlobal(source->mapToGlobal(QPoint(0, 0))), source->size());
}

// Without a page, the target is the whole browser.
QRect PhotoBrowser::fittedRect(int index) const
{
    const auto *page = static_cast<ZoomingImagePage *>(m_pager->page(index));
    return page ? page->fittedRect() : rect();
}

void PhotoBrowser::loadNear(int index)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        const bool near = qAbs(i - index) <= 1;
        if (e.url.isEmpty() || near == m_loaded[i])
            continue;
        m_loaded[i] = near;
        auto *page = static_cast<ZoomingImagePage *>(m_pager->page(i));
        if (near) {
            page->setPictureUrl(e.url, e.image);
        } else {
            page->imageView()->setImage(e.image);
            page->refit();
        }
    }
}

// For example, the third of seven shows "3/7"; a single picture shows no counter.
void PhotoBrowser::updateCounter()
{
    m_counter->setText(m_entries.size() > 1 ? QStringLiteral("%1/%2").arg(currentIndex() + 1).arg(m_entries.size())
                                            : QString());
}

// Geometry is set and the widget shown before the pager is moved, because the pages and
// fittedRect() need their size. The browser is recorded in shown() before any animation starts.
void PhotoBrowser::show(QWidget *host)
{
    QWidget *window = host ? host->window() : AppWindow::instance();
    setParent(window);
    setGeometry(window->rect());
    raise();
    QWidget::show();
    // Pages have their size only once shown.
    m_pager->setCurrentPage(m_start);
    loadNear(m_start);
    updateCounter();
    setFocus();
    shown() << this;

    const QRect from = sourceRect(m_start);
    if (from.isEmpty() || m_entries.isEmpty()) {
        Animator::animate(ZoomMs, this, "backdropAlpha", 1.0);
        return;
    }
    // The pager stays hidden during the flight so that only the flying copy is seen. The QPointer
    // keeps the completion from touching a browser deleted in the meantime.
    m_pager->hide();
    m_flying->setImage(m_entries[m_start].image);
    m_flying->setGeometry(from);
    m_flying->show();
    m_flying->raise();
    QPointer<PhotoBrowser> self(this);
    Animator::animate(ZoomMs, {{this, "backdropAlpha", 1.0}, {m_flying, "geometry", fittedRect(m_start)}},
                      [self](bool) {
                          if (!self)
                              return;
                          self->m_flying->hide();
                          self->m_pager->show();
                      });
}

// Escape, the back button and a tap can all land here; m_closing makes only the first call count.
// Removing the browser from shown() at once leaves a closing browser out of visibleBrowsers().
void PhotoBrowser::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    Scheduler::current().cancel(m_pendingClose);
    shown().removeAll(this);
    QPointer<PhotoBrowser> self(this);
    auto finished = [self](bool) {
        if (self) {
            self->hide();
            self->deleteLater();
        }
    };
    // The flight goes back into the view of the picture now on show, which may differ from the
    // start.
    const int index = currentIndex();
    const QRect to = sourceRect(index);
    if (to.isEmpty() || m_entries.isEmpty()) {
        Animator::animate(ZoomMs, this, "backdropAlpha", 0.0, finished);
        m_pager->hide();
        return;
    }
    m_flying->setImage(m_entries[index].image);
    m_flying->setGeometry(fittedRect(index));
    m_flying->show();
    m_flying->raise();
    m_pager->hide();
    Animator::animate(ZoomMs, {{this, "backdropAlpha", 0.0}, {m_flying, "geometry", to}}, finished);
}

// The counter is a 20 px strip whose bottom edge sits 20 px above the bottom of the browser.
void PhotoBrowser::resizeEvent(QResizeEvent *)
{
    m_pager->setGeometry(rect());
    m_counter->setGeometry(0, height() - 40, width(), 20);
}

void PhotoBrowser::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The alpha is clamped; for example, 0.5 paints black at alpha 127.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * qBound(0.0, m_alpha, 1.0))));
}
