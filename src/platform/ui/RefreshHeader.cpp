/*
 * Pull-to-refresh header that sits just above a ScrollView's content and follows its offset.
 * Dragging the content Height or more past its resting place moves the state from Idle to Pulling.
 * Ending the drag while Pulling starts a refresh: the top inset grows by Height so the header
 * stays in view, and refreshRequested is emitted. endRefreshing() restores the inset and scrolls
 * back when needed. m_baseTopInset holds the top inset without the header's share.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

RefreshHeader::RefreshHeader(ScrollView *scrollView)
    : QWidget(scrollView)
    , m_scroll(scrollView)
    , m_label(new Label(this))
    , m_spinner(new ActivityIndicator(ActivityIndicator::Style::Gray, this))
{
    m_baseTopInset = scrollView->contentInset().top();
    m_label->setFont(Fonts::system(13));
    m_label->setTextColor(QColor(90, 90, 90));
    m_label->setAlignment(Qt::AlignCenter);
    setState(State::Idle);
    // Runs on every scroll. The header is positioned first; the state changes only while the user
    // drags and no refresh is running.
    connect(scrollView, &ScrollView::scrolled, this, [this] {
        follow();
        if (m_state == State::Refreshing || !m_scroll->isDragging())
            return;
        // How far the content is pulled below its resting place. For example, an inset of 0 and an
        // offset y of -70 give 70.
        const int pulled = -m_scroll->contentOffset().y() - m_baseTopInset;
        setState(pulled >= Height ? State::Pulling : State::Idle);
    });
    connect(scrollView, &ScrollView::dragWillEnd, this, [this] {
        if (m_state == State::Pulling)
            beginRefreshing();
    });
    connect(scrollView, &ScrollView::contentSizeChanged, this, &RefreshHeader::follow);
    follow();
    show();
}

QString RefreshHeader::text() const { return m_label->text(); }

void RefreshHeader::follow()
{
    const int w = m_scroll->width();
    resize(w, Height);
    // Keeps the header just above the content's top edge: at offset y 0 it sits at -Height, out of
    // sight.
    move(0, -m_scroll->contentOffset().y() - Height);
    m_label->setGeometry(0, 0, w, Height);
    m_spinner->move(w / 2 - 80, (Height - m_spinner->height()) / 2);
    // Keeps the header behind the scroll view's other children.
    lower();
}

void RefreshHeader::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Idle:
        m_label->setText(QStringLiteral("下拉可以刷新"));
        m_spinner->stopAnimating();
        break;
    case State::Pulling:
        m_label->setText(QStringLiteral("松开立即刷新"));
        break;
    case State::Refreshing:
        m_label->setText(QStringLiteral("正在刷新数据中..."));
        m_spinner->startAnimating();
        break;
    }
}

void RefreshHeader::beginRefreshing()
{
    if (m_state == State::Refreshing)
        return;
    setState(State::Refreshing);
    QMargins in = m_scroll->contentInset();
    // The inset is read again here, so the value restored later is the one in force when the
    // refresh began.
    m_baseTopInset = in.top();
    in.setTop(m_baseTopInset + Height);
    m_scroll->setContentInset(in);
    // During a drag the offset is left to the user. Otherwise it animates to where the header
    // shows in full.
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
    m_scroll->setContentInset(in);
    const QPoint o = m_scroll->contentOffset();
    // Scrolls back only when the content is still pulled past its resting place. For example, an
    // inset of 0 and an offset y of -40 animate back to 0; offsets further down are left alone.
    if (o.y() < -m_baseTopInset)
        m_scroll->setContentOffset(QPoint(o.x(), -m_baseTopInset), true);
}
