/*
 * Lays out items in lines under section headers and shows only the cells and headers that meet the
 * visible part of the scrolled content. FlowLayout::prepare works out every frame at once from the
 * counts that reloadData caches. layoutContent then compares frames with the visible rectangle,
 * returns cells that left view to the reuse pool, asks the data source for newly needed ones and
 * makes or deletes headers. A tap on the content, or a screen reader's press on a cell, reaches
 * the data source and the itemSelected signal through activateItem.
 */
#include "platform/widgets/CollectionView.h"

#include "platform/core/AccessibleHint.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QPointer>

void FlowLayout::prepare(CollectionView *view)
{
    // Rebuilt from scratch on every call; each section gets a header rectangle, even a zero-height
    // one.
    m_items.clear();
    m_headers.clear();
    const int width = view->width();
    int y = 0;
    for (int s = 0; s < view->numberOfSections(); ++s) {
        const QSize hs = headerSize ? headerSize(s) : QSize(0, 0); // QSize() would be -1 high
        m_headers.push_back(QRect(0, y, hs.width(), hs.height()));
        y += hs.height() + sectionInset.top();
        const int usable = width - sectionInset.left() - sectionInset.right();
        // Items that fit on a line with spacing between them, at least one. Example: usable 320,
        // item 100, spacing 10 gives 330 / 110 = 3.
        const int perLine = qMax(1, (usable + itemSpacing) / qMax(1, itemSize.width() + itemSpacing));
        // Items spread so the line fills the width, as a flow layout does.
        const int gap = perLine > 1 ? (usable - perLine * itemSize.width()) / (perLine - 1) : 0;
        std::vector<QRect> items;
        const int n = view->numberOfItems(s);
        for (int i = 0; i < n; ++i) {
            const int line = i / perLine, col = i % perLine;
            // Continuing the example: gap = (320 - 300) / 2 = 10, so columns start 0, 110 and 220
            // past the left inset.
            items.push_back(QRect(sectionInset.left() + col * (itemSize.width() + gap),
                                  y + line * (itemSize.height() + lineSpacing), itemSize.width(), itemSize.height()));
        }
        // Lines rounded up; the height holds no spacing after the last line, and an empty section
        // adds only its insets.
        const int lines = (n + perLine - 1) / perLine;
        y += lines * itemSize.height() + qMax(0, lines - 1) * lineSpacing + sectionInset.bottom();
        m_items.push_back(std::move(items));
    }
    // As wide as the view, as tall as all sections together.
    m_size = QSize(width, y);
}

QRect FlowLayout::frameForItem(const IndexPath &index) const
{
    // An index out of range gives a null rectangle, which contains and meets nothing.
    if (index.section < 0 || index.section >= int(m_items.size()))
        return {};
    const auto &items = m_items[index.section];
    return index.row >= 0 && index.row < int(items.size()) ? items[index.row] : QRect();
}

QRect FlowLayout::frameForHeader(int section) const
{
    return section >= 0 && section < int(m_headers.size()) ? m_headers[section] : QRect();
}

CollectionView::CollectionView(CollectionViewLayout *layout, QWidget *parent)
    : ScrollView(parent)
    , m_layout(layout)
    , m_tap(new TapGestureRecognizer(contentWidget()))
{
    setAlwaysBounceVertical(true);
    // The tap is located in content coordinates; a tap off every item does nothing.
    connect(m_tap, &TapGestureRecognizer::tapped, this, [this] {
        if (const auto ip = indexPathForItemAt(m_tap->locationIn(contentWidget()).toPoint()))
            activateItem(*ip);
    });
}

void CollectionView::activateItem(const IndexPath &index)
{
    // The data source's callback may delete the view; the signal is only emitted if the view still
    // exists.
    QPointer<CollectionView> self(this);
    if (m_source)
        m_source->didSelectItem(this, index);
    if (self)
        emit itemSelected(index);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell *cell) const
{
    for (const auto &[ip, shown] : m_visible)
        if (shown == cell)
            return ip;
    return std::nullopt;
}

