/*
 * Keeps a looping banner in a three-slot scroll view. configContentViews asks the fetch block for
 * the previous, current and next pages, puts them in slots 0 to 2 and jumps to the middle slot.
 * When a scroll reaches an end slot, onScrolled moves the index by one and lays the slots out
 * again. A scheduler task turns one page per interval; dragging or keyboard focus pauses it, and
 * letting go or leaving focus restarts it a full interval later. setTotalPagesCount drives the
 * index wrap-around, the page control and whether the banner takes tab focus.
 */
#include "ui/CycleScrollView.h"

#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "ui/PageControl.h"

#include <QKeyEvent>

#include <cmath>

CycleScrollView::CycleScrollView(const QRect &frame, double animationDuration, QWidget *parent)
    : QWidget(parent)
    , m_scrollView(new ScrollView(this))
    , m_pageControl(new PageControl)
{
    setGeometry(frame);
    m_scrollView->setGeometry(rect());
    m_scrollView->setPagingEnabled(true);
    // The content is three widths wide, one slot per page, with the middle slot at x = width.
    m_scrollView->setContentSize(QSize(3 * width(), height()));
    m_pageControl->setGeometry(0, height() - 50, width(), 40);
    connect(m_scrollView, &ScrollView::scrolled, this, &CycleScrollView::onScrolled);
    connect(m_scrollView, &ScrollView::dragStarted, this, &CycleScrollView::pauseTimer);
    connect(m_scrollView, &ScrollView::dragEnded, this, &CycleScrollView::resumeTimerAfterInterval);
    connect(m_scrollView, &ScrollView::scrollEnded, this,
            [this] {
                // Once a scroll settles anywhere but the middle slot, it animates back there so
                // that both neighbours stay reachable.
                const QPoint middle(m_scrollView->width(), 0);
                if (m_scrollView->contentOffset() != middle)
                    m_scrollView->setContentOffset(middle, true);
            });
    // One stop of the keyboard once it has pages: Enter opens the page in view, as a tap does.
    setFocusPolicy(Qt::NoFocus);
    const auto open = [this] {
        // This does nothing until there are pages; it passes the index of the page in view.
        if (TapActionBlock && m_totalPageCount > 0)
            TapActionBlock(m_currentPageIndex);
    };
    KeyFocus::setActivate(this, open);
    Accessible::setRole(this, QAccessible::Link);
    Accessible::setPress(this, open);
    // Its arrows come before the keyboard's ways through a list or a pager that holds it.
    DesktopInput::setKeys(this, [this](QKeyEvent *key) { return hasFocus() && turnByKey(key); });
    // The timer is made stopped; the first page count starts it.
    if (animationDuration > 0)
        m_animationDuration = animationDuration;
}

CycleScrollView::~CycleScrollView()
{
    pauseTimer();
    // The page control has no parent here, so it is deleted now unless its owner has already
    // deleted it.
    delete m_pageControl.data();
}

QList<QWidget *> CycleScrollView::contentViews() const
{
    QList<QWidget *> views;
    for (const auto &v : m_contentViews)
        views << v.data();
    return views;
}

// For example, 2.5 s gives 2500 ms.
int CycleScrollView::intervalMs() const { return int(std::lround(m_animationDuration * 1000)); }

// True only while an id is held and the scheduler still has that task pending.
bool CycleScrollView::isTimerRunning() const { return m_timer && Scheduler::current().isPending(m_timer); }

void CycleScrollView::pauseTimer()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
}

void CycleScrollView::resumeTimerAfterInterval()
{
    // Without a positive duration and at least one page, no timer is made.
    if (m_animationDuration <= 0 || m_totalPageCount <= 0)
        return;
    pauseTimer();
    // The first step comes one interval from now, then one every interval.
    m_timer = Scheduler::current().schedule(intervalMs(), this, [this] {
        m_timer = Scheduler::current().scheduleRepeating(intervalMs(), this, [this] { advance(); });
        advance();
    });
}

void CycleScrollView::setTotalPagesCount(std::function<int()> count)
{
    // A missing count callback counts as zero pages.
    m_totalPageCount = count ? count() : 0;
    setFocusPolicy(m_totalPageCount > 0 ? Qt::TabFocus : Qt::NoFocus);
    if (m_totalPageCount <= 0)
        return;
    configContentViews();
    if (!hasFocus())
        resumeTimerAfterInterval(); // a reader on the banner reads the page in view: it waits for them
    m_pageControl->setNumberOfPages(m_totalPageCount);
}

int CycleScrollView::validIndex(int index) const
{
    // Wraps a single step past either end. With 5 pages, -1 gives 4 and 5 gives 0; every other
    // value passes through unchanged.
    if (index == -1)
        return m_totalPageCount - 1;
    if (index == m_totalPageCount)
        return 0;
    return index;
}

