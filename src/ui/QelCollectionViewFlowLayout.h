#pragma once

#include "platform/widgets/CollectionView.h"

#include <QMargins>

#include <vector>

class QelCollectionViewFlowLayout;

// Gives the height of each item for the column width.
class QelWaterFlowDelegate
{
public:
    virtual ~QelWaterFlowDelegate() = default;
    virtual qreal qelWaterFlow(QelCollectionViewFlowLayout *layout, qreal heightForWidth, const IndexPath &index) = 0;
};

// A waterfall: each item of section 0 goes under the column that is shortest so far. Only the
// left and right insets are used; the gap above each item is the row gap.
class QelCollectionViewFlowLayout : public CollectionViewLayout
{
public:
    int colCount = 2;
    qreal colMagrin = 10;
    qreal rowMagrin = 10;
    QMargins sectionInset{10, 10, 10, 10};
    // Not owned.
    QelWaterFlowDelegate *degelate = nullptr;

    void prepare(CollectionView *view) override;
    QSize contentSize() const override { return m_size; }
    QRect frameForItem(const IndexPath &index) const override;
    QRect frameForHeader(int) const override { return {}; }

    qreal columnWidth(qreal collectionWidth) const;

private:
    std::vector<QRectF> m_frames;
    QSize m_size;
};
