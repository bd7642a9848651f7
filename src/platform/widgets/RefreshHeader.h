#pragma once

#include "platform/widgets/RefreshControl.h"

// Pull-to-refresh for a scroll view or table: pulled down past its height and let go, or started
// by beginRefreshing(), it stays in view with a spinner and emits refreshRequested() until the
// owner calls endRefreshing().
class RefreshHeader : public RefreshControl
{
    Q_OBJECT
public:
    enum class State { Idle, Pulling, Refreshing };
    static constexpr int Height = 54;

    explicit RefreshHeader(ScrollView *scrollView);

    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();

signals:
    void refreshRequested();

private:
    void setState(State state);
    void follow();

    State m_state = State::Idle;
    int m_baseTopInset = 0;
};
