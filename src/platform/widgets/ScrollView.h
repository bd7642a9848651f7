#pragma once

#include "platform/widgets/Animator.h"

#include <QMargins>
#include <QWidget>

class PanGestureRecognizer;

// Shows a larger content area through its bounds. The content widget (contentWidget(), sized to
// contentSize()) holds the children at content coordinates; it moves when the reader drags
// (mouse or touch), turns the wheel, or code sets the offset. Drags past the edges stretch and
// spring back when bouncing is on; with paging on, a drag settles on a whole page. The top and
// bottom insets add room around the content (the pull-to-refresh header uses it).
class ScrollView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPoint contentOffset READ contentOffset WRITE applyContentOffset)
public:
    static constexpr int SettleMs = 300;

    explicit ScrollView(QWidget *parent = nullptr);

    QWidget *contentWidget() const { return m_content; }
    QSize contentSize() const { return m_contentSize; }
    void setContentSize(QSize size);
    QPoint contentOffset() const { return m_offset; }
    void setContentOffset(QPoint offset, bool animated = false);
    QMargins contentInset() const { return m_inset; }
    // New insets change the bounds: a view no finger holds heads for an offset within them, a
    // slide under way re-aimed, a view at rest outside them springing back.
    void setContentInset(const QMargins &inset);
    QPoint minimumContentOffset() const;
    QPoint maximumContentOffset() const;
    // The part of the content in view, in content coordinates.
    QRect visibleContentRect() const { return QRect(m_offset, size()); }
    void scrollRectToVisible(const QRect &rect, bool animated);

    void setPagingEnabled(bool on) { m_paging = on; }
    bool isPagingEnabled() const { return m_paging; }
    int pageCount() const;
    int currentPage() const;
    void scrollToPage(int page, bool animated);

    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setBounces(bool on) { m_bounces = on; }
    void setAlwaysBounceVertical(bool on) { m_bounceVertical = on; }
    void setAlwaysBounceHorizontal(bool on) { m_bounceHorizontal = on; }
    // Whether a tap on the status bar scrolls this view back to its top. It does only while this
    // is the one visible scroll view of its window that says so, as on the phone.
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    // The status bar of `window` was tapped; answers whether a scroll view took it.
    static bool scrollToTopForStatusBarTap(QWidget *window);
    // Scrolls every scroll view that holds `control` (paging ones aside) until it is in sight; a
    // load-more footer takes its list to the end it follows.
    static void bringIntoSight(QWidget *control);
    bool isDragging() const { return m_dragging; }
    bool isSettling() const { return Animator::isRunning(m_settle); }
    PanGestureRecognizer *panGestureRecognizer() const { return m_pan; }
    void setBackgroundColor(const QColor &color);

signals:
    void scrolled(QPoint offset);
    void contentSizeChanged(QSize size);
    void dragStarted();
    // The finger is lifting; insets changed now are honoured by the settling that follows.
    void dragWillEnd();
    // willSettle: an animation follows (spring back, paging, gliding).
    void dragEnded(bool willSettle);
    // After a drag, a glide or an animated offset change came to rest.
    void scrollEnded();
    void pageChanged(int page);

protected:
    // Called whenever the offset or the size changed; lays out what depends on them.
    virtual void layoutContent() {}
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void applyContentOffset(QPoint offset);

private:
    bool canScroll(Qt::Orientation o) const;
    void onPan();
    void settleTo(QPoint target, int durationMs, Animator::Curve curve);
    void keepWithinBounds();
    QPoint clamped(QPoint offset) const;
    int pageWidth() const { return qMax(1, width()); }

    QWidget *m_content;
    PanGestureRecognizer *m_pan;
    QSize m_contentSize;
    QPoint m_offset;
    QMargins m_inset;
    QPoint m_dragStartOffset;
    Animator::Id m_settle = 0;
    QPoint m_settleTarget;
    int m_lastPage = 0;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_bounceVertical = false;
    bool m_bounceHorizontal = false;
    bool m_dragging = false;
    bool m_scrollsToTop = true;
};
