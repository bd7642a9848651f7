#pragma once

#include "platform/widgets/CollectionView.h"

// A grid whose empty background lets touches through to the views behind it (the table cell and
// the table that hold it); touches on its tiles and their buttons stay with the grid.
class UICustomCollectionView : public CollectionView
{
    Q_OBJECT
public:
    explicit UICustomCollectionView(CollectionViewLayout *layout, QWidget *parent = nullptr);

    // The widget that a touch at `point` (in the grid's coordinates) lands on, or nothing when it
    // lands on the grid itself.
    QWidget *hitTest(QPoint point) const;
};
