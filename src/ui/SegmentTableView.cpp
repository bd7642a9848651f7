/*
 * Drives the column strip as the sideways table's data source and delegate. Cells are built fresh
 * on every load and styled from m_lastIndex. A tap goes first to the click delegate, then sets the
 * selection and reloads. selectIndex() sets the selection and reloads without the delegate, and
 * reloadTableWithArray() swaps the titles.
 */
#include "ui/SegmentTableView.h"

#include "platform/desktop/Accessible.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

namespace {
const QColor StripColor(248, 248, 248);
const QColor SelectedColor(231, 1, 18);
}

SegmentTableView::SegmentTableView(const QRect &frame, const QStringList &titles, QWidget *parent)
    : SidewaysTableView(frame, StripColor, false, parent)
    , m_cellDataSource(titles)
{
    // The column titles are tabs, the chosen one selected.
    Accessible::setRole(m_tableView, QAccessible::PageTabList);
    Accessible::setName(m_tableView, QStringLiteral("栏目"));
    m_tableView->reloadData();
}

// The table holds a single section of titles, one row each.
int SegmentTableView::numberOfRows(TableView *, int) { return int(m_cellDataSource.size()); }

// Because the table lies on its side, a row's height is its width along the strip.
int SegmentTableView::heightForRow(TableView *, const IndexPath &) { return ItemWidth; }

TableViewCell *SegmentTableView::cellForRow(TableView *, const IndexPath &index)
{
    // A fresh cell each time: the strip holds a handful of titles.
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(StripColor);
    // Each cell is one slot wide and as tall as the strip.
    cell->resize(ItemWidth, height());
    auto *label = new FittedLabel(cell->contentView());
    // titleLabel() finds the label again by this name.
    label->setObjectName(QStringLiteral("title"));
    // Long titles shrink until they fit their slot.
    label->setAdjustsFontSizeToFitWidth(true);
    // Shrinking may go down to 5% of the font size.
    label->setMinimumScaleFactor(0.05);
    label->setGeometry(0, LabelTop, ItemWidth, LabelHeight);
    label->setAlignment(Qt::AlignCenter);
    // value() returns an empty title for a row past the end.
    const QString title = m_cellDataSource.value(index.row);
    label->setText(title);
    // The selection shows only through m_lastIndex, because the cell's own selection style is
    // turned off.
    const bool selected = index.row == m_lastIndex;
    Accessible::setSelected(cell, selected);
    label->setTextColor(selected ? SelectedColor : QColor(Qt::black));
    label->setFont(selected ? Fonts::system(20) : Fonts::named(TitleFontName, 16));
    label->show();
    return cell;
}

Label *SegmentTableView::titleLabel(int index) const
{
    TableViewCell *cell = m_tableView->cellForRow({0, index});
    return cell ? cell->contentView()->findChild<Label *>(QStringLiteral("title")) : nullptr;
}

void SegmentTableView::didSelectRow(TableView *, const IndexPath &index)
{
    // The delegate may delete the strip while handling the tap; the guard stops the strip from
    // touching itself after that.
    QPointer<SegmentTableView> self(this);
    if (IndexDelegate *d = m_clickDelegate.get())
        d->barSelectedIndexChanged(index.row);
    if (!self)
        return;
    // The strip restyles only after the delegate has been told.
    m_lastIndex = index.row;
    m_tableView->reloadData();
    // A title tapped where the strip's end cuts it comes whole into sight.
    m_tableView->scrollToRow(index, TableView::ScrollPosition::None, true);
}

void SegmentTableView::selectIndex(int index)
{
    // It scrolls without animation; the move is not reported to anyone.
    m_tableView->scrollToRow({0, index}, TableView::ScrollPosition::None, false);
    m_lastIndex = index;
    m_tableView->reloadData();
}

void SegmentTableView::reloadTableWithArray(const QStringList &titles)
{
    // Without this return, an empty list would leave a strip with no titles.
    if (titles.isEmpty())
        return;
    m_cellDataSource = titles;
    m_tableView->reloadData();
}

void SegmentTableView::reloadData() { m_tableView->reloadData(); }
