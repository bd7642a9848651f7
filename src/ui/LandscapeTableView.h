#pragma once

#include "ui/IndexDelegate.h"
#include "ui/SidewaysTableView.h"
#include "ui/WeakDelegate.h"

#include <QList>
#include <QPointer>

class ViewController;

// The page pager: one page screen per shown column, side by side, one pager width each, moved a
// whole page at a time. It tells its swipe delegate of every movement and of the page a swipe
// comes to rest on; selectIndex() jumps without reporting a resting page.
//
// A page's view goes into the row while the row is in view. Of the list pages (ListPage), the
// first one's list answers the status-bar tap until the owner hands that role on; other pages
// keep their own setting. Pages handed in without a parent belong to the pager from then on.
class LandscapeTableView : public SidewaysTableView
{
    Q_OBJECT
public:
    LandscapeTableView(const QRect &frame, const QList<ViewController *> &pages, QWidget *parent = nullptr);
    ~LandscapeTableView() override;

    IndexDelegate *swipeDelegate() const { return m_swipeDelegate.get(); }
    void setSwipeDelegate(IndexDelegate *delegate) { m_swipeDelegate.set(delegate); }
    QList<ViewController *> cellDataSource() const;

    void selectIndex(int index);
    // An empty list leaves the pager as it was. Pages the pager owned that are not in the new
    // list are released.
    void reloadTableWithArray(const QList<ViewController *> &pages);

private:
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void adopt(const QList<ViewController *> &pages);
    void onScrolled(QPoint offset);
    void onScrollEnded();

    // Where page views wait while their row is out of view.
    QWidget *m_shelf;
    QList<QPointer<ViewController>> m_cellDataSource;
    WeakDelegate<IndexDelegate> m_swipeDelegate;
};
