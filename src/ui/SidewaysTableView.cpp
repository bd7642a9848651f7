/*
 * Sets the inner table up once and keeps it filling the view. Each resize gives the table the new
 * size and reloads it. The constructor does not load the table; that is left to the subclass.
 */
#include "ui/SidewaysTableView.h"

SidewaysTableView::SidewaysTableView(const QRect &frame, const QColor &background, bool paging, QWidget *parent)
    : QWidget(parent)
    , m_tableView(new TableView(TableView::Style::Plain, this))
{
    setGeometry(frame);
    m_tableView->setOrientation(Qt::Horizontal);
    m_tableView->setScrollsToTop(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    // Paging is chosen by the subclass: a whole table width at a time when on.
    m_tableView->setPagingEnabled(paging);
    m_tableView->setBounces(true);
    m_tableView->setBackgroundColor(background);
    // The table covers the whole view from the start.
    m_tableView->setGeometry(rect());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void SidewaysTableView::resizeEvent(QResizeEvent *)
{
    m_tableView->setGeometry(rect());
    // Reloading asks the subclass again for row sizes that depend on the view's size.
    m_tableView->reloadData();
}
