#pragma once

#include "platform/widgets/TableViewCell.h"

#include <QPointer>

class Label;
class TableView;

// One parent row of the subscription centre: the title, a red marker at the right edge of the
// chosen row and a hairline under the row.
class SubscribeCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int Height = 60;

    explicit SubscribeCell(QWidget *parent = nullptr);
    static SubscribeCell *cellWithTableView(TableView *table);

    Label *category() const { return m_category; }
    QWidget *viewShow() const { return m_viewShow; }
    QWidget *lineView() const { return m_lineView; }
    // The chosen row: red title on white with the marker; other rows black on grey.
    void setChosen(bool chosen);

private:
    Label *m_category = nullptr;
    QWidget *m_viewShow = nullptr;
    QWidget *m_lineView = nullptr;
};
