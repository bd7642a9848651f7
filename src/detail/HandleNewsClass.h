#pragma once

#include "home/BaseNewsItemFrame.h"

#include <QString>

#include <memory>

class ViewController;

// The router from a tapped list row (its layout) to the screen that shows it. Rows whose item
// carries a click-report address send that report first. Answers nothing when no screen fits,
// and the caller then opens nothing.
class HandleNewsClass
{
public:
    static ViewController *getSkipClass(const std::shared_ptr<BaseNewsItemFrame> &layout);
    // The class name of the screen for a layout's item (empty when none fits). Screens that are
    // not built into this program yet are simply not found by name.
    static QString screenClassFor(const std::shared_ptr<BaseNewsItemFrame> &layout);
};