CollectionView::~CollectionView() { m_source = nullptr; }

CollectionViewCell *CollectionView::dequeueReusableCell(const QString &identifier)
{
    return m_pool.take(identifier);
}

CollectionViewCell *CollectionView::cellForItem(const IndexPath &index) const
{
    auto it = m_visible.find(index);
    return it == m_visible.end() ? nullptr : it->second;
}

QList<CollectionViewCell *> CollectionView::visibleCells() const
{
    QList<CollectionViewCell *> list;
    for (const auto &[ip, c] : m_visible)
        list << c;
    return list;
}

std::optional<IndexPath> CollectionView::indexPathForItemAt(QPoint p) const
{
    // Scans every item in order; the first frame holding the point wins.
    for (int s = 0; s < numberOfSections(); ++s)
        for (int i = 0; i < numberOfItems(s); ++i)
            if (m_layout->frameForItem({s, i}).contains(p))
                return IndexPath{s, i};
    return std::nullopt;
}

void CollectionView::reloadData()
{
    // What holds the focus keeps it at its place: the cell showing its item anew (else the last of
    // its section), or the control at its place in its header made anew, takes the focus before
    // the old one goes, so that a reader's focus never falls back to the window.
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    const auto holds = [focus](const QWidget *w) { return focus && w && (w == focus || w->isAncestorOf(focus)); };
    CollectionViewCell *focusedCell = nullptr;
    std::optional<IndexPath> focusedItem;
    QPointer<QWidget> focusedHeader;
    int focusedHeaderSection = -1;
    // Every shown cell goes back to the pool except the one holding the focus, which is kept aside
    // until its replacement has the focus.
    for (auto &[ip, cell] : m_visible) {
        if (holds(cell)) {
            focusedCell = cell;
            focusedItem = ip;
        } else {
            m_pool.put(cell);
        }
    }
    m_visible.clear();
    for (auto &[s, w] : m_headers) {
        if (holds(w)) {
            focusedHeader = w;
            focusedHeaderSection = s; // it stays until its place is made anew
        } else {
            delete w.data();
        }
    }
    m_headers.clear();
    m_counts.clear();
    // Negative counts from the data source become zero; with no data source there are no sections.
    const int sections = m_source ? qMax(0, m_source->numberOfSections(this)) : 0;
    for (int s = 0; s < sections; ++s)
        m_counts << qMax(0, m_source->numberOfItems(this, s));
    // Order matters: counts first, then frames, then the content size, then the tiling that reads
    // those frames.
    m_layout->prepare(this);
    setContentSize(m_layout->contentSize());
    layoutContent();
    if (focusedCell) {
        IndexPath at = *focusedItem;
        // Example: the focus was on row 7 and the section now has 5 items, so row 4 takes it; an
        // emptied section gives row -1 and no cell takes the focus.
        if (at.section < numberOfSections() && at.row >= numberOfItems(at.section))
            at.row = numberOfItems(at.section) - 1;
        // The data source may have taken the old cell back from the pool for some item, so it is
        // pooled only if it is no longer shown anywhere.
        CollectionViewCell *now = at.section < numberOfSections() && at.row >= 0 ? cellForItem(at) : nullptr;
        if (now && now != focusedCell)
            now->setFocus(Qt::OtherFocusReason);
        if (!indexPathForCell(focusedCell))
            m_pool.put(focusedCell);
    }
    if (focusedHeader) {
        // The focused control's centre in header coordinates finds the control at the same place
        // in the new header.
        const QPoint place = focus->mapTo(focusedHeader, focus->rect().center());
        auto it = m_headers.find(focusedHeaderSection);
        QWidget *now = it != m_headers.end() && it->second ? it->second->childAt(place) : nullptr;
        // Climbs from the widget under that point to the nearest one that takes Tab focus,
        // stopping at the header itself.
        for (; now && now != it->second && !(now->focusPolicy() & Qt::TabFocus); now = now->parentWidget())
            ;
        if (now && now != it->second)
            now->setFocus(Qt::OtherFocusReason);
        // The old header is deleted only after the focus has moved on.
        delete focusedHeader.data();
    }
}

