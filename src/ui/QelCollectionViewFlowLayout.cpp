/*
 * Lays out a waterfall grid by placing items one at a time. prepare() must run before
 * frameForItem() or contentSize() can answer; it rebuilds every frame and the total height from
 * the delegate's heights. The column count is treated as at least 1 throughout.
 */
#include "ui/QelCollectionViewFlowLayout.h"

#include <cmath>

qreal QelCollectionViewFlowLayout::columnWidth(qreal collectionWidth) const
{
    const int cols = qMax(1, colCount);
    // For example, a 320-point-wide view with 10-point side insets, 2 columns and a 10-point gap
    // gives (320 - 20 - 10) / 2 = 145 points a column.
    return (collectionWidth - sectionInset.left() - sectionInset.right() - (cols - 1) * colMagrin) / cols;
}

void QelCollectionViewFlowLayout::prepare(CollectionView *view)
{
    const int cols = qMax(1, colCount);
    // The running bottom of each column, all starting at 0.
    std::vector<qreal> bottoms(size_t(cols), 0.0);
    m_frames.clear();
    const qreal cw = columnWidth(view->width());
    // Only section 0 is laid out; with no sections there are no items.
    const int items = view->numberOfSections() > 0 ? view->numberOfItems(0) : 0;
    for (int i = 0; i < items; ++i) {
        // The first shortest column wins a tie.
        int column = 0;
        for (int c = 1; c < cols; ++c)
            if (bottoms[size_t(c)] < bottoms[size_t(column)])
                column = c;
        const IndexPath index{0, i};
        // Without a delegate, every item has zero height.
        const qreal height = degelate ? degelate->qelWaterFlow(this, cw, index) : 0;
        // The row gap goes above every item, the first in each column included, so it alone sets
        // the space at the top.
        const qreal top = bottoms[size_t(column)] + rowMagrin;
        m_frames.emplace_back(sectionInset.left() + (cw + colMagrin) * column, top, cw, height);
        bottoms[size_t(column)] = top + height;
    }
    // The content height is that of the tallest column, rounded up to whole points; its width is
    // left at 0.
    qreal tallest = bottoms[0];
    for (qreal b : bottoms)
        tallest = qMax(tallest, b);
    m_size = QSize(0, int(std::ceil(tallest)));
}

QRect QelCollectionViewFlowLayout::frameForItem(const IndexPath &index) const
{
    // Any index outside section 0 or outside the last prepare() gets an empty rectangle.
    if (index.section != 0 || index.row < 0 || size_t(index.row) >= m_frames.size())
        return {};
    return m_frames[size_t(index.row)].toRect();
}