void CycleScrollView::configContentViews()
{
    // While this flag is set, onScrolled ignores the scroll that setContentOffset below triggers.
    m_laying = true;
    QList<QPointer<QWidget>> old = m_contentViews;
    m_contentViews.clear();
    // For example, page 0 of 5 fetches pages 4, 0 and 1. With a single page it fetches page 0
    // three times.
    const int indices[3] = {validIndex(m_currentPageIndex - 1), m_currentPageIndex,
                            validIndex(m_currentPageIndex + 1)};
    if (fetchContentViewAtIndex) {
        for (int index : indices)
            m_contentViews << QPointer<QWidget>(fetchContentViewAtIndex(index));
    }
    // Views from the last layout that the fetch block did not hand back again are hidden and
    // deleted later; views handed back again are kept.
    for (const auto &v : old)
        if (v && !m_contentViews.contains(v)) {
            v->hide();
            v->deleteLater();
        }
    const int w = m_scrollView->width();
    // A null result from the fetch block leaves its slot empty.
    for (int slot = 0; slot < m_contentViews.size(); ++slot) {
        QWidget *view = m_contentViews[slot];
        if (!view)
            continue;
        view->setParent(m_scrollView->contentWidget());
        // The object name marks the tap, so laying out the same view again adds no second
        // recognizer.
        if (!view->findChild<TapGestureRecognizer *>(QStringLiteral("cycleTap"), Qt::FindDirectChildrenOnly)) {
            auto *tap = new TapGestureRecognizer(view);
            tap->setObjectName(QStringLiteral("cycleTap"));
            connect(tap, &TapGestureRecognizer::tapped, this, [this] {
                if (TapActionBlock)
                    TapActionBlock(m_currentPageIndex);
            });
        }
        // The pages are the banner's: a reader meets the banner, named by the page in view.
        Accessible::setPartOf(view, this);
        view->move(slot * w, 0);
        view->show();
    }
    // Jumps back to the middle slot without animation, so the current page sits at x = w.
    m_scrollView->setContentOffset(QPoint(w, 0));
    m_laying = false;
    // Without a fetch block the list is empty and value() gives null, so the name holds only the
    // place.
    QWidget *shown = m_contentViews.value(m_contentViews.size() == 3 ? 1 : 0);
    const QString place = QStringLiteral("第 %1 张，共 %2 张").arg(m_currentPageIndex + 1).arg(m_totalPageCount);
    const QString page = shown ? shown->accessibleName() : QString();
    Accessible::setName(this, page.isEmpty() ? place : page + QStringLiteral("，") + place);
}

void CycleScrollView::onScrolled(QPoint offset)
{
    if (m_laying || m_totalPageCount <= 0)
        return;
    const int w = m_scrollView->width();
    // For example, with width 320, an offset of 640 or more means the next slot and an offset
    // below 1 means the previous slot. Anything in between leaves the index as it is.
    if (offset.x() >= 2 * w) {
        m_currentPageIndex = validIndex(m_currentPageIndex + 1);
        configContentViews();
    } else if (offset.x() < 1) {
        m_currentPageIndex = validIndex(m_currentPageIndex - 1);
        configContentViews();
    }
    // The page control and scrollIndex hear of every scroll, even when the index did not change.
    m_pageControl->setCurrentPage(m_currentPageIndex);
    if (scrollIndex)
        scrollIndex(m_currentPageIndex);
}

void CycleScrollView::advance() { turn(1); }

void CycleScrollView::turn(int pages)
{
    const QPoint at = m_scrollView->contentOffset();
    // Animated; reaching an end slot then goes through onScrolled, just as a drag does.
    m_scrollView->setContentOffset(QPoint(at.x() + pages * m_scrollView->width(), 0), true);
}

bool CycleScrollView::turnByKey(QKeyEvent *event)
{
    // With fewer than two pages, any modifier other than keypad, or any other key, the event is
    // left for others.
    if (m_totalPageCount <= 1 || (event->modifiers() & ~Qt::KeypadModifier)
        || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right))
        return false;
    turn(event->key() == Qt::Key_Right ? 1 : -1);
    if (!hasFocus())
        resumeTimerAfterInterval(); // a full interval on the page the reader turned to
    return true;
}

void CycleScrollView::keyPressEvent(QKeyEvent *event)
{
    if (!turnByKey(event))
        QWidget::keyPressEvent(event);
}

// A reader on the banner reads the page they turned to: it waits for them.
void CycleScrollView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    pauseTimer();
}

void CycleScrollView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Restarts a full interval after focus leaves; the guard in resumeTimerAfterInterval still
    // needs a duration and pages.
    resumeTimerAfterInterval();
}

void CycleScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollView->setGeometry(rect());
    m_scrollView->setContentSize(QSize(3 * width(), height()));
    m_pageControl->setGeometry(0, height() - 50, width(), 40);
    // Lays the pages out again so they move to the new slot width.
    if (m_totalPageCount > 0)
        configContentViews();
}
