// The subscription feed against the stand-in server: the followed columns it sends, nothing
// before the first pull or drag, the drag that fetches ahead and the load-more that shows it,
// the banner's impression reports, the offline pull, and requests kept in line.
#include "DBHelper/DBUtils.h"
#include "home/DingyueNewsController.h"
#include "home/SubscribeViewController.h"
#include "HomeTestSupport.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/QHSliderViewController.h"

#include <QUrlQuery>

namespace {

ColumnItem treeItem(const char *classid, const char *parent, const char *flag, const char *defults)
{
    ColumnItem item;
    item.classid = QString::fromLatin1(classid);
    item.title = QStringLiteral("栏目") + item.classid.value();
    item.parentId = QString::fromLatin1(parent);
    item.flag = QString::fromLatin1(flag);
    item.defults = QString::fromLatin1(defults);
    return item;
}

QJsonObject feedItem(int n)
{
    return QJsonObject{{"ID", QString::number(n)}, {"ClassID", "2811"}, {"title", QStringLiteral("订阅稿件%1").arg(n)},
                       {"IsAtlas", n % 5 == 0 ? "7" : "0"}, {"IsBigPic", 0}, {"pic", ""}, {"show", "3"},
                       {"PublishTime", "1700000000"}};
}

class SubscriptionFeedTest : public HomeServerTest
{
protected:
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Analytics::setCurrent(&analytics);
        Screen::setSize(QSize(320, 568));
        // Three pages of ten; the banner list has one item with a tracker address and one whose
        // tracker is five characters long, too short to count.
        server().onAction(QStringLiteral("get_news_list"), [this](const RecordedRequest &r) {
            if (!r.form.contains(QStringLiteral("page"))) {
                const QJsonArray banner{
                    QJsonObject{{"ID", "b1"}, {"title", "焦点一"}, {"IsAtlas", "7"}, {"imptracker", server().baseUrl() + QStringLiteral("/t/imp?ad=b1")}},
                    QJsonObject{{"ID", "b2"}, {"title", "焦点二"}, {"IsAtlas", "0"}, {"imptracker", QStringLiteral("http:")}},
                };
                return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", banner}}}});
            }
            const int n = r.form.value(QStringLiteral("page")).toInt();
            QJsonArray value;
            for (int i = 0; i < 10 && n < 3; ++i)
                value.append(feedItem(n * 10 + i + 1));
            return StandInReply::json(
                QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", value}, {"totalpages", 3}}}});
        });
        server().onPath(QStringLiteral("/t/imp"), [](const RecordedRequest &) { return StandInReply::ok(); });
    }
    void TearDown() override
    {
        feed.reset();
        HomeServerTest::TearDown();
        Analytics::setCurrent(nullptr);
        Screen::setSize(Screen::Default);
    }
    // The banner items whose impression reached the stand-in server, in order.
    QStringList reported()
    {
        QStringList out;
        for (const RecordedRequest &r : server().requestsTo(QStringLiteral("/t/imp")))
            out << QUrlQuery(r.query).queryItemValue(QStringLiteral("ad"));
        return out;
    }
    DingyueNewsController *open()
    {
        feed.reset(new DingyueNewsController);
        feed->classid = QStringLiteral("2");
        feed->cloumnName = QStringLiteral("订阅");
        feed->lunboid = QStringLiteral("2700");
        feed->view();
        return feed.get();
    }
    static void storeTree(const QList<ColumnItem> &items)
    {
        DBUtils::sharedManager()->clearAllColumnItems();
        for (const ColumnItem &i : items)
            DBUtils::sharedManager()->addSingleColumnItem(i);
    }
    QStringList pagesAsked()
    {
        QStringList out;
        for (const RecordedRequest &r : pageRequests())
            out << r.form.value(QStringLiteral("page"));
        return out;
    }
    void dragList()
    {
        emit feed->table_view()->dragStarted();
        Dispatch::drain();
    }
    void loadMore()
    {
        feed->loadMoreFooter()->beginRefreshing();
        Dispatch::drain();
    }
    void pull()
    {
        feed->refreshHeader()->beginRefreshing();
        Dispatch::drain();
    }

