/*
 * Lays out sections of rows along one axis and shows only what is in view. reloadData() saves the
 * keyboard focus, returns every visible cell to the pool and deletes the section views.
 * computeGeometry() then records every offset once, the selection and offset are clamped, and
 * layoutContent() tiles the cells and section views that meet the visible rectangle. Later
 * scrolling only calls layoutContent() again, which reuses pooled cells through the data source. A
 * tap goes through indexPathForRowAt() to activateRow(), which selects the row and then tells the
 * delegate and listeners.
 */
#include "platform/widgets/TableView.h"

#include "platform/core/KeyboardMode.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
// Used only when the delegate gives a negative header height and the section has a non-empty
// title; untitled sections then get no header.
constexpr int TitledHeaderHeight = 22;

// What held the keyboard's focus in a list about to reload: the control, and the row it is in
// (whose cell may show another row after the reload).
struct KeptFocus
{
    QPointer<QWidget> control;
    std::optional<IndexPath> row;
    // Whether keyboard mode was on when the focus was captured; giveFocusBack() acts only if it
    // was on then and is still on.
    bool byKeyboard = false;
};
}

// These defaults answer -1 (or nothing), and computeGeometry() maps a negative height to
// rowHeight() for rows, to 0 or 22 for headers, and to 0 for footers.
int TableViewDelegate::heightForRow(TableView *, const IndexPath &) { return -1; }
int TableViewDelegate::heightForHeader(TableView *, int) { return -1; }
int TableViewDelegate::heightForFooter(TableView *, int) { return -1; }
QString TableViewDelegate::titleForHeader(TableView *, int) { return {}; }
QWidget *TableViewDelegate::viewForHeader(TableView *, int) { return nullptr; }
QWidget *TableViewDelegate::viewForFooter(TableView *, int) { return nullptr; }
void TableViewDelegate::willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}
void TableViewDelegate::didSelectRow(TableView *, const IndexPath &) {}

// The tap recognizer sits on the content widget, so onTap() reads tap locations in content
// coordinates, the same space the section geometry uses.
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

void TableView::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    // Every stored offset is measured along the row axis, so changing the axis swaps the bounce
    // direction and recomputes everything.
    setAlwaysBounceVertical(!isHorizontal());
    setAlwaysBounceHorizontal(isHorizontal());
    reloadData();
}

QRect TableView::span(int start, int length) const
{
    // `start` and `length` lie along the row axis; across it, the rectangle covers the whole
    // table.
    return isHorizontal() ? QRect(start, 0, length, height()) : QRect(0, start, width(), length);
}

void TableView::setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    // Reads the geometry from the last reload, not the data source, so it stays consistent with
    // the cells on screen.
    return int(m_sections[section].rowHeights.size());
}

void TableView::registerCell(const QString &identifier, std::function<TableViewCell *()> factory)
{
    m_factories[identifier] = std::move(factory);
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    // A pooled cell comes first, then the registered factory; with neither, the answer is nullptr.
    if (TableViewCell *cell = m_pool.take(identifier))
        return cell;
    auto f = m_factories.find(identifier);
    return f != m_factories.end() ? f->second() : nullptr;
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Only visible cells are restyled here; pooled cells get the current style from tileRows()
    // when they are shown again.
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
    // The old view is deleted only when it is replaced, so setting the same view twice keeps it
    // alive; a reload then moves everything after it.
    if (m_headerView != view)
        delete m_headerView.data();
    m_headerView = view;
    if (view) {
        view->setParent(contentWidget());
        view->show();
    }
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

// Worked example: a header view 50 tall and one titled section with two default rows give top 50,
// rowsTop 72, rowTops {0, 44}, footerTop 160 and bottom 160. A footer view would then start at
// 160.
void TableView::computeGeometry()
{
    m_sections.clear();
    int y = m_headerView ? alongExtent(m_headerView->size()) : 0;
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
        // `m_source` is non-null here, because without one there are zero sections and the loop
        // does not run.
        const int rows = qMax(0, m_source->numberOfRows(this, s));
        sec.rowTops.resize(rows);
        sec.rowHeights.resize(rows);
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
        // Footers have no title-based default, so any negative height means no footer at all.
        sec.footerHeight = qMax(0, fh);
        sec.bottom = sec.footerTop + sec.footerHeight;
        y = sec.bottom;
    }
    if (m_headerView)
        m_headerView->setGeometry(span(0, alongExtent(m_headerView->size())));
    if (m_footerView) {
        m_footerView->setGeometry(span(y, alongExtent(m_footerView->size())));
        y += alongExtent(m_footerView->size());
    }
    // The content matches the table across the axis and runs to the end of the last section or the
    // footer view.
    setContentSize(isHorizontal() ? QSize(y, height()) : QSize(width(), y));
}

