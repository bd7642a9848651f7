/*
 * Table of sections and rows on a ScrollView, fed by a data source and a delegate.
 * computeGeometry() asks both for counts and heights and stores each section's offsets.
 * layoutContent() then tiles only what meets the visible rect. Cells come from the source, are
 * kept per IndexPath in m_visible, and go back to a per-identifier pool when they leave view.
 * Section header and footer views are made on demand. reloadData() pools every cell, deletes the
 * section views and recomputes. The selection is a single optional IndexPath that outlives tiling
 * and reloads while it stays in range.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace {
constexpr int TitledHeaderHeight = 22;
}

// A negative height means the default: rows take m_rowHeight, headers take a height based on their
// title, and footers take zero.
int TableViewDelegate::heightForRow(TableView *, const IndexPath &) { return -1; }
int TableViewDelegate::heightForHeader(TableView *, int) { return -1; }
int TableViewDelegate::heightForFooter(TableView *, int) { return -1; }
QString TableViewDelegate::titleForHeader(TableView *, int) { return {}; }
QWidget *TableViewDelegate::viewForHeader(TableView *, int) { return nullptr; }
QWidget *TableViewDelegate::viewForFooter(TableView *, int) { return nullptr; }
void TableViewDelegate::willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}
void TableViewDelegate::didSelectRow(TableView *, const IndexPath &) {}

TableView::TableView(Style style, QWidget *parent)
    : ScrollView(parent)
    , m_style(style)
    , m_tap(new TapGestureRecognizer(contentWidget()))
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == Style::Grouped ? QColor(239, 239, 244) : QColor(Qt::white));
    connect(m_tap, &TapGestureRecognizer::tapped, this, &TableView::onTap);
}

TableView::~TableView()
{
    // Cells and views are child widgets and go with the table.
    m_source = nullptr;
    m_delegate = nullptr;
}

void TableView::setDataSource(TableViewDataSource *source) { m_source = source; }

void TableView::setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

int TableView::numberOfRows(int section) const
{
    // Counts come from the last computed geometry, not from the source. A section out of range has
    // zero rows.
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[section].rowHeights.size());
}

void TableView::registerCell(const QString &identifier, std::function<TableViewCell *()> factory)
{
    m_factories[identifier] = std::move(factory);
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    // A pooled cell with this identifier is reused before the factory is called. An unknown
    // identifier with an empty pool gives null.
    if (TableViewCell *cell = m_pool.take(identifier))
        return cell;
    auto f = m_factories.find(identifier);
    return f != m_factories.end() ? f->second() : nullptr;
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Restyles the visible cells so the change shows at once. Other cells are styled when they are
    // tiled.
    for (auto &[ip, cell] : m_visible)
        styleCell(cell);
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    for (auto &[ip, cell] : m_visible)
        styleCell(cell);
}

void TableView::setSeparatorInset(int left)
{
    m_separatorInset = left;
    for (auto &[ip, cell] : m_visible)
        styleCell(cell);
}

void TableView::styleCell(TableViewCell *cell) const
{
    cell->setSeparator(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor);
    cell->setSeparatorInset(m_separatorInset);
}

void TableView::setTableHeaderView(QWidget *view)
{
    // Deletes the previous header unless the same view is set again. Deleting a null pointer does
    // nothing.
    if (m_headerView != view)
        delete m_headerView.data();
    m_headerView = view;
    if (view) {
        view->setParent(contentWidget());
        view->show();
    }
    // The header's height shifts every section, so the geometry is rebuilt.
    reloadData();
}

void TableView::setTableFooterView(QWidget *view)
{
    if (m_footerView != view)
        delete m_footerView.data();
    m_footerView = view;
    if (view) {
        view->setParent(contentWidget());
        view->show();
    }
    reloadData();
}

void TableView::computeGeometry()
{
    m_sections.clear();
    // Sections start below the table header view.
    int y = m_headerView ? m_headerView->height() : 0;
    // Without a source there are no sections, and a negative count becomes zero. This is also why
    // m_source can be used unchecked inside the loop.
    const int sections = m_source ? qMax(0, m_source->numberOfSections(this)) : 0;
    m_sections.resize(sections);
    for (int s = 0; s < sections; ++s) {
        Section &sec = m_sections[s];
        sec.top = y;
        sec.title = m_delegate ? m_delegate->titleForHeader(this, s) : QString();
        int hh = m_delegate ? m_delegate->heightForHeader(this, s) : -1;
        if (hh < 0)
            hh = sec.title.isEmpty() ? 0 : TitledHeaderHeight;
        sec.headerHeight = hh;
        sec.rowsTop = y + hh;
        const int rows = qMax(0, m_source->numberOfRows(this, s));
        sec.rowTops.resize(rows);
        sec.rowHeights.resize(rows);
        // Row tops are relative to rowsTop. For example, heights 44, 60 and 44 give tops 0, 44 and
        // 104, and ry ends at 148.
        int ry = 0;
        for (int r = 0; r < rows; ++r) {
            int h = m_delegate ? m_delegate->heightForRow(this, {s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            sec.rowTops[r] = ry;
            sec.rowHeights[r] = h;
            ry += h;
        }
        sec.footerTop = sec.rowsTop + ry;
        int fh = m_delegate ? m_delegate->heightForFooter(this, s) : -1;
        // The default -1 becomes 0, so there is no footer.
        sec.footerHeight = qMax(0, fh);
        sec.bottom = sec.footerTop + sec.footerHeight;
        y = sec.bottom;
    }
    if (m_headerView)
        m_headerView->setGeometry(0, 0, width(), m_headerView->height());
    if (m_footerView) {
        m_footerView->setGeometry(0, y, width(), m_footerView->height());
        y += m_footerView->height();
    }
    setContentSize(QSize(width(), y));
}

void TableView::reloadData()
{
    // Cells are unselected and pooled, not deleted, so dequeueReusableCell can hand them out
    // again.
    for (auto &[ip, cell] : m_visible) {
        cell->setSelected(false);
        m_pool.put(cell);
    }
    m_visible.clear();
    for (auto *views : {&m_headers, &m_footers}) {
        for (auto &[s, w] : *views)
            delete w.data();
        views->clear();
    }
    computeGeometry();
    // Drops a selection that no longer exists under the new counts.
    if (m_selected && (m_selected->section >= numberOfSections() || m_selected->row >= numberOfRows(m_selected->section)))
        m_selected.reset();
    const QPoint max = maximumContentOffset();
    // Pulls the offset back when the content has shrunk below it, but not during a drag.
    if (!isDragging() && contentOffset().y() > max.y())
        setContentOffset(QPoint(contentOffset().x(), max.y()));
    layoutContent();
}

QRect TableView::rectForRow(const IndexPath &index) const
{
    if (index.section < 0 || index.section >= int(m_sections.size()))
        return {};
    const Section &sec = m_sections[index.section];
    if (index.row < 0 || index.row >= int(sec.rowHeights.size()))
        return {};
    return QRect(0, sec.rowsTop + sec.rowTops[index.row], width(), sec.rowHeights[index.row]);
}

QRect TableView::rectForHeader(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    return QRect(0, m_sections[section].top, width(), m_sections[section].headerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAt(QPoint p) const
{
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        // Points in the header or footer area of a section match no row.
        if (p.y() < sec.rowsTop || p.y() >= sec.footerTop)
            continue;
        const int rel = p.y() - sec.rowsTop;
        // upper_bound finds the first row that starts after rel, and the row before it is the one
        // that contains rel. With tops 0, 44 and 104 and rel 50, it stops at index 2, so the row
        // is 1.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), rel);
        if (it == sec.rowTops.begin())
            return std::nullopt;
        return IndexPath{s, int(it - sec.rowTops.begin()) - 1};
    }
    return std::nullopt;
}

TableViewCell *TableView::cellForRow(const IndexPath &index) const
{
    auto it = m_visible.find(index);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    // A linear scan over the visible cells.
    for (const auto &[ip, c] : m_visible)
        if (c == cell)
            return ip;
    return std::nullopt;
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> list;
    for (const auto &[ip, c] : m_visible)
        list << c;
    return list;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> list;
    for (const auto &[ip, c] : m_visible)
        list << ip;
    return list;
}

void TableView::layoutContent()
{
    // m_tiling stops a nested call from tiling while a pass is under way.
    if (m_tiling || !m_source)
        return;
    m_tiling = true;
    // The content width follows the view's width, for example after a resize.
    if (contentSize().width() != width() && !m_sections.empty()) {
        setContentSize(QSize(width(), contentSize().height()));
        for (QWidget *w : {m_headerView.data(), m_footerView.data()})
            if (w)
                w->resize(width(), w->height());
    }
    const QRect visible = visibleContentRect();
    tileRows(visible);
    tileSectionViews(visible);
    // Runs after the cells dropped in this pass have been pooled.
    m_pool.trim();
    m_tiling = false;
}

void TableView::tileRows(const QRect &visible)
{
    std::vector<IndexPath> needed;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        if (sec.footerTop <= visible.top() || sec.rowsTop > visible.bottom())
            continue;
        // The row found this way is the first one that overlaps the top edge. With rowsTop 250, a
        // visible top of 300 and tops 0, 44 and 104, from is 50, so tiling starts at row 1.
        const int from = visible.top() - sec.rowsTop;
        auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), from);
        int r = first == sec.rowTops.begin() ? 0 : int(first - sec.rowTops.begin()) - 1;
        // needed is filled in section-then-row order, and the binary_search below relies on that
        // order. Rows of zero height get no cell.
        for (; r < int(sec.rowTops.size()) && sec.rowsTop + sec.rowTops[r] <= visible.bottom(); ++r)
            if (sec.rowHeights[r] > 0)
                needed.push_back({s, r});
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // Cells no longer needed are unselected and pooled. Cells that stay only take the current
        // width.
        if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
            it->second->setSelected(false);
            m_pool.put(it->second);
            it = m_visible.erase(it);
        } else {
            it->second->resize(width(), it->second->height());
            ++it;
        }
    }
    for (const IndexPath &ip : needed) {
        if (m_visible.count(ip))
            continue;
        // The source may return a pooled cell that is already a child of the content, so it is
        // reparented only when needed.
        TableViewCell *cell = m_source->cellForRow(this, ip);
        if (!cell)
            continue;
        if (cell->parentWidget() != contentWidget())
            cell->setParent(contentWidget());
        styleCell(cell);
        cell->setGeometry(rectForRow(ip));
        // Restores the selection mark, since pooled cells were unselected.
        cell->setSelected(m_selected == ip);
        m_visible[ip] = cell;
        if (m_delegate)
            m_delegate->willDisplayCell(this, cell, ip);
        cell->show();
    }
}

QWidget *TableView::makeHeader(int section)
{
    QWidget *w = m_delegate ? m_delegate->viewForHeader(this, section) : nullptr;
    // Falls back to a label only when the delegate gives no view and the section has a title. A
    // null result is still stored in m_headers, so the delegate is not asked again while the
    // section stays in view.
    if (!w && !m_sections[section].title.isEmpty()) {
        auto *label = new Label(m_sections[section].title);
        label->setFont(Fonts::boldSystem(m_style == Style::Plain ? 14 : 13));
        label->setContentsMargins(15, 0, 15, 0);
        label->setBackgroundColor(m_style == Style::Plain ? QColor(247, 247, 247) : QColor(Qt::transparent));
        label->setTextColor(m_style == Style::Plain ? QColor(Qt::black) : QColor(109, 109, 114));
        w = label;
    }
    return w;
}

void TableView::tileSectionViews(const QRect &visible)
{
    // The content y at the top edge of the area not covered by the inset. Plain-style headers
    // stick there.
    const int stickTop = contentOffset().y() + contentInset().top();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        const bool inView = sec.bottom > visible.top() && sec.top <= visible.bottom();
        // Header
        auto h = m_headers.find(s);
        if (!inView || sec.headerHeight <= 0) {
            if (h != m_headers.end()) {
                delete h->second.data();
                m_headers.erase(h);
            }
        } else {
            if (h == m_headers.end()) {
                QWidget *w = makeHeader(s);
                // Null is stored too, marking the section's header as already made.
                h = m_headers.emplace(s, w).first;
                if (w) {
                    w->setParent(contentWidget());
                    w->show();
                }
            }
            if (QWidget *w = h->second) {
                int y = sec.top;
                // Plain headers stick to the top and are pushed up by the section's end. With
                // section top 100, bottom 400 and header height 22: stickTop 250 gives y 250,
                // stickTop 390 gives 378, and stickTop 50 gives 100.
                if (m_style == Style::Plain)
                    y = qBound(sec.top, stickTop, qMax(sec.top, sec.bottom - sec.headerHeight));
                w->setGeometry(0, y, width(), sec.headerHeight);
                // Keeps the header above the cells it overlaps while it sticks.
                w->raise();
            }
        }
        // Footer
        auto f = m_footers.find(s);
        // Footers are in view by their own range, independent of the header's.
        const bool footerInView = sec.footerHeight > 0 && sec.bottom > visible.top() && sec.footerTop <= visible.bottom();
        if (!footerInView) {
            if (f != m_footers.end()) {
                delete f->second.data();
                m_footers.erase(f);
            }
        } else {
            if (f == m_footers.end()) {
                QWidget *w = m_delegate ? m_delegate->viewForFooter(this, s) : nullptr;
                f = m_footers.emplace(s, w).first;
                if (w) {
                    w->setParent(contentWidget());
                    w->show();
                }
            }
            if (QWidget *w = f->second)
                w->setGeometry(0, sec.footerTop, width(), sec.footerHeight);
        }
    }
}

void TableView::scrollToRow(const IndexPath &index, ScrollPosition position, bool animated)
{
    const QRect r = rectForRow(index);
    // An IndexPath out of range gives a null rect, and nothing scrolls.
    if (r.isNull())
        return;
    const QMargins in = contentInset();
    int y = contentOffset().y();
    // The height left between the top and bottom insets.
    const int viewH = height() - in.top() - in.bottom();
    switch (position) {
    case ScrollPosition::Top: y = r.top() - in.top(); break;
    case ScrollPosition::Middle: y = r.center().y() - in.top() - viewH / 2; break;
    // QRect::bottom() is inclusive, hence the +1.
    case ScrollPosition::Bottom: y = r.bottom() + 1 - height() + in.bottom(); break;
    case ScrollPosition::None:
        // None scrolls just far enough to bring the row fully into view, and leaves y unchanged if
        // it already is.
        if (r.top() < y + in.top())
            y = r.top() - in.top();
        else if (r.bottom() + 1 > y + height() - in.bottom())
            y = r.bottom() + 1 - height() + in.bottom();
        break;
    }
    // Keeps the target within the scrollable range.
    y = qBound(minimumContentOffset().y(), y, maximumContentOffset().y());
    setContentOffset(QPoint(contentOffset().x(), y), animated);
}

void TableView::scrollToTop(bool animated) { setContentOffset(minimumContentOffset(), animated); }

void TableView::selectRow(const IndexPath &index, bool)
{
    if (m_selected == index)
        return;
    if (m_selected)
        if (TableViewCell *old = cellForRow(*m_selected))
            old->setSelected(false);
    m_selected = index;
    if (TableViewCell *cell = cellForRow(index))
        cell->setSelected(true);
}

void TableView::deselectRow(const IndexPath &index, bool)
{
    if (m_selected != index)
        return;
    m_selected.reset();
    if (TableViewCell *cell = cellForRow(index))
        cell->setSelected(false);
}

void TableView::onTap()
{
    if (!m_allowsSelection)
        return;
    const auto ip = indexPathForRowAt(m_tap->locationIn(contentWidget()).toPoint());
    if (!ip)
        return;
    selectRow(*ip);
    // The delegate may delete the table in didSelectRow. The QPointer makes the signal go out only
    // if the table still exists.
    QPointer<TableView> self(this);
    if (m_delegate)
        m_delegate->didSelectRow(this, *ip);
    if (self)
        emit rowSelected(*ip);
}
