#pragma once
// Parts shared by the full-screen news lists that draw their own top bar (the topic page, a
// topic section's list, the pushed-news history): the bar's back arrow and hairline, the table
// below the bar, the rows' heights and opening a row's screen.

#include "home/BaseNewsItemFrame.h"
#include "platform/widgets/TableView.h"

#include <memory>

class Button;
class QWidget;
class ViewController;

namespace NewsListScreenParts {

// The back arrow at the bar's left edge.
Button *addBackArrow(QWidget *bar);
// The hairline along the bottom of a bar `barHeight` high.
void addBarLine(QWidget *bar, int barHeight);
// A plain white table without separators filling `root` below the bar, served by `source` and
// `delegate`.
TableView *addListTable(QWidget *root, int barHeight, TableViewDataSource *source, TableViewDelegate *delegate);
// The table let go of its data source and delegate (null is allowed).
void detachTable(TableView *table);
// A row's height: its layout's, rounded.
int rowHeight(const std::shared_ptr<BaseNewsItemFrame> &layout);
// A row's screen pushed on `from`'s navigation; dropped when `from` has none. Null does nothing.
void pushRowScreen(ViewController *from, ViewController *screen);

}
