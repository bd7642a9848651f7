#pragma once

#include "detail/SkipRoute.h"
#include "platform/ui/ViewController.h"

// The leaders' column page, as a page of the news home's pager. It is not a list page: the
// pager hosts its view and leaves its scrolling alone.
class XZViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;

    // The column's own router for items of its lists: votes open the vote page, articles the
    // article screen (the partner-channel one for its items); other kinds open nothing.
    static ViewController *getSkipClass(const IndexNewsItemModel &item);
    static SkipRoute skipRoute(const IndexNewsItemModel &item);
};
