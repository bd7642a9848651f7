/*
 * Keeps the header just above the content's top as the view scrolls and switches between Idle and
 * Pulling while the reader drags. A release past its height grows the top inset, so the header
 * stays in view while refreshing; endRefreshing() gives that room back.
 */
#include "platform/widgets/RefreshHeader.h"

#include "platform/widgets/ScrollView.h"

RefreshHeader::RefreshHeader(ScrollView *scrollView)
    : RefreshControl(scrollView, Height)
{
    m_baseTopInset = scrollView->contentInset().top();
    setState(State::Idle);
    connect(scrollView, &ScrollView::scrolled, this, [this] {
        follow();
        if (m_state == State::Refreshing || !m_scroll->isDragging())
            return;
        // With a top inset of 64 and an offset of -120, pulled is 56, past the 54 needed, so the
        // header shows Pulling.
        const int pulled = -m_scroll->contentOffset().y() - m_baseTopInset;
        setState(pulled >= Height ? State::Pulling : State::Idle);
    });
    // Begins before the finger lifts, so the release settles within the enlarged inset.
    connect(scrollView, &ScrollView::dragWillEnd, this, [this] {
        if (m_state == State::Pulling)
            beginRefreshing();
    });
    connect(scrollView, &ScrollView::contentSizeChanged, this, &RefreshHeader::follow);
    follow();
    show();
}

void RefreshHeader::follow()
{
    // At offset 0 the header sits at -54, out of sight; lower() keeps it beneath the content
    // widget.
    place(-m_scroll->contentOffset().y() - Height);
    lower();
}

void RefreshHeader::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Idle: showStatus(QStringLiteral("下拉可以刷新"), false); break;
    case State::Pulling: showStatus(QStringLiteral("松开立即刷新"), false); break;
    case State::Refreshing: showStatus(QStringLiteral("正在刷新数据中..."), true); break;
    }
}

void RefreshHeader::beginRefreshing()
{
    if (m_state == State::Refreshing)
        return;
    setState(State::Refreshing);
    QMargins in = m_scroll->contentInset();
    // Read again here, so that endRefreshing() restores the inset as it stood now rather than at
    // construction.
    m_baseTopInset = in.top();
    in.setTop(m_baseTopInset + Height);
    m_scroll->setContentInset(in);
    // During a drag, the release's own settling brings the header into view.
    if (!m_scroll->isDragging())
        m_scroll->setContentOffset(QPoint(m_scroll->contentOffset().x(), -in.top()), true);
    emit refreshRequested();
}

void RefreshHeader::endRefreshing()
{
    if (m_state != State::Refreshing)
        return;
    setState(State::Idle);
    QMargins in = m_scroll->contentInset();
    in.setTop(m_baseTopInset);
    // Without the header's room the list heads back within its rows, wherever it is bound.
    m_scroll->setContentInset(in);
}
