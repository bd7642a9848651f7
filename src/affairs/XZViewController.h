#pragma once

#include "platform/ui/ViewController.h"

// The leaders' column page, as a page of the news home's pager. It is not a list page: the
// pager hosts its view and leaves its scrolling alone.
class XZViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;
};
