/*
 * Builds a table on first request, placed under the navigation bar, with this controller as its
 * data source and delegate. createViews puts the table into the view tree, and destroyViews
 * deletes it and clears the row list. Between viewWillAppear and viewWillDisappear, a "TopClick"
 * observer scrolls the table back to its first row.
 */
#include "ui/BaseTableViewController.h"

#include "platform/widgets/TableViewCell.h"
#include "ui/JovFoundationCommon.h"

TableView *BaseTableViewController::tableView()
{
    view(); // building the view builds the table (createViews asks for it)
    if (!_tableView) {
        const QRect bounds = view()->rect();
        const int bar = JovFoundationCommon::isIOS7() ? 64 : 44;
        // For example, with bar 44 and bounds 320×480 at x 0, a shown bar gives y 40 and height
        // 440, and a hidden bar gives y 0 and height 436.
        QRect frame = navigationHidden() ? QRect(bounds.x(), 0, bounds.width(), bounds.height() - bar)
                                         : QRect(bounds.x(), bar - 4, bounds.width(), bounds.height() - bar + 4);
        // Style 1 means grouped; every other value means plain.
        _tableView = new TableView(_tableViewStyle == 1 ? TableView::Style::Grouped : TableView::Style::Plain);
        _tableView->setGeometry(frame);
        _tableView->setDataSource(this);
        _tableView->setDelegate(this);
    }
    return _tableView;
}

void BaseTableViewController::setTableView(TableView *table)
{
    if (_tableView == table)
        return;
    // The replacement is stored as given: it is not wired as data source or delegate here, and it
    // gets no frame.
    delete _tableView.data();
    _tableView = table;
}

void BaseTableViewController::configuraTableViewNormalSeparatorInset()
{
    if (validateSeparatorInset())
        tableView()->setSeparatorInset(0);
}

void BaseTableViewController::createViews()
{
    JovNavigationController::createViews();
    TableView *table = tableView();
    table->setParent(view());
    if (!navigationHidden() && navigationView())
        table->stackUnder(navigationView());
    table->show();
}

void BaseTableViewController::destroyViews()
{
    JovNavigationController::destroyViews();
    _dataSource.clear();
    if (_tableView) {
        // The table is detached before it is deleted. The QPointer then reads null, so the next
        // tableView() builds a fresh table.
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
        delete _tableView.data();
    }
}

void BaseTableViewController::viewWillAppear(bool animated)
{
    JovNavigationController::viewWillAppear(animated);
    if (!_topClick)
        _topClick = NotificationCenter::instance().addObserver(
            QStringLiteral("TopClick"), this, [this](const Notification &n) { topClickNotification(n); });
}

void BaseTableViewController::viewWillDisappear(bool animated)
{
    JovNavigationController::viewWillDisappear(animated);
    if (_topClick)
        NotificationCenter::instance().removeObserver(_topClick);
    // The token is reset even when none was held, so the next appearance registers again.
    _topClick = 0;
}

void BaseTableViewController::topClickNotification(const Notification &)
{
    TableView *table = tableView();
    // An empty table is not scrolled, because row {0, 0} would not exist.
    if (table->numberOfSections() > 0 && table->numberOfRows(0) > 0)
        table->scrollToRow({0, 0}, TableView::ScrollPosition::Top, true);
}

// The section is ignored: every section reports the whole list's size.
int BaseTableViewController::numberOfRows(TableView *, int) { return int(_dataSource.size()); }

TableViewCell *BaseTableViewController::cellForRow(TableView *table, const IndexPath &)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    // Cells come back blank, and derived screens fill them in.
    return cell ? cell : new TableViewCell(QStringLiteral("Cell"));
}
