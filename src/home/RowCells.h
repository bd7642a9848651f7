#pragma once

#include "home/BaseNewsItemFrame.h"

#include <memory>

class TableView;
class TableViewCell;

// The cell for a layout: every news-like list picks and fills its row cells by this rule.
namespace RowCells {

enum class TagRule {
    KindAndTag, // the tag cell needs the item's IsAtlas and biaoqian both set
    TagOnly,    // the single-column page looks at biaoqian alone
};

// A reused or new cell of the layout's kind, filled from it.
TableViewCell *cellForLayout(TableView *table, const std::shared_ptr<BaseNewsItemFrame> &layout,
                             TagRule tagRule = TagRule::KindAndTag);

}
