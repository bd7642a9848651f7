#pragma once
// Opens a column of the news home by its id the way a reader does: the column bar brings its
// title into view and a finger taps it. The sample content keeps each kind of row in known
// columns, whatever their place in the bar.
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/widgets/Label.h"
#include "support/UiTest.h"
#include "ui/SegmentTableView.h"

inline NewsVController *tapNewsColumn(HomeViewController *home, const QString &classid)
{
    if (!home)
        return nullptr;
    for (int i = 0; i < home->controllerArray().size(); ++i) {
        auto *page = qobject_cast<NewsVController *>(home->controllerArray().value(i));
        if (!page || page->classid != classid)
            continue;
        home->segmentTable()->selectIndex(i);
        QWidget *title = home->segmentTable()->titleLabel(i);
        if (!title)
            return nullptr;
        Finger(title).tap(title->rect().center(), title);
        return page;
    }
    return nullptr;
}
