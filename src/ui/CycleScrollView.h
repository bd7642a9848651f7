#pragma once

#include "platform/core/Scheduler.h"
#include "ui/PageControl.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class PageControl;
class ScrollView;

// An endlessly looping pager: three slots (previous, current, next) in a paging scroll view held
// at the middle slot, optionally advancing by itself at a fixed interval. The views that the
// fetch block hands over belong to the cycle view. To the keyboard and a screen reader it is one
// link, to the page in view, named by that page's name and place ("…，第 2 张，共 5 张"); ← and →
// turn it while it has the focus, and it stands still while it has it.
class CycleScrollView : public QWidget
{
    Q_OBJECT
public:
    // A duration <= 0 makes no timer.
    explicit CycleScrollView(const QRect &frame, double animationDuration, QWidget *parent = nullptr);
    ~CycleScrollView() override;

    ScrollView *scrollView() const { return m_scrollView; }
    // Not shown by the view itself: the owner places it.
    PageControl *pageControl() const { return m_pageControl.data(); }
    int currentPageIndex() const { return m_currentPageIndex; }
    int totalPageCount() const { return m_totalPageCount; }
    QList<QWidget *> contentViews() const;
    double animationDuration() const { return m_animationDuration; }
    bool isTimerRunning() const;

    std::function<QWidget *(int index)> fetchContentViewAtIndex;
    std::function<void(int index)> TapActionBlock;
    std::function<void(int index)> scrollIndex;
    // Asks for the page count and lays the pages out.
    void setTotalPagesCount(std::function<int()> count);

    void pauseTimer();
    void resumeTimerAfterInterval();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // ← and → turn the pages while it has the keyboard's focus.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void configContentViews();
    bool turnByKey(QKeyEvent *event);
    void onScrolled(QPoint offset);
    void advance();
    void turn(int pages);
    int validIndex(int index) const;
    int intervalMs() const;

    ScrollView *m_scrollView;
    QPointer<PageControl> m_pageControl;
    int m_currentPageIndex = 0;
    int m_totalPageCount = 0;
    QList<QPointer<QWidget>> m_contentViews;
    double m_animationDuration = 0;
    Scheduler::TaskId m_timer = 0;
    bool m_laying = false;
};
