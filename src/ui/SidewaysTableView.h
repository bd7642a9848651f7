#pragma once

#include "platform/widgets/TableView.h"

#include <QWidget>

// A table laid on its side over the whole view, so its rows run from left to right: no
// separators, bouncing, and out of the status-bar tap. The view is the table's data source and
// delegate; a subclass answers for the rows and loads the table once it is whole.
class SidewaysTableView : public QWidget, protected TableViewDataSource, protected TableViewDelegate
{
    Q_OBJECT
public:
    TableView *tableView() const { return m_tableView; }

protected:
    SidewaysTableView(const QRect &frame, const QColor &background, bool paging, QWidget *parent);
    // Rows are sized from the view: a new size lays them out again.
    void resizeEvent(QResizeEvent *event) override;

    TableView *m_tableView;
};
