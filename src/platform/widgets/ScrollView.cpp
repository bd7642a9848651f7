/*
 * Moves a content widget under the view's bounds in response to three things: a pan recognizer
 * whose states drive onPan, wheel events, and code setting the offset. Every move goes through
 * applyContentOffset, which moves the content, lays it out and emits scrolled and pageChanged.
 * Animated moves go through settleTo, and each new move cancels the running one in m_settle.
 * Offsets range from minus the leading insets to the content size plus the trailing insets minus
 * the view size.
 */
#include "platform/widgets/ScrollView.h"

#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/PanGestureRecognizer.h"

#include <QWheelEvent>

#include <cmath>

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_pan(new PanGestureRecognizer(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    m_content->move(0, 0);
    // A drag begins only when scrolling is enabled and the view can scroll along the drag's main
    // axis; a sideways drag in a list that only scrolls vertically is left alone.
    m_pan->setShouldBegin([this](GestureRecognizer *r) {
        if (!m_scrollEnabled)
            return false;
        const QPointF d = r->locationIn() - r->startLocationIn();
        return canScroll(qAbs(d.x()) > qAbs(d.y()) ? Qt::Horizontal : Qt::Vertical);
    });
    connect(m_pan, &GestureRecognizer::stateChanged, this, &ScrollView::onPan);
}

void ScrollView::setBackgroundColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void ScrollView::setContentSize(QSize size)
{
    // A negative width or height becomes 0, and an unchanged size neither lays out nor emits
    // anything.
    size = size.expandedTo(QSize(0, 0));
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    m_content->resize(size);
    emit contentSizeChanged(size);
    layoutContent();
}

void ScrollView::setContentInset(const QMargins &inset)
{
    m_inset = inset;
    layoutContent();
    keepWithinBounds();
}

// A slide aimed while the bounds were wider (a pull-to-refresh header's room) would otherwise end
// outside them and stay there, since nothing moves a list at rest.
void ScrollView::keepWithinBounds()
{
    if (m_dragging)
        return; // the release settles within them
    // A running slide is judged by where it ends, not by where it is now.
    const QPoint heading = isSettling() ? m_settleTarget : m_offset;
    const QPoint within = clamped(heading);
    if (within != heading)
        settleTo(within, SettleMs, Animator::Curve::EaseOut);
}

QPoint ScrollView::minimumContentOffset() const { return QPoint(-m_inset.left(), -m_inset.top()); }

QPoint ScrollView::maximumContentOffset() const
{
    const QPoint min = minimumContentOffset();
    // Content 1000 high with no insets in a 568-high view gives a maximum y of 432; shorter
    // content gives the minimum, so it cannot scroll.
    return QPoint(qMax(min.x(), m_contentSize.width() + m_inset.right() - width()),
                  qMax(min.y(), m_contentSize.height() + m_inset.bottom() - height()));
}

QPoint ScrollView::clamped(QPoint o) const
{
    const QPoint min = minimumContentOffset(), max = maximumContentOffset();
    return QPoint(qBound(min.x(), o.x(), max.x()), qBound(min.y(), o.y(), max.y()));
}

bool ScrollView::canScroll(Qt::Orientation o) const
{
    if (o == Qt::Horizontal)
        return m_bounceHorizontal || m_contentSize.width() + m_inset.left() + m_inset.right() > width();
    return m_bounceVertical || m_contentSize.height() + m_inset.top() + m_inset.bottom() > height();
}

void ScrollView::applyContentOffset(QPoint offset)
{
    // An unchanged offset emits nothing; the Animator also writes through here, by way of the
    // contentOffset property.
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_content->move(-offset);
    layoutContent();
    emit scrolled(offset);
    if (m_paging) {
        const int page = currentPage();
        if (page != m_lastPage) {
            m_lastPage = page;
            emit pageChanged(page);
        }
    }
}

bool ScrollView::scrollToTopForStatusBarTap(QWidget *window)
{
    if (!window)
        return false;
    ScrollView *only = nullptr;
    for (ScrollView *v : window->findChildren<ScrollView *>()) {
        if (!v->m_scrollsToTop || !v->isVisible())
            continue;
        if (only)
            return false; // several candidates: the phone scrolls none of them
        only = v;
    }
    if (!only)
        return false;
    // It slides to the minimum offset, so a top inset stays showing.
    only->setContentOffset(only->minimumContentOffset(), true);
    return true;
}

void ScrollView::setContentOffset(QPoint offset, bool animated)
{
    // Any slide under way stops first, so it cannot overwrite the new offset.
    if (m_settle)
        Animator::cancel(m_settle);
    m_settle = 0;
    if (!animated) {
        applyContentOffset(offset);
        return;
    }
    settleTo(offset, SettleMs, Animator::Curve::EaseInOut);
}

void ScrollView::settleTo(QPoint target, int durationMs, Animator::Curve curve)
{
    // The view may go (a page replaced) before its settling ends.
    QPointer<ScrollView> self(this);
    m_settleTarget = target;
    // scrollEnded follows only a slide that ran to its end, not one cancelled by a new drag or
    // offset.
    m_settle = Animator::animate(durationMs, this, "contentOffset", target, [self](bool finished) {
        if (!self)
            return;
        self->m_settle = 0;
        if (finished)
            emit self->scrollEnded();
    }, curve);
}

void ScrollView::scrollRectToVisible(const QRect &rect, bool animated)
{
    QPoint o = m_offset;
    // Bottom is checked before top, so a rect taller than the view shows its top: a rect from 100
    // to 800 in a 568-high view ends at y 100.
    if (rect.bottom() >= o.y() + height())
        o.setY(rect.bottom() + 1 - height());
    if (rect.top() < o.y())
        o.setY(rect.top());
    if (rect.right() >= o.x() + width())
        o.setX(rect.right() + 1 - width());
    if (rect.left() < o.x())
        o.setX(rect.left());
    setContentOffset(clamped(o), animated);
}

// 960 points of content at 320 wide make 3 pages; 961 make 4.
int ScrollView::pageCount() const { return qMax(1, int(std::ceil(qreal(m_contentSize.width()) / pageWidth()))); }

// The nearest page: offset 170 at 320 wide rounds to page 1.
int ScrollView::currentPage() const { return qBound(0, int(std::lround(qreal(m_offset.x()) / pageWidth())), pageCount() - 1); }

void ScrollView::scrollToPage(int page, bool animated)
{
    page = qBound(0, page, pageCount() - 1);
    setContentOffset(clamped(QPoint(page * pageWidth(), m_offset.y())), animated);
}

void ScrollView::onPan()
{
    using S = GestureRecognizer::State;
    switch (m_pan->state()) {
    case S::Began:
        if (m_settle)
            Animator::cancel(m_settle);
        m_settle = 0;
        m_dragging = true;
        m_dragStartOffset = m_offset;
        emit dragStarted();
        [[fallthrough]];
    case S::Changed: {
        const QPointF t = m_pan->translation();
        QPoint o = m_dragStartOffset - t.toPoint();
        if (!canScroll(Qt::Horizontal))
            o.setX(m_dragStartOffset.x());
        if (!canScroll(Qt::Vertical))
            o.setY(m_dragStartOffset.y());
        // With bouncing, an o.y of -100 against a minimum of 0 shows as -50.
        const QPoint c = clamped(o);
        // Past the edges the content follows at half the finger's speed, or not at all.
        o = m_bounces ? c + (o - c) / 2 : c;
        applyContentOffset(o);
        break;
    }
    case S::Ended:
    case S::Cancelled: {
        emit dragWillEnd();
        m_dragging = false;
        // A cancelled drag carries no speed, so it only springs back within the bounds.
        const QPointF v = m_pan->state() == S::Ended ? m_pan->velocity() : QPointF();
        QPoint target = clamped(m_offset);
        int ms = SettleMs;
        auto curve = Animator::Curve::EaseOut;
        if (m_paging) {
            const qreal base = qreal(m_offset.x()) / pageWidth();
            int page = int(std::lround(base));
            // A fast flick turns the page short of halfway: at 1.2 pages, -400 points per second
            // settles on page 2 and +400 on page 1.
            if (v.x() < -300)
                page = int(std::ceil(base));
            else if (v.x() > 300)
                page = int(std::floor(base));
            page = qBound(0, page, pageCount() - 1);
            target = clamped(QPoint(page * pageWidth(), m_offset.y()));
        } else if (target == m_offset && std::hypot(v.x(), v.y()) > 200) {
            // A flick glides on for a while.
            QPoint glide = m_offset - (v * 0.35).toPoint();
            if (!canScroll(Qt::Horizontal))
                glide.setX(m_offset.x());
            if (!canScroll(Qt::Vertical))
                glide.setY(m_offset.y());
            // An upward flick at 1000 points per second carries the offset 350 points further over
            // 500 ms; a drag released past an edge springs back instead.
            target = clamped(glide);
            ms = 500;
        }
        const bool settle = target != m_offset;
        // Listeners learn whether a slide follows before it starts; a drag already at rest ends at
        // once.
        emit dragEnded(settle);
        if (settle)
            settleTo(target, ms, curve);
        else
            emit scrollEnded();
        break;
    }
    default:
        break;
    }
}

void ScrollView::resizeEvent(QResizeEvent *)
{
    const QPoint c = clamped(m_offset);
    // A drag or slide in progress is left to finish; a view at rest is pulled back within the new
    // bounds.
    if (!m_dragging && !isSettling() && c != m_offset)
        applyContentOffset(c);
    else
        layoutContent();
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled)
        return;
    QPoint delta = event->pixelDelta();
    // Without pixel deltas, one wheel notch (120) scrolls 40 points.
    if (delta.isNull())
        delta = event->angleDelta() / 3;
    if (!canScroll(Qt::Vertical) && canScroll(Qt::Horizontal) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const QPoint target = clamped(m_offset - QPoint(canScroll(Qt::Horizontal) ? delta.x() : 0,
                                                   canScroll(Qt::Vertical) ? delta.y() : 0));
    if (target == m_offset)
        return;
    event->accept();
    if (m_paging) {
        // With paging, each wheel event turns one page in the direction of travel.
        scrollToPage(target.x() > m_offset.x() ? currentPage() + 1 : currentPage() - 1, true);
        return;
    }
    applyContentOffset(target);
    emit scrollEnded();
}

void ScrollView::bringIntoSight(QWidget *control)
{
    // The footer follows its list's end.
    if (auto *footer = qobject_cast<LoadMoreFooter *>(control))
        if (auto *list = qobject_cast<ScrollView *>(footer->parentWidget()))
            list->setContentOffset(list->maximumContentOffset());
    // The footer is a child of the list itself and not of its content, so the check below skips
    // that list; that is why the jump above is needed.
    for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
        auto *scroll = qobject_cast<ScrollView *>(p);
        // Paging and disabled views stay where they are. Each other view whose content holds the
        // control scrolls it into view without animation, innermost first.
        if (!scroll || scroll->isPagingEnabled() || !scroll->isScrollEnabled())
            continue;
        QWidget *content = scroll->contentWidget();
        if (!content->isAncestorOf(control))
            continue;
        scroll->scrollRectToVisible(QRect(control->mapTo(content, QPoint(0, 0)), control->size()), false);
    }
}