namespace {
// The row of `table` whose cell is `w` or holds it.
std::optional<IndexPath> rowHolding(const TableView *table, const QWidget *w)
{
    // Walks up from `w` and stops at the content widget; only a cell that is a direct child of the
    // content counts, and its row comes from the visible cells.
    for (; w && w != table->contentWidget(); w = w->parentWidget())
        if (auto *cell = qobject_cast<const TableViewCell *>(w); cell && cell->parentWidget() == table->contentWidget())
            return table->indexPathForCell(cell);
    return std::nullopt;
}

KeptFocus keepFocus(const TableView *table)
{
    KeptFocus kept;
    QWidget *focus = table->window()->focusWidget();
    // A focus outside this table's content is none of its business, and the empty result makes
    // giveFocusBack() do nothing.
    if (!focus || !table->contentWidget()->isAncestorOf(focus))
        return kept;
    kept.byKeyboard = KeyboardMode::on();
    kept.control = focus;
    kept.row = rowHolding(table, focus);
    return kept;
}

// Gives the focus back when the keyboard had it and nothing the reader sees took it meanwhile:
// to the row it was on, or the control within it while the row's cell still shows that row.
void giveFocusBack(TableView *table, const KeptFocus &kept)
{
    if (!kept.byKeyboard || !KeyboardMode::on())
        return;
    QWidget *window = table->window();
    QWidget *focus = window->focusWidget();
    // Another visible widget took the focus during the reload, so it keeps it, unless
    // KeyboardMode::inLeaving() reports it.
    if (focus && focus != window && focus->isVisible() && !KeyboardMode::inLeaving(focus))
        return;
    QWidget *to = kept.control;
    // The saved row is used only if it still exists after the reload; otherwise the saved control
    // itself is the candidate.
    if (kept.row && kept.row->section < table->numberOfSections()
        && kept.row->row < table->numberOfRows(kept.row->section)) {
        to = table->controlToRefocus(*kept.row, to);
    }
    // The focus goes only to a visible, enabled widget in the same window; a control deleted
    // during the reload leaves `to` null and ends here.
    if (!to || !to->isVisible() || !to->isEnabled() || to->window() != window)
        return;
    ScrollView::bringIntoSight(to);
    to->setFocus(Qt::OtherFocusReason); // the keyboard's ring follows the focus
}
}

QWidget *TableView::controlToRefocus(const IndexPath &index, QWidget *kept)
{
    // With ScrollPosition::None the offset changes only if the row lies outside the inset view,
    // and then just enough to bring it in.
    scrollToRow(index, ScrollPosition::None, false);
    TableViewCell *cell = cellForRow(index);
    // The kept control wins only if it is the row's cell or inside it and still visible; otherwise
    // the answer is the cell, or nullptr if no cell is visible for the row.
    if (!kept || !cell || !(kept == cell || cell->isAncestorOf(kept)) || !kept->isVisible())
        return cell;
    return kept;
}

void TableView::reloadData()
{
    // The row the keyboard is on keeps it, whatever cell shows it now.
    const KeptFocus focused = keepFocus(this);
    for (auto &[ip, cell] : m_visible) {
        // Deselected before pooling, so a reused cell does not show a stale selection for another
        // row.
        cell->setSelected(false);
        m_pool.put(cell);
    }
    m_visible.clear();
    // Section header and footer views are not pooled; tileSectionViews() builds them again from
    // the delegate.
    for (auto *views : {&m_headers, &m_footers}) {
        for (auto &[s, w] : *views)
            delete w.data();
        views->clear();
    }
    computeGeometry();
    // A selection past the new row counts is dropped rather than pointing at a row that no longer
    // exists.
    if (m_selected && (m_selected->section >= numberOfSections() || m_selected->row >= numberOfRows(m_selected->section)))
        m_selected.reset();
    const QPoint max = maximumContentOffset();
    // When the content shrank below the current offset, the offset is pulled back to the new
    // maximum, except during a drag, which is left alone.
    if (!isDragging() && along(contentOffset()) > along(max))
        setContentOffset(isHorizontal() ? QPoint(max.x(), contentOffset().y()) : QPoint(contentOffset().x(), max.y()));
    layoutContent();
    giveFocusBack(this, focused);
    emit reloaded();
}

