#pragma once

#include <QPoint>

// The owner of a column strip and a page pager, keeping the two in step.
class IndexDelegate
{
public:
    virtual ~IndexDelegate() = default;
    // The reader tapped title `index` of the strip (told before the strip restyles).
    virtual void barSelectedIndexChanged(int index) { (void)index; }
    // A swipe of the pager came to rest on page `index`.
    virtual void contentSelectedIndexChanged(int index) { (void)index; }
    // Every movement of the pager. As for a table turned on its side, y carries the horizontal
    // distance scrolled and x is 0.
    virtual void scrollOffsetChanged(QPoint offset) = 0;
};