void CollectionView::moveItem(const IndexPath &from, const IndexPath &to)
{
    // Moves only within one section.
    if (from.section != to.section || from.row == to.row)
        return;
    std::map<IndexPath, CollectionViewCell *> placed;
    for (const auto &[ip, cell] : m_visible) {
        IndexPath at = ip;
        if (ip.section == from.section) {
            // Example: moving row 1 to 3 renumbers rows 2 and 3 as 1 and 2; moving row 3 to 1
            // renumbers rows 1 and 2 as 2 and 3.
            if (ip.row == from.row)
                at.row = to.row;
            else if (from.row < to.row && ip.row > from.row && ip.row <= to.row)
                --at.row;
            else if (to.row < from.row && ip.row >= to.row && ip.row < from.row)
                ++at.row;
        }
        placed[at] = cell;
    }
    // Only the keys of shown cells change; the item counts stay as they were.
    m_visible = placed;
    for (const auto &[ip, cell] : m_visible)
        cell->setGeometry(m_layout->frameForItem(ip));
    layoutContent(); // an item that came into view, or went out of it
}

void CollectionView::layoutContent()
{
    // m_tiling stops a nested call from tiling again while a pass runs.
    if (m_tiling || !m_source)
        return;
    m_tiling = true;
    const QRect visible = visibleContentRect();
    std::vector<IndexPath> needed;
    for (int s = 0; s < numberOfSections(); ++s)
        for (int i = 0; i < numberOfItems(s); ++i)
            if (m_layout->frameForItem({s, i}).intersects(visible))
                needed.push_back({s, i});
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // needed is filled section by section, row by row; the binary search relies on that
        // matching IndexPath's ordering.
        if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
            m_pool.put(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath &ip : needed) {
        if (m_visible.count(ip))
            continue;
        // A null cell leaves a gap, and the data source is asked again on the next pass.
        CollectionViewCell *cell = m_source->cellForItem(this, ip);
        if (!cell)
            continue;
        cell->setParent(contentWidget());
        cell->setFocusPolicy(Qt::TabFocus); // an item the reader opens is a stop of the keyboard
        // A screen reader meets a button (its data source may say otherwise), named by what it shows
        // unless the data source names it, that does what a tap on it does.
        if (AccessibleHint::role(cell) == QAccessible::NoRole)
            AccessibleHint::assignRole(cell, QAccessible::Button);
        // The press action is installed once per cell object, since cells are reused; it looks up
        // the cell's index when pressed, so a reused cell activates its new item, and a press
        // after the view or cell is gone does nothing.
        if (!cell->property("qiyuItemPress").toBool()) {
            cell->setProperty("qiyuItemPress", true);
            QPointer<CollectionView> self(this);
            QPointer<CollectionViewCell> item(cell);
            AccessibleHint::setPress(cell, [self, item] {
                if (const auto ip = self && item ? self->indexPathForCell(item) : std::nullopt)
                    self->activateItem(*ip);
            });
        }
        cell->setGeometry(m_layout->frameForItem(ip));
        cell->show();
        m_visible[ip] = cell;
    }
    for (int s = 0; s < numberOfSections(); ++s) {
        const QRect hf = m_layout->frameForHeader(s);
        auto h = m_headers.find(s);
        // A header out of view or of empty size is deleted rather than pooled, and is asked for
        // anew when it returns.
        if (hf.isEmpty() || !hf.intersects(visible)) {
            if (h != m_headers.end()) {
                delete h->second.data();
                m_headers.erase(h);
            }
            continue;
        }
        if (h == m_headers.end()) {
            QWidget *w = m_source->viewForHeader(this, s);
            if (w) {
                w->setParent(contentWidget());
                w->show();
            }
            // A null header is stored too, so the data source is not asked again while the section
            // stays in view.
            h = m_headers.emplace(s, w).first;
        }
        if (h->second)
            h->second->setGeometry(hf);
    }
    // Trimmed once per pass, after this pass has taken its cells from the pool.
    m_pool.trim();
    m_tiling = false;
}