QRect TableView::rectForRow(const IndexPath &index) const
{
    // An out-of-range index gives a null rectangle, which scrollToRow() checks to do nothing.
    if (index.section < 0 || index.section >= int(m_sections.size()))
        return {};
    const Section &sec = m_sections[index.section];
    if (index.row < 0 || index.row >= int(sec.rowHeights.size()))
        return {};
    return span(sec.rowsTop + sec.rowTops[index.row], sec.rowHeights[index.row]);
}

QRect TableView::rectForHeader(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    return span(m_sections[section].top, m_sections[section].headerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAt(QPoint p) const
{
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        // Sections are scanned in order, and only the one whose rows span the point is searched;
        // points on headers and footers give no row.
        if (along(p) < sec.rowsTop || along(p) >= sec.footerTop)
            continue;
        const int rel = along(p) - sec.rowsTop;
        // upper_bound finds the first row starting after the point, and the row before it holds
        // the point. With rowTops {0, 44, 88}, rel 50 lands on index 2, so the result is row 1.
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
    // A linear scan of the visible cells, so it only finds cells currently on screen.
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
    // `m_tiling` stops a nested call while tiling is in progress.
    if (m_tiling || !m_source)
        return;
    m_tiling = true;
    const QSize across = isHorizontal() ? QSize(contentSize().width(), height()) : QSize(width(), contentSize().height());
    // The content is kept as wide (or tall, horizontally) as the table, and the table header and
    // footer views keep their position and length along the axis while following the table across
    // it.
    if (contentSize() != across && !m_sections.empty()) {
        setContentSize(across);
        for (QWidget *w : {m_headerView.data(), m_footerView.data()})
            if (w)
                w->setGeometry(span(along(w->pos()), alongExtent(w->size())));
    }
    const QRect visible = visibleContentRect();
    tileRows(visible);
    tileSectionViews(visible);
    // Runs after both passes, once the cells released by tileRows() are back in the pool.
    m_pool.trim();
    m_tiling = false;
}

void TableView::tileRows(const QRect &visible)
{
    // `needed` is built section by section and row by row, matching IndexPath's ordering, which
    // the binary_search below relies on.
    const int first = along(visible.topLeft()), last = along(visible.bottomRight());
    std::vector<IndexPath> needed;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        if (sec.footerTop <= first || sec.rowsTop > last)
            continue;
        // A negative `from` (view starting above the rows) makes upper_bound return the beginning,
        // so tiling starts at row 0.
        const int from = first - sec.rowsTop;
        auto firstRow = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), from);
        int r = firstRow == sec.rowTops.begin() ? 0 : int(firstRow - sec.rowTops.begin()) - 1;
        for (; r < int(sec.rowTops.size()) && sec.rowsTop + sec.rowTops[r] <= last; ++r)
            if (sec.rowHeights[r] > 0)
                needed.push_back({s, r});
    }
    // Cells no longer in view are deselected and pooled, and the cells that stay are stretched
    // across the table.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
            it->second->setSelected(false);
            m_pool.put(it->second);
            it = m_visible.erase(it);
        } else {
            TableViewCell *cell = it->second;
            cell->resize(isHorizontal() ? QSize(cell->width(), height()) : QSize(width(), cell->height()));
            ++it;
        }
    }
    for (const IndexPath &ip : needed) {
        if (m_visible.count(ip))
            continue;
        TableViewCell *cell = m_source->cellForRow(this, ip);
        // A row without a cell is simply skipped now and asked for again on the next layout.
        if (!cell)
            continue;
        if (cell->parentWidget() != contentWidget())
            cell->setParent(contentWidget());
        styleCell(cell);
        // A row the reader opens is a stop of the keyboard; a pager's page is a screen, no row.
        cell->setFocusPolicy(m_allowsSelection && !isPagingEnabled() ? Qt::TabFocus : Qt::NoFocus);
        cell->setGeometry(rectForRow(ip));
        // Selection is restored from `m_selected`, because every pooled cell was deselected.
        cell->setSelected(m_selected == ip);
        m_visible[ip] = cell;
        if (m_delegate)
            m_delegate->willDisplayCell(this, cell, ip);
        cell->show();
    }
}

