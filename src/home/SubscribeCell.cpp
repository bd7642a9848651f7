/*
 * Builds the left-column row of the subscription centre: a plain-text title at 16 pixels, a red
 * marker 2 wide at x 77, and a grey line one pixel high along the bottom. setChosen() is the one
 * switch for the row's colours and the marker. The constructor calls it, so a new cell starts
 * unchosen with the marker hidden.
 */
#include "home/SubscribeCell.h"

#include "platform/widgets/FilledView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TableView.h"

#include <QFont>

SubscribeCell::SubscribeCell(QWidget *parent) : TableViewCell(QStringLiteral("SubscribeCell"), Style::Default, parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_category = new Label(contentView());
    m_category->setTextFormat(Qt::PlainText);
    m_category->setGeometry(22, 0, 58, Height);
    m_category->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = m_category->font();
    f.setPixelSize(16);
    m_category->setFont(f);
    m_viewShow = new QWidget(contentView());
    m_viewShow->setGeometry(77, 0, 2, Height);
    fillBackground(m_viewShow, QColor(231, 0, 18));
    m_viewShow->hide();
    // 76 × 0.5 points, drawn as one pixel row at the bottom of the row.
    m_lineView = new QWidget(contentView());
    m_lineView->setGeometry(1, Height - 1, 76, 1);
    fillBackground(m_lineView, QColor(221, 221, 221));
    setChosen(false);
}

SubscribeCell *SubscribeCell::cellWithTableView(TableView *table)
{
    auto *cell = new SubscribeCell;
    // Without a table the cell is 80 wide, the same as the subscription centre's LeftWidth; the
    // height is always the fixed row height.
    cell->resize(table ? table->width() : 80, Height);
    return cell;
}

void SubscribeCell::setChosen(bool chosen)
{
    setBackgroundColor(chosen ? QColor(Qt::white) : QColor(246, 246, 246));
    m_category->setTextColor(chosen ? QColor(231, 0, 18) : QColor(Qt::black));
    m_viewShow->setVisible(chosen);
}
