// From the news home against the stand-in server, a tap on each kind of row of the sample columns
// opens the screen of that kind over the home (a screenshot each, in build/test-output); the board
// item opens nothing and tells the app to go to the board instead.
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/HomeViewController.h"
#include "home/IndexNewsItemFrame.h"
#include "home/NewsVController.h"
#include "home/TopicListViewController.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "shell/ClassRegistry.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/NewsRows.h"
#include "support/PageScripts.h"
#include "ui/SegmentTableView.h"
#include "viewers/InteractionViewController.h"
#include "viewers/UqPhotoPagesController.h"

#include <functional>

namespace {

// Fixture for walking the home: its helpers find the home through the first tab's stack, open a
// column by tapping its segment, pick the first row that passes a test and tap it, then go back so
// the next case starts from the home.
class RowRoutingTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        // Cleared here and again after the base teardown, so no probe set by another test leaks
        // into this one or out of it.
        Reachability::setProbe({});
        WebView::setFactory({}); // the real page engine, so the shots show the pages
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Reachability::setProbe({});
    }
    HomeViewController *home() const
    {
        // The home sits at the bottom of tab 0's navigation stack; value() gives nullptr past the
        // end and qobject_cast gives nullptr for any other type, so home() is nullptr until the
        // app has reached its main screen.
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    NewsVController *page(int index) const
    {
        // home() is not checked here, so callers need the main screen launched; an index outside
        // the home's controllers, or a controller of another type, gives nullptr.
        return qobject_cast<NewsVController *>(home()->controllerArray().value(index));
    }
    NewsVController *openColumn(int index)
    {
        // Taps the middle of the index-th segment at a fixed y of 22: with an ItemWidth of 80,
        // column 1 is tapped at x = 80 + 40 = 120.
        Finger(delegate->getWindow())
            .tap(QPoint(SegmentTableView::ItemWidth * index + SegmentTableView::ItemWidth / 2, 22), home()->segmentTable());
        settleWithPictures();
        // The page is read only after the tap and its pictures have settled.
        return page(index);
    }
    // The first row of the page whose layout and item pass `test`.
    static int rowWhere(NewsVController *list,
                        const std::function<bool(const BaseNewsItemFrame &, const IndexNewsItemModel &)> &test)
    {
        // Rows are checked in order and the first match wins; a row for which newsItemOfRow gives
        // no item is skipped, and -1 means no row matched.
        for (int row = 0; row < list->newsItemFrames().size(); ++row) {
            const BaseNewsItemFrame *layout = list->newsItemFrames()[row].get();
            const std::shared_ptr<IndexNewsItemModel> item = newsItemOfRow(layout);
            if (item && test(*layout, *item))
                return row;
        }
        return -1;
    }
    // Taps the row and answers the screen it pushed over the home (nullptr when none).
    ViewController *tapRow(NewsVController *list, int row)
    {
        // The top of the root stack is taken before and after the tap, so a tap that pushes
        // nothing answers nullptr instead of the screen already on top.
        ViewController *before = rootNav()->topViewController();
        // Calls the list's selection handler directly with section 0 rather than tapping the
        // table.
        list->didSelectRow(list->table_view(), IndexPath{0, row});
        // The fake clock is moved a second on so the slide-in has ended before the new top is
        // read.
        clock.advance(1000); // the push slides in
        settleWithPictures();
        ViewController *top = rootNav()->topViewController();
        return top == before ? nullptr : top;
    }
    void back()
    {
        rootNav()->popViewControllerAnimated(false);
        settleWithPictures();
    }
};

template<typename Layout>
bool is(const BaseNewsItemFrame &layout)
{
    // True for Layout and any class derived from it, since dynamic_cast on the address gives
    // nullptr only when the layout is neither.
    return dynamic_cast<const Layout *>(&layout) != nullptr;
}

// A field the item lacks reads as an empty string, so a test such as != "1" holds for it.
QString field(const std::optional<QString> &value) { return value.value_or(QString()); }

