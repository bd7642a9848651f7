/*
 * A sideways table whose rows are whole pages: each row hosts one ViewController's view and is one
 * view-width long. adopt takes ownership of pages that have no parent, and disposes of owned pages
 * that leave the list. cellForRow lends a page's view to a PageCell, which returns the view to the
 * hidden shelf when the cell is destroyed. Scroll movement and finished swipes are forwarded to
 * the swipe delegate as an offset and a page index.
 */
#include "ui/LandscapeTableView.h"

#include "platform/controllers/ViewController.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/TableViewCell.h"
#include "ui/ListPage.h"

#include <cmath>

namespace {

// A row holding a page's view. The view belongs to its page, not to the row: a row that goes
// puts the view back on the shelf.
class PageCell : public TableViewCell
{
public:
    PageCell(QWidget *page, QWidget *shelf)
        : m_page(page)
        , m_shelf(shelf)
    {
        setSelectionStyle(SelectionStyle::None);
        setBackgroundColor(Qt::transparent);
    }
    ~PageCell() override
    {
        // Skipped when another row has already taken the view, so it is not pulled from a live
        // row.
        if (m_page && m_page->parentWidget() == contentView()) {
            m_page->hide();
            m_page->setParent(m_shelf);
        }
    }

protected:
    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        if (m_page && m_page->parentWidget() == contentView())
            m_page->setGeometry(contentView()->rect());
    }

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_shelf;
};
}

LandscapeTableView::LandscapeTableView(const QRect &frame, const QList<ViewController *> &pages, QWidget *parent)
    : SidewaysTableView(frame, Qt::white, true, parent)
    , m_shelf(new QWidget(this))
{
    // The pages side by side are panels (each column's own screen), not items of a list.
    Accessible::setRole(m_tableView, QAccessible::Pane);
    // Hidden so views parked on the shelf stay off screen while parented under this widget.
    m_shelf->hide();
    connect(m_tableView, &ScrollView::scrolled, this, &LandscapeTableView::onScrolled);
    connect(m_tableView, &ScrollView::scrollEnded, this, &LandscapeTableView::onScrollEnded);
    adopt(pages);
    m_tableView->reloadData();
}

LandscapeTableView::~LandscapeTableView()
{
    m_tableView->setDataSource(nullptr);
    // Only pages this widget owns are disposed and deleted; pages with other parents are left
    // alone.
    for (const auto &page : std::as_const(m_cellDataSource))
        if (page && page->parent() == this) {
            page->dispose();
            delete page.data();
        }
}

QList<ViewController *> LandscapeTableView::cellDataSource() const
{
    QList<ViewController *> pages;
    for (const auto &page : m_cellDataSource)
        pages << page.data();
    return pages;
}

void LandscapeTableView::adopt(const QList<ViewController *> &pages)
{
    for (const auto &old : std::as_const(m_cellDataSource))
        if (old && old->parent() == this && !pages.contains(old.data())) {
            if (old->isViewLoaded())
                old->view()->hide();
            old->deleteLater();
        }
    m_cellDataSource.clear();
    for (ViewController *page : pages) {
        // A page with another parent stays that parent's page.
        if (page && !page->parent())
            page->setParent(this);
        m_cellDataSource << page;
    }
}

int LandscapeTableView::numberOfRows(TableView *, int) { return int(m_cellDataSource.size()); }

// Each row is as long as the widget is wide, so one swipe moves one page.
int LandscapeTableView::heightForRow(TableView *, const IndexPath &) { return width(); }

TableViewCell *LandscapeTableView::cellForRow(TableView *, const IndexPath &index)
{
    // value() gives null for an index out of range, which yields an empty row.
    ViewController *page = m_cellDataSource.value(index.row);
    QWidget *view = page ? page->view() : nullptr;
    auto *cell = new PageCell(view, m_shelf);
    cell->resize(size());
    if (!page)
        return cell;
    if (auto *list = dynamic_cast<ListPage *>(page))
        if (TableView *table = list->table_view())
            table->setScrollsToTop(index.row == 0);
    // Moves the view out of the shelf or out of an earlier row into this one.
    view->setParent(cell->contentView());
    view->setGeometry(cell->contentView()->rect());
    view->show();
    return cell;
}

void LandscapeTableView::onScrolled(QPoint offset)
{
    if (IndexDelegate *d = m_swipeDelegate.get())
        d->scrollOffsetChanged(QPoint(offset.y(), offset.x()));
}

void LandscapeTableView::onScrollEnded()
{
    if (IndexDelegate *d = m_swipeDelegate.get())
        d->contentSelectedIndexChanged(int(std::floor(qreal(m_tableView->contentOffset().x()) / qMax(1, width()))));
}

void LandscapeTableView::selectIndex(int index)
{
    // Jumps to the page without animation.
    m_tableView->scrollToRow({0, index}, TableView::ScrollPosition::None, false);
}

void LandscapeTableView::reloadTableWithArray(const QList<ViewController *> &pages)
{
    // An empty list is ignored, so the current pages stay.
    if (pages.isEmpty())
        return;
    adopt(pages);
    m_tableView->reloadData();
}
