#pragma once

#include "platform/widgets/RefreshControl.h"

// The automatic load-more footer of a list: when the reader scrolls to the end it emits
// loadMoreRequested() and shows a spinner until endRefreshing(); a tap on it does the same.
// With no more data it says so and stays quiet; under a list without rows it does not show,
// unless the list's load-more is what first fills it. A screen reader meets a button named by what
// it says; when the focus was at the list's end (its last row, or the footer) as more was asked
// for, the first row that came takes it, so that the reader hears the new rows arrive.
class LoadMoreFooter : public RefreshControl
{
    Q_OBJECT
public:
    enum class State { Idle, Refreshing, NoMoreData };
    static constexpr int Height = 44;

    explicit LoadMoreFooter(ScrollView *scrollView);

    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    void setNoMoreData(bool none);
    // For a list whose pull-up brings its first rows: the footer shows also while it has none.
    void setShownWithoutRows(bool shown);

signals:
    void loadMoreRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setState(State state);
    bool hasRows() const;
    int rowCount() const;
    // The first new row takes the focus the reader left at the list's end, once the rows came.
    void focusNewRows(bool last);
    void follow();
    void check();

    State m_state = State::Idle;
    bool m_shownWithoutRows = false;
    bool m_focusToNewRows = false;
    bool m_awaitReload = false;
    bool m_shownWhileLoading = false;
    int m_rowsBefore = 0;
};