TEST_F(RowRoutingTest, EveryRowKindOfTheSampleColumnsOpensItsScreen)
{
    // The article's first-use guide would cover every later shot.
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    launchToMainScreen();
    settleWithPictures();
    ASSERT_TRUE(home());
    clock.advance(HomeViewController::HintMs);
    shownWindow();

    using Test = std::function<bool(const BaseNewsItemFrame &, const IndexNewsItemModel &)>;
    // A plain article: IsAtlas "0", not flagged live, and not under parent 2847, whose rows the
    // red-star case expects on another screen.
    const auto article = [](const IndexNewsItemModel &item) {
        return field(item.IsAtlas) == "0" && field(item.IsDirect) != "1" && field(item.ParentID) != "2847";
    };
    struct Case {
        const char *name;
        int column; // 0: 要闻, 1: 汐城
        Test test;
        const char *screen;
        const char *event;
    };
    // Each case gives the column to search, the test its row must pass, the class name expected on
    // top after the tap, and the one analytics event expected, or an empty string for none.
    const std::vector<Case> table{
        {"standard-article", 0,
         [&](const BaseNewsItemFrame &l, const IndexNewsItemModel &i) { return is<IndexNewsItemFrame>(l) && article(i); },
         "GeneralNewsDetailsController", ""},
        {"big-picture", 0,
         [&](const BaseNewsItemFrame &l, const IndexNewsItemModel &i) { return is<BigPictureNewsItemFrame>(l) && article(i); },
         "GeneralNewsDetailsController", ""},
        {"photo-set", 0, [](const BaseNewsItemFrame &l, const IndexNewsItemModel &) { return is<AtlasNewsItemFrame>(l); },
         "UqPhotoPagesController", ""},
        {"topic", 0, [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) { return field(i.IsAtlas) == "2"; },
         "TopicListViewController", "ClickSpecial"},
        {"advert", 0, [](const BaseNewsItemFrame &l, const IndexNewsItemModel &) { return is<AdvertNewsItemFrame>(l); },
         "ZaravevViewController", ""},
        {"web-page", 0, [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) { return field(i.IsAtlas) == "6"; },
         "ZaravevViewController", ""},
        {"vote", 0, [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) { return field(i.IsAtlas) == "9"; },
         "InteractionViewController", ""},
        {"live-flag", 0, [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) { return field(i.IsDirect) == "1"; },
         "PhotoLiveViewController", ""},
        {"red-star", 0,
         [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) { return field(i.ParentID) == "2847"; },
         "VadOvovNewsDetailsController", ""},
        {"live-room", 1,
         [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) {
             // Rows flagged live are left out, so this case reaches the IsAtlas 10 route with its
             // ClickLive event rather than a row the live-flag test would also match.
             return field(i.IsAtlas) == "10" && field(i.IsDirect) != "1";
         },
         "PhotoLiveViewController", "ClickLive"},
    };

    // Each column is opened once, by its first case, and reused by the later cases on it.
    NewsVController *columns[3] = {nullptr, nullptr, nullptr};
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        if (!columns[c.column])
            columns[c.column] = openColumn(c.column);
        NewsVController *list = columns[c.column];
        ASSERT_TRUE(list);
        const int row = rowWhere(list, c.test);
        ASSERT_GE(row, 0) << "no such row in column " << list->classid.toStdString();
        // The route the app's own router gives for this row, taken before the tap; each of its
        // properties must then be found on the pushed screen with the same text.
        const SkipRoute route = HandleNewsClass::skipRoute(list->newsItemFrames()[row]);
        // Analytics and the server's requests are cleared so the checks below count only what this
        // one tap caused.
        analytics = Analytics();
        server->clearRequests();

        ViewController *screen = tapRow(list, row);
        ASSERT_TRUE(screen);
        EXPECT_EQ(ClassRegistry::classNameOf(screen), c.screen);
        // *c.event is the first character, false for an empty string, so an empty event means no
        // event at all is expected.
        EXPECT_EQ(analytics.events(), *c.event ? QStringList{QString::fromLatin1(c.event)} : QStringList{});
        for (auto it = route.properties.cbegin(); it != route.properties.cend(); ++it)
            EXPECT_EQ(screen->property(it.key().toLatin1().constData()).toString(), it.value().toString()) << it.key().toStdString();
        if (auto *article = qobject_cast<GeneralNewsDetailsController *>(screen)) {
            // The article's page, once the engine has it (a shot of the bars alone otherwise).
            if (waitForEngine([&] { return article->details() && article->javascriptBridge()->pageReady(); }))
                waitForPagesDrawn(delegate->getWindow());
        }
        shoot(QStringLiteral("row-route-%1.png").arg(QLatin1String(c.name)));
        // For an advert row, exactly one click report must have reached the server since the clear
        // before the tap.
        if (is<AdvertNewsItemFrame>(*list->newsItemFrames()[row]))
            EXPECT_EQ(server->requestsTo(QStringLiteral("/track/clk")).size(), 1u) << "the advert's click report";
        // Pops without animation so the next case starts from the home with its columns as they
        // were.
        back();
    }

    // The board item (on the column's second page) opens nothing here: it asks for the board
    // page and says so to analytics.
    NewsVController *local = columns[1];
    ASSERT_TRUE(local);
    // Starts the footer's load so the column's further rows are fetched before the board row is
    // searched for.
    local->loadMoreFooter()->beginRefreshing();
    settleWithPictures();
    const int boardRow = rowWhere(local, [](const BaseNewsItemFrame &, const IndexNewsItemModel &i) {
        return field(i.IsAtlas) == "11";
    });
    ASSERT_GE(boardRow, 0);
    // The observer is registered against this local receiver and counts each skip notification the
    // tap posts.
    QObject receiver;
    int boardRequests = 0;
    NotificationCenter::instance().addObserver(
        HandleNewsClass::skipPoliticsNotification(), &receiver, [&](const Notification &) { ++boardRequests; });
    analytics = Analytics();
    // The board row pushes nothing, so tapRow answers nullptr; the single notification and the
    // single ClickPolitics event are all it causes.
    EXPECT_FALSE(tapRow(local, boardRow));
    EXPECT_EQ(boardRequests, 1);
    EXPECT_EQ(analytics.events(), QStringList{"ClickPolitics"});
}

} // namespace
