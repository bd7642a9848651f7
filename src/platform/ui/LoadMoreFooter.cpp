#include "platform/ui/LoadMoreFooter.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QMouseEvent>

LoadMoreFooter::LoadMoreFooter(ScrollView *scrollView)
    : QWidget(scrollView)
    , m_scroll(scrollView)
    , m_label(new Label(this))
    , m_spinner(new ActivityIndicator(ActivityIndicator::Style::Gray, this))
{
    m_label->setFont(Fonts::system(13));
    m_label->setTextColor(QColor(90, 90, 90));
    m_label->setAlignment(Qt::AlignCenter);
    QMargins in = scrollView->contentInset();
    in.setBottom(in.bottom() + Height);
    scrollView->setContentInset(in);
    setState(State::Idle);
    connect(scrollView, &ScrollView::scrolled, this, [this] {
        follow();
        check();
    });
    connect(scrollView, &ScrollView::contentSizeChanged, this, &LoadMoreFooter::follow);
    follow();
}

QString LoadMoreFooter::text() const { return m_label->text(); }

void LoadMoreFooter::follow()
{
    const int w = m_scroll->width();
    const QSize cs = m_scroll->contentSize();
    resize(w, Height);
    move(0, cs.height() - m_scroll->contentOffset().y());
    m_label->setGeometry(0, 0, w, Height);
    m_spinner->move(w / 2 - 90, (Height - m_spinner->height()) / 2);
    setVisible(cs.height() > 0);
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

void LoadMoreFooter::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Idle:
        m_label->setText(QStringLiteral("点击或上拉加载更多"));
        m_spinner->stopAnimating();
        break;
    case State::Refreshing:
        m_label->setText(QStringLiteral("正在加载更多的数据..."));
        m_spinner->startAnimating();
        break;
    case State::NoMoreData:
        m_label->setText(QStringLiteral("已经全部加载完毕"));
        m_spinner->stopAnimating();
        break;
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
