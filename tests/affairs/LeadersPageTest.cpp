#include "affairs/XZViewController.h"
#include "platform/widgets/TableView.h"
#include "support/UiTest.h"
#include "ui/LandscapeTableView.h"
#include "ui/ListPage.h"

namespace {

class LeadersPageTest : public UiTest
{
};

// The leaders' page is hosted like any page, but being no list page its scrolling is its own.
TEST_F(LeadersPageTest, PagerHostsTheLeadersPageAndLeavesItsListAlone)
{
    AppWindow *window = shownWindow();
    auto *leaders = new XZViewController;
    auto *cards = new TableView(TableView::Style::Plain, leaders->view());
    cards->setScrollsToTop(false);
    EXPECT_EQ(dynamic_cast<ListPage *>(leaders), nullptr);

    LandscapeTableView pager(QRect(0, 104, 375, 563), {leaders}, window);
    pager.show();
    EXPECT_EQ(leaders->view()->parentWidget()->parentWidget(), pager.tableView()->cellForRow({0, 0}));
    EXPECT_EQ(leaders->view()->size(), QSize(375, 563));
    EXPECT_FALSE(cards->scrollsToTop());
}

} // namespace
