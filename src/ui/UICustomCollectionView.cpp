/*
 * Makes the grid's empty background hit-test as empty, so its tap recognizer starts only on tiles.
 * Touches on the content widget, or outside the grid, count as landing on nothing.
 */
#include "ui/UICustomCollectionView.h"

#include "platform/widgets/TapGestureRecognizer.h"

UICustomCollectionView::UICustomCollectionView(CollectionViewLayout *layout, QWidget *parent)
    : CollectionView(layout, parent)
{
    // A tap begins only where it starts over a child of the grid other than its content widget.
    tapGestureRecognizer()->setShouldBegin([this](GestureRecognizer *r) {
        return hitTest(r->startLocationIn(this).toPoint()) != nullptr;
    });
}

QWidget *UICustomCollectionView::hitTest(QPoint point) const
{
    if (!rect().contains(point))
        return nullptr;
    QWidget *hit = childAt(point);
    // The content widget is the grid's own background, so landing on it counts as landing on
    // nothing.
    if (!hit || hit == contentWidget())
        return nullptr;
    return hit;
}
