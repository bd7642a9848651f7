#include "platform/ui/LoadMoreFooter.h"

#include "platform/ui/KeyFocus.h"
#include "platform/ui/TableView.h"

#include <QMouseEvent>

LoadMoreFooter::LoadMoreFooter(ScrollView *scrollView)
    : RefreshControl(scrollView, Height)
{
    QMargins in = scrollView->contentInset();
    in.setBottom(in.bottom() + Height);
    scrollView->setContentInset(in);
    setState(State::Idle);
    // Enter on it does what a tap does.
    KeyFocus::setActivate(this, [this] { beginRefreshing(); });
    connect(scrollView, &ScrollView::scrolled, this, [this] {
        follow();
        check();
    });
    connect(scrollView, &ScrollView::contentSizeChanged, this, &LoadMoreFooter::follow);
    if (auto *table = qobject_cast<TableView *>(scrollView))
        connect(table, &TableView::reloaded, this, &LoadMoreFooter::follow);
    follow();
}

// A list without rows has nothing to load more of (the pull-down is what fills it): its footer
// would only invite a tap that does nothing.
bool LoadMoreFooter::hasRows() const
{
    const auto *table = qobject_cast<const TableView *>(m_scroll);
    if (!table)
        return m_scroll->contentSize().height() > 0;
    for (int section = 0; section < table->numberOfSections(); ++section)
        if (table->numberOfRows(section) > 0)
            return true;
    return false;
}

void LoadMoreFooter::follow()
{
    const QSize cs = m_scroll->contentSize();
    place(cs.height() - m_scroll->contentOffset().y());
    setVisible(cs.height() > 0 && (m_shownWithoutRows || hasRows()));
}

// Only the reader's own scrolling asks for more, so an answer without new rows does not loop.
void LoadMoreFooter::check()
{
    if (m_state != State::Idle || !isVisible())
        return;
    if (!m_scroll->isDragging() && !m_scroll->isSettling())
        return;
    const int footerBottom = m_scroll->contentSize().height() + Height;
    if (m_scroll->contentOffset().y() + m_scroll->height() >= footerBottom)
        beginRefreshing();
}

void LoadMoreFooter::setShownWithoutRows(bool shown)
{
    m_shownWithoutRows = shown;
    follow();
}

void LoadMoreFooter::setState(State state)
{
    m_state = state;
    // A stop of the keyboard while a tap on it would load more.
    setFocusPolicy(state == State::Idle ? Qt::TabFocus : Qt::NoFocus);
    switch (state) {
    case State::Idle: showStatus(QStringLiteral("点击或上拉加载更多"), false); break;
    case State::Refreshing: showStatus(QStringLiteral("正在加载更多的数据..."), true); break;
    case State::NoMoreData: showStatus(QStringLiteral("已经全部加载完毕"), false); break;
    }
}

void LoadMoreFooter::beginRefreshing()
{
    if (m_state != State::Idle)
        return;
    setState(State::Refreshing);
    emit loadMoreRequested();
}

void LoadMoreFooter::endRefreshing()
{
    if (m_state == State::Refreshing)
        setState(State::Idle);
}

void LoadMoreFooter::setNoMoreData(bool none)
{
    setState(none ? State::NoMoreData : State::Idle);
}

void LoadMoreFooter::mousePressEvent(QMouseEvent *event) { event->accept(); }

void LoadMoreFooter::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()))
        beginRefreshing();
}