QWidget *TableView::makeHeader(int section)
{
    // The delegate's view comes first, then a styled label for the title; a null result is still
    // stored, so the delegate is not asked again until the section leaves view.
    QWidget *w = m_delegate ? m_delegate->viewForHeader(this, section) : nullptr;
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
    // `stickTop` is where the visible area starts along the axis, past the leading inset.
    const int stickTop = along(contentOffset()) + (isHorizontal() ? contentInset().left() : contentInset().top());
    const int first = along(visible.topLeft()), last = along(visible.bottomRight());
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        const bool inView = sec.bottom > first && sec.top <= last;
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
                h = m_headers.emplace(s, w).first;
                if (w) {
                    w->setParent(contentWidget());
                    w->show();
                }
            }
            if (QWidget *w = h->second) {
                int y = sec.top;
                if (m_style == Style::Plain)
                    y = qBound(sec.top, stickTop, qMax(sec.top, sec.bottom - sec.headerHeight));
                w->setGeometry(span(y, sec.headerHeight));
                // Raised so a sticking header stays above the cells scrolling beneath it.
                w->raise();
            }
        }
        // Footer
        auto f = m_footers.find(s);
        // A footer is shown only if it has a height and its own stretch meets the view.
        const bool footerInView = sec.footerHeight > 0 && sec.bottom > first && sec.footerTop <= last;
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
                w->setGeometry(span(sec.footerTop, sec.footerHeight));
        }
    }
}

void TableView::scrollToRow(const IndexPath &index, ScrollPosition position, bool animated)
{
    const QRect r = rectForRow(index);
    if (r.isNull())
        return;
    const QMargins in = contentInset();
    const int before = isHorizontal() ? in.left() : in.top();
    const int after = isHorizontal() ? in.right() : in.bottom();
    const int viewLength = alongExtent(size());
    const int start = along(r.topLeft()), end = start + alongExtent(r.size());
    int pos = along(contentOffset());
    switch (position) {
    case ScrollPosition::Top: pos = start - before; break;
    // Centres the row in the area between the insets. With a view 500 long, no insets, and a row
    // at 1000 of length 44, pos = 1000 + 21 - 250 = 771.
    case ScrollPosition::Middle: pos = start + (end - start - 1) / 2 - before - (viewLength - before - after) / 2; break;
    case ScrollPosition::Bottom: pos = end - viewLength + after; break;
    case ScrollPosition::None:
        if (start < pos + before)
            pos = start - before;
        else if (end > pos + viewLength - after)
            pos = end - viewLength + after;
        break;
    }
    // Clamped so the requested position never scrolls past the content's ends.
    pos = qBound(along(minimumContentOffset()), pos, along(maximumContentOffset()));
    setContentOffset(isHorizontal() ? QPoint(pos, contentOffset().y()) : QPoint(contentOffset().x(), pos), animated);
}

void TableView::scrollToTop(bool animated) { setContentOffset(minimumContentOffset(), animated); }

void TableView::selectRow(const IndexPath &index, bool)
{
    if (m_selected == index)
        return;
    // Only cells currently on screen are updated here; an off-screen row gets its selected look
    // when tileRows() shows it.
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
    // Taps outside any row, on headers or footers, do nothing.
    const auto ip = indexPathForRowAt(m_tap->locationIn(contentWidget()).toPoint());
    if (!ip)
        return;
    activateRow(*ip);
}

void TableView::activateRow(const IndexPath &index)
{
    // The same checks apply to keyboard and screen-reader activation, which arrive without a tap.
    if (!m_allowsSelection || index.section < 0 || index.section >= numberOfSections() || index.row < 0
        || index.row >= numberOfRows(index.section))
        return;
    selectRow(index);
    // The delegate may delete the table in didSelectRow(), so rowSelected is emitted only if the
    // table still exists.
    QPointer<TableView> self(this);
    if (m_delegate)
        m_delegate->didSelectRow(this, index);
    if (self)
        emit rowSelected(index);
}
