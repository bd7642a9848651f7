#pragma once

#include "affairs/TipOffItemFrame.h"
#include "net/models/PoliticsItem.h"

#include <QList>
#include <QString>

#include <memory>

class Button;
class QWidget;
class TableView;
class TableViewCell;
class ViewController;

// What the board's screens share: how they open screens, the floating publish button, the row
// layouts and cells of their lists.
namespace TipOffBoard {

// Pushes `screen`, animated, on the side-menu container's navigation controller (the one the
// board's screens live on), or on `from`'s own when the container has none; disposes of it when
// neither is there.
void push(ViewController *screen, ViewController *from);

// The item's detail screen, given `newsid` and `isNews` (and `clickFrom` when set).
ViewController *detailScreen(const PoliticsItem &item, const QString &clickFrom = QString());
// The submission type chooser, or nothing when this build has none.
ViewController *typeChooser();

// The floating publish button "but_a3": its own size, 24 points from the screen's right edge,
// its top `aboveBottom` points above the screen's bottom edge.
Button *publishButton(QWidget *parent, int aboveBottom);

// One layout per item, in the same order (main thread).
QList<std::shared_ptr<TipOffItemFrame>> itemFrames(const QList<PoliticsItem> &items);
// The picture row or the row without picture for the layout, filled, with a grey highlight.
TableViewCell *rowCell(TableView *table, const std::shared_ptr<TipOffItemFrame> &frame);

}
