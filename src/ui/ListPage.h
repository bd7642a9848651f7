#pragma once

class TableView;

// A page of the column pager built around one list. The pager decides which page's list scrolls
// back to its top on a tap of the status bar. Pages that are not list pages keep their own
// scrolling as they set it.
class ListPage
{
public:
    virtual ~ListPage() = default;
    virtual TableView *table_view() = 0;
};