    Analytics analytics;
    ScreenPtr<DingyueNewsController> feed;
};

TEST_F(SubscriptionFeedTest, FollowedColumnsAreTheFixedOrSubscribedOnesOfTheTree)
{
    const struct {
        const char *name;
        QList<ColumnItem> tree;
        QString classstr;
    } cases[] = {
        {"no tree", {}, ""},
        {"a subscribed child under a plain parent", {treeItem("100", "1", "0", "0"), treeItem("101", "100", "0", "1")},
         "101,101,"},
        {"a lone fixed parent", {treeItem("100", "1", "1", "0")}, "100,"},
        {"a default child and a plain one",
         {treeItem("100", "1", "0", "0"), treeItem("101", "100", "1", "0"), treeItem("102", "100", "0", "0")},
         "101,101,"},
        {"a subscribed parent with a subscribed child",
         {treeItem("100", "1", "0", "1"), treeItem("101", "100", "0", "1"), treeItem("200", "1", "0", "0"),
          treeItem("201", "200", "0", "1")},
         "100,101,201,101,201,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeTree(c.tree);
        EXPECT_EQ(DingyueNewsController::classstr(), c.classstr);
    }

    // Sent with every page request, as it stands then.
    storeTree(cases[1].tree);
    open();
    pull();
    ASSERT_FALSE(pageRequests().empty());
    EXPECT_EQ(pageRequests().back().form, (QMap<QString, QString>{{"action", "get_news_list"},
                                                                   {"classid", "2"},
                                                                   {"page", "0"},
                                                                   {"limit", "10"},
                                                                   {"version", "3.9"},
                                                                   {"classstr", "101,101,"}}));
}

TEST_F(SubscriptionFeedTest, ADragFetchesAheadAndTheNextLoadMoreShowsItWithoutAsking)
{
    open();
    Dispatch::drain();
    EXPECT_TRUE(server().requests().empty()); // nothing before the reader pulls or drags
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 0);
    EXPECT_EQ(feed->headerButton()->currentTitle(), "+添加更多你感兴趣的项目");

    // The first drag fetches page 0 and shows nothing yet.
    dragList();
    EXPECT_EQ(pagesAsked(), QStringList{"0"});
    EXPECT_EQ(feed->newsItemFrames().size(), 10);
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 0);
    dragList(); // once per arming
    EXPECT_EQ(pagesAsked(), QStringList{"0"});

    // The load-more shows what came ahead... (page 0 is not "ahead": it asks for page 1)
    loadMore();
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "1"}));
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 20);

    // ...and the next drag fetches page 2, which the next load-more shows without a request.
    dragList();
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 20);
    loadMore();
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 30);
    EXPECT_EQ(feed->currentPage(), 3);

    // No adverts in the feed: an advert item is a standard row.
    EXPECT_EQ(feed->newsItemFrames().size(), 30);
    EXPECT_TRUE(std::dynamic_pointer_cast<IndexNewsItemFrame>(feed->newsItemFrames()[4]));
}

TEST_F(SubscriptionFeedTest, APullFetchesTheBannerForItsReportsAndPageZero)
{
    open();
    pull();
    const auto banner = server().requestsFor(QStringLiteral("get_news_list"));
    ASSERT_EQ(banner.size(), 2u);
    EXPECT_EQ(banner[0].form, (QMap<QString, QString>{{"action", "get_news_list"}, {"classid", "2700"}, {"version", "3.9"}}));
    EXPECT_EQ(pagesAsked(), QStringList{"0"});
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 10);
    EXPECT_EQ(feed->foucusData().size(), 2);
    EXPECT_EQ(reported(), QStringList{"b1"}); // once, and not the five-character tracker
    EXPECT_FALSE(feed->refreshHeader()->isRefreshing());
    EXPECT_TRUE(toasts(feed->view()).isEmpty());

    clock.advance(1000); // the refresh control slides away
    feed->view()->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(feed->view()->grab().save(testOutputPath(QStringLiteral("subscription-feed.png"))));
}

TEST_F(SubscriptionFeedTest, OfflineThePullSaysSoAndNeverCallsTheColumnEmpty)
{
    goOffline();
    open();
    pull();
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(toasts(feed->view()), QStringList{DingyueNewsController::OfflineText});
    loadMore();
    EXPECT_EQ(toasts(feed->view()).count(DingyueNewsController::OfflineText), 2);
    EXPECT_FALSE(toasts(feed->view()).contains(DingyueNewsController::EmptyColumnText));

    // Online with nothing followed and nothing served, the pull says the column is empty.
    Reachability::setProbe({});
    server().onAction(QStringLiteral("get_news_list"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", QJsonObject{{"value", QJsonArray()}}}});
    });
    pull();
    EXPECT_TRUE(toasts(feed->view()).contains(DingyueNewsController::EmptyColumnText));
}

TEST_F(SubscriptionFeedTest, APullDuringAPrefetchWaitsForItAndThePageCounterAdvancesOnce)
{
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(100));
    open();
    emit feed->table_view()->dragStarted(); // page 0 ahead, under way
    feed->refreshHeader()->beginRefreshing();
    Dispatch::drain();
    EXPECT_EQ(pagesAsked(), (QStringList{"0", "0"}));
    EXPECT_EQ(feed->currentPage(), 1);
    EXPECT_EQ(feed->table_view()->numberOfRows(0), 10);
    loadMore();
    EXPECT_EQ(pagesAsked().last(), "1");
}

TEST_F(SubscriptionFeedTest, TheHeaderButtonOpensTheSubscriptionCentre)
{
    open();
    // The side-menu container in the root navigation, as the app holds it.
    auto *nav = new NavigationController(QHSliderViewController::sharedSliderController());
    AppWindow::instance()->setRootViewController(nav);
    const int before = int(nav->viewControllers().size());
    feed->headerButton()->click();
    EXPECT_EQ(analytics.events(), QStringList{"ClickSubscribe"});
    ASSERT_EQ(nav->viewControllers().size(), before + 1);
    EXPECT_TRUE(qobject_cast<SubscribeViewController *>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
}

} // namespace
