#include "platform/widgets/LoadMoreFooter.h"

#include "platform/core/AccessibleHint.h"
#include "platform/core/KeyboardMode.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"

#include <QMouseEvent>

LoadMoreFooter::LoadMoreFooter(ScrollView *scrollView)
    : RefreshControl(scrollView, Height)
{
    QMargins in = scrollView->contentInset();
    in.setBottom(in.bottom() + Height);
    scrollView->setContentInset(in);
    AccessibleHint::assignRole(this, QAccessible::Button);
    setState(State::Idle);
    // Enter on it, and a reader's press, do what a tap does.
    KeyboardMode::setActivate(this, [this] { beginRefreshing(); });
    AccessibleHint::setPress(this, [this] { beginRefreshing(); });
    connect(scrollView, &ScrollView::scrolled, this, [this] {
        follow();
        check();
    });
    connect(scrollView, &ScrollView::contentSizeChanged, this, &LoadMoreFooter::follow);
    if (auto *table = qobject_cast<TableView *>(scrollView)) {
        connect(table, &TableView::reloaded, this, &LoadMoreFooter::follow);
        // A screen that ends the footer before it shows the rows that came.
        connect(table, &TableView::reloaded, this, [this] {
            if (m_state == State::Refreshing)
                m_shownWhileLoading = true;
            else if (m_awaitReload)
                focusNewRows(true);
        });
    }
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

int LoadMoreFooter::rowCount() const
{
    const auto *table = qobject_cast<const TableView *>(m_scroll);
    int rows = 0;
    for (int section = 0; table && section < table->numberOfSections(); ++section)
        rows += table->numberOfRows(section);
    return rows;
}

void LoadMoreFooter::setState(State state)
{
    m_state = state;
    // A stop of the keyboard while a tap on it would load more.
    setFocusPolicy(state == State::Idle ? Qt::TabFocus : Qt::NoFocus);
    QString words;
    switch (state) {
    case State::Idle: words = QStringLiteral("点击或上拉加载更多"); break;
    case State::Refreshing: words = QStringLiteral("正在加载更多的数据..."); break;
    case State::NoMoreData: words = QStringLiteral("已经全部加载完毕"); break;
    }
    showStatus(words, state == State::Refreshing);
    AccessibleHint::setName(this, words);
}

void LoadMoreFooter::beginRefreshing()
{
    if (m_state != State::Idle)
        return;
    QWidget *window = m_scroll->window();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    m_focusToNewRows = focus && (focus == this || m_scroll->isAncestorOf(focus));
    m_awaitReload = m_shownWhileLoading = false;
    m_rowsBefore = rowCount();
    setState(State::Refreshing);
    emit loadMoreRequested();
}

void LoadMoreFooter::endRefreshing()
{
    if (m_state == State::Refreshing) {
        setState(State::Idle);
        focusNewRows(false);
    }
}

void LoadMoreFooter::setNoMoreData(bool none)
{
    const bool wasRefreshing = m_state == State::Refreshing;
    setState(none ? State::NoMoreData : State::Idle);
    if (wasRefreshing)
        focusNewRows(false);
}

void LoadMoreFooter::focusNewRows(bool last)
{
    auto *table = qobject_cast<TableView *>(m_scroll);
    if (!m_focusToNewRows || !table)
        return;
    if (rowCount() <= m_rowsBefore) {
        // Nothing came; or, from a screen that had not shown them yet, its next reload may.
        const bool await = !last && !m_shownWhileLoading;
        m_awaitReload = m_focusToNewRows = await;
        return;
    }
    m_focusToNewRows = m_awaitReload = false;
    // Unless the reader has gone elsewhere meanwhile.
    QWidget *top = window();
    QWidget *focus = top ? top->focusWidget() : nullptr;
    if (focus && focus != top && focus != this && !m_scroll->isAncestorOf(focus))
        return;
    IndexPath at{0, m_rowsBefore};
    while (at.section < table->numberOfSections() && at.row >= table->numberOfRows(at.section))
        at.row -= table->numberOfRows(at.section), ++at.section;
    if (at.section >= table->numberOfSections())
        return;
    table->scrollToRow(at, TableView::ScrollPosition::None, false);
    // By the keyboard or not, the cell takes the focus; the keyboard's ring follows the focus.
    if (TableViewCell *cell = table->cellForRow(at)) {
        if (KeyboardMode::on())
            ScrollView::bringIntoSight(cell);
        cell->setFocus(Qt::OtherFocusReason);
    }
}

void LoadMoreFooter::mousePressEvent(QMouseEvent *event) { event->accept(); }

void LoadMoreFooter::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()))
        beginRefreshing();
}
