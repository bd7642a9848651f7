#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/widgets/TableView.h"
#include "ui/JovNavigationController.h"

#include <QPointer>
#include <QVariantList>

// A list screen under its own bar: a table built on first use (4 points under the bar's bottom
// edge when the bar shows, from the top when it is hidden) and a list whose count is the row
// count. Derived screens fill dataSource() and make the cells. While shown it scrolls to the top
// on the "TopClick" notification.
class BaseTableViewController : public JovNavigationController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    using JovNavigationController::JovNavigationController;

    TableView *tableView();
    void setTableView(TableView *table);
    QVariantList &dataSource() { return _dataSource; }
    void setDataSource(const QVariantList &list) { _dataSource = list; }
    // The table style used when the table is built; set it before the first tableView().
    int tableViewStyle() const { return _tableViewStyle; }
    void setTableViewStyle(int style) { _tableViewStyle = style; }

    bool validateSeparatorInset() const { return true; }
    void configuraTableViewNormalSeparatorInset();
    void configuraSectionIndexBackgroundColorWithTableView(TableView *table) { Q_UNUSED(table); }

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;

protected:
    void createViews() override;
    void destroyViews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    virtual void topClickNotification(const Notification &notification);

private:
    QPointer<TableView> _tableView;
    QVariantList _dataSource;
    int _tableViewStyle = 0;
    NotificationCenter::Token _topClick = 0;
};
