// The news home against the stand-in server: page kinds, rebuilds, column selection, the city
// offer and the store version check.
#include "affairs/TipOffViewController.h"
#include "affairs/XZViewController.h"
#include "home/DingyueNewsController.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "HomeTestSupport.h"
#include "participation/PhotographIndexController.h"
#include "platform/controllers/AlertView.h"
#include "platform/core/AppConfig.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "server/DemoContent.h"
#include "shell/ClassRegistry.h"
#include "support/AccessibleWalk.h"
#include "ui/EaseBlankPageView.h"
#include "ui/LandscapeTableView.h"
#include "ui/SegmentTableView.h"
#include "utils/ApplicationUtils.h"

#include <memory>

namespace {

class HomeViewControllerTest : public HomeServerTest
{
protected:
    // Clears the once-per-run locating state so each case starts as a new run, and disables the
    // location provider so no city offer appears unless a case turns it on. Setting
    // isNewsFirstLogin to "1" keeps the first-run hint away; the hint test removes it.
    void SetUp() override
    {
        HomeServerTest::SetUp();
        HomeViewController::resetLocatingForTests();
        LocationProvider::setCurrent(&location);
        location.enabled = false;
        setPref("isNewsFirstLogin", QStringLiteral("1"));
    }
    void TearDown() override
    {
        // Open alerts are dismissed with button 0 before the home is destroyed, so no alert
        // outlives the screen that raised it.
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        Dispatch::drain();
        home.reset();
        LocationProvider::setCurrent(nullptr);
        HomeServerTest::TearDown();
    }
    HomeViewController *openHome()
    {
        Dispatch::drain(); // the previous home's pages finish their background work first
        // reset stores the new home first and then disposes and deletes the previous one through
        // DisposeScreen.
        home.reset(new HomeViewController);
        // The 375 x 667 size is what the geometry checks rely on: the content table under the
        // 64-pixel bar is 375 x 603.
        home->view()->resize(375, 667);
        // Drains the work the new home queued, such as the column request, so the case sees its
        // settled state.
        Dispatch::drain();
        return home.get();
    }
    QStringList pageClasses() const
    {
        QStringList names;
        // Class names in bar order, so a case can check which page kind each column built.
        for (ViewController *page : home->controllerArray())
            names << QString::fromLatin1(page->metaObject()->className());
        return names;
    }
    static QStringList alertTitles()
    {
        QStringList titles;
        for (AlertView *alert : AlertView::visibleAlerts())
            titles << alert->title();
        return titles;
    }

    FakeLocationProvider location;
    ScreenPtr<HomeViewController> home;
};

TEST_F(HomeViewControllerTest, PagesByColumnIdFromTheServersColumnList)
{
    openHome();
    // Exactly one column request is made, and its form holds only the action and version.
    ASSERT_EQ(server().requestsFor(QStringLiteral("get_dingyue_list")).size(), 1u);
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_dingyue_list"))[0].form,
              (QMap<QString, QString>{{"action", "get_dingyue_list"}, {"version", "3.9"}}));
    EXPECT_EQ(home->segmentTable()->cellDataSource(),
              (QStringList{"要闻", "汐城", "订阅", "岑问", "光影", "政声", "财经", "文旅"}));
    // The page kind of each column follows its id in the server list: the third column builds the
    // subscription page and the fourth to sixth build the other three special pages.
    EXPECT_EQ(pageClasses(), (QStringList{"NewsVController", "NewsVController", "DingyueNewsController",
                                          "TipOffViewController", "PhotographIndexController", "XZViewController",
                                          "NewsVController", "NewsVController"}));
    auto *news = qobject_cast<NewsVController *>(home->controllerArray().at(0));
    EXPECT_EQ(news->classid, "2361");
    EXPECT_EQ(news->cloumnName, "要闻");
    EXPECT_EQ(news->lunboid, "2691");
    EXPECT_EQ(qobject_cast<NewsVController *>(home->controllerArray().at(6))->lunboid, ""); // stored as "(null)"
    // The first column's ids are written to preferences; the news-page tests show firstclassId
    // deciding when a page's caches are written.
    EXPECT_EQ(pref("firstclassId"), "2361");
    EXPECT_EQ(pref("firstfoucusId"), "2691");
    EXPECT_EQ(home->contentTable()->cellDataSource(), home->controllerArray());
    // The pager starts below the 64-pixel bar: 667 - 64 = 603.
    EXPECT_EQ(home->contentTable()->geometry(), QRect(0, 64, 375, 603));

    // The kind goes by id alone, whatever the title says.
    const struct {
        const char *classid;
        const char *title;
        const char *page;
    } cases[] = {{"2", "要闻", "DingyueNewsController"}, {"2408", "订阅", "TipOffViewController"},
                 {"2736", "政声", "PhotographIndexController"}, {"2637", "光影", "XZViewController"},
                 {"2373", "问政", "NewsVController"}, {"20", "订阅", "NewsVController"}};
    // Each case builds a page straight from a column, with no home; ids 2, 2408, 2736 and 2637
    // give the special pages, while 2373 and 20 give the news page even under special titles.
    for (const auto &c : cases) {
        ScreenPtr<ViewController> page(HomeViewController::pageForColumn(
            column(QString::fromLatin1(c.classid), QString::fromUtf8(c.title), "1")));
        ASSERT_TRUE(page) << c.classid;
        EXPECT_STREQ(page->metaObject()->className(), c.page) << c.classid;
    }
}

TEST_F(HomeViewControllerTest, ColumnNotificationsRebuildBarAndPagesFromTheShownColumns)
{
    // Both notification names must lead to the same rebuild, so the case runs once for each name,
    // starting from freshly stored columns.
    for (const char *name : {"NotificationAddLanmu", "NoticeReloadColumnName"}) {
        SCOPED_TRACE(name);
        // Column 2368 has subscribe "0", so only four of the five stored columns get pages.
        storeColumns({column("2361", "要闻", "1", "2691", 0), column("2365", "财经", "1", "", 1),
                      column("2366", "文旅", "1", "", 2), column("2367", "体育", "1", "", 3),
                      column("2368", "科教", "0", "", 4)});
        ApplicationUtils::writeAppUseTypeDate(QStringLiteral("hasUsed"));
        goOffline(); // the stored columns are shown as they are
        openHome();
        ASSERT_EQ(home->controllerArray().size(), 4);
        // Selecting index 3 first lets the rebuild show that it resets the selection to 0.
        home->barSelectedIndexChanged(3);
        EXPECT_EQ(home->currentIndex(), 3);
        const QList<ViewController *> before = home->controllerArray();

        // 2368 is now subscribed, so the rebuilt bar reflects subscribe values read at the time of
        // the notification.
        storeColumns({column("2388", "汐城", "1", "2718", 0), column("2368", "科教", "1", "", 1)});
        NotificationCenter::instance().post(QString::fromLatin1(name));
        EXPECT_EQ(home->segmentTable()->cellDataSource(), (QStringList{"汐城", "科教"}));
        ASSERT_EQ(home->controllerArray().size(), 2);
        // The first page is a new object, not one kept from before the rebuild.
        EXPECT_FALSE(before.contains(home->controllerArray().at(0)));
        EXPECT_EQ(home->contentTable()->cellDataSource(), home->controllerArray());
        EXPECT_EQ(home->currentIndex(), 0);
        EXPECT_EQ(home->segmentTable()->lastIndex(), 0);
        EXPECT_EQ(home->dingyueItems().size(), 2);
        EXPECT_EQ(pref("firstclassId"), "2361"); // only the first build writes it
        // Online again before the next name or the teardown.
        Reachability::setProbe({});
    }
}

// The shade beside the menu picture and the one beside the "+" are wider places to tap for the
// buttons they lie against: a reader hears each button once, the keyboard stops at each once,
// and the shades still show and take a finger's press.
TEST_F(HomeViewControllerTest, ShadesBesideTheMenuAndThePlusAreReadAndFocusedAsTheirButtons)
{
    openHome();
    home->view()->show();
    // The walk records every accessible object and the name of each actionable one. A shade
    // exposed as its own control would therefore appear as a second name or as an object in the
    // tree.
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(home->view());
    ASSERT_TRUE(tree);
    QStringList read;
    QList<QObject *> objects;
    AccessibleWalk::visit(tree, [&](QAccessibleInterface *iface, int) {
        objects << iface->object();
        if (AccessibleWalk::isActionable(iface))
            read << iface->text(QAccessible::Name);
    });
    const QList<QWidget *> stops = KeyFocus::chain(home->view());
    const struct { const char *shade; const char *name; } cases[] = {
        {"leftShade", "菜单"},
        {"rightShade", "栏目订阅"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shade);
        // Shades are found by object name among the view's direct children only.
        auto *shade = home->view()->findChild<Button *>(QString::fromLatin1(c.shade), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(shade);
        EXPECT_TRUE(shade->isVisible());
        EXPECT_TRUE(shade->isEnabled());
        // partOf maps the shade to the button it widens; the checks that follow require that
        // button, and not the shade, in the accessible tree and the focus chain.
        QWidget *button = Accessible::partOf(shade);
        ASSERT_TRUE(button);
        EXPECT_EQ(Accessible::nameOf(button), QString::fromUtf8(c.name));
        EXPECT_EQ(read.count(QString::fromUtf8(c.name)), 1) << read.join(u',').toStdString();
        EXPECT_FALSE(objects.contains(shade));
        EXPECT_TRUE(stops.contains(button));
        EXPECT_FALSE(stops.contains(shade));
    }
}

TEST_F(HomeViewControllerTest, ChangeLanmuSelectsAShownColumnOnly)
{
    openHome();
    // Column 2365 sits at index 6 in the server list, so selecting it moves the pager and the bar
    // there.
    NotificationCenter::instance().post(QStringLiteral("NotificationChangeLanmu"), nullptr, {{"ClassID", "2365"}});
    EXPECT_EQ(home->currentIndex(), 6);
    EXPECT_EQ(home->segmentTable()->lastIndex(), 6);
    // Ids that match no shown column, including an empty one, leave the selection at 6.
    for (const char *id : {"2367", "9999", ""}) {
        NotificationCenter::instance().post(QStringLiteral("NotificationChangeLanmu"), nullptr, {{"ClassID", id}});
        EXPECT_EQ(home->currentIndex(), 6) << id;
    }
}

TEST_F(HomeViewControllerTest, LocatedCityDecidesTheOffer)
{
    // A located city whose name, without its last character, is one of these titles gets no offer,
    // as the last case shows.
    const QStringList shown{"要闻", "汐城", "岚溪"};
    const struct {
        const char *province;
        const char *locality;
        const char *stored;
        const char *city;
        const char *storesLocality;
        const char *change;
    } cases[] = {
        {"岑州省", "梧陂市", "", "梧陂市", "梧陂市", "channge"},      // first location, in the province
        {"海东省", "远港市", "", "远港市", "远港市", "notchannge"},   // first location, elsewhere
        {"岑州省", "溪南自治州", "", "溪南", "溪南", "channge"},
        {"岑州省", "梧陂市", "汐城市", "梧陂市", nullptr, "channge"},  // moved within the province
        {"海东省", "远港市", "汐城市", "远港市", nullptr, "notchannge"},
        {"岑州省", "汐城市", "汐城市", "汐城市", nullptr, "notchannge"}, // still where it was
        {"岑州省", "岚溪市", "汐城市", "岚溪市", nullptr, "notchannge"}, // its city is a shown column
    };
    // decideCity takes the placemark, the stored city and the shown titles. It returns the city,
    // the locality to store (none when a city was already stored) and the offer flag.
    for (const auto &c : cases) {
        Placemark place;
        place.administrativeArea = QString::fromUtf8(c.province);
        place.locality = QString::fromUtf8(c.locality);
        const auto d = HomeViewController::decideCity(place, QString::fromUtf8(c.stored), shown);
        EXPECT_EQ(d.city, QString::fromUtf8(c.city)) << c.locality;
        EXPECT_EQ(d.locality, c.storesLocality ? std::optional<QString>(QString::fromUtf8(c.storesLocality))
                                               : std::nullopt)
            << c.locality;
        EXPECT_EQ(d.cityChannge, QString::fromLatin1(c.change)) << c.locality;
    }
}

TEST_F(HomeViewControllerTest, LocatingStoresThePlaceAndTheOfferShowsOnceOnTheCapitalsColumn)
{
    Placemark place;
    place.country = "中国";
    place.administrativeArea = "岑州省";
    place.locality = "梧陂市";
    place.thoroughfare = "湖滨路";
    place.latitude = 25.5;
    place.longitude = 119.25;
    // With the provider on, openHome locates once, and the place fills the preferences checked
    // below.
    location.enabled = true;
    location.place = place;
    openHome();
    EXPECT_EQ(location.locateCalls, 1);
    EXPECT_EQ(pref("city"), "梧陂市");
    EXPECT_EQ(pref("province"), "岑州省");
    EXPECT_EQ(pref("thoroughfare"), "湖滨路");
    // Coordinates are stored with six decimals, so 25.5 reads back as 25.500000.
    EXPECT_EQ(pref("curLatitude"), "25.500000");
    EXPECT_EQ(pref("curLongitude"), "119.250000");
    EXPECT_EQ(pref("locality"), "梧陂市");
    EXPECT_EQ(pref("cityChannge"), "channge");

    // On the first column no offer shows, even with cityChannge set to "channge".
    home->barSelectedIndexChanged(0); // 要闻
    EXPECT_TRUE(alertTitles().isEmpty());
    home->controllerArray().at(1)->view(); // the capital's page is in view and loaded
    Dispatch::drain();
    // Swiping to the capital's column raises the offer.
    home->contentSelectedIndexChanged(1); // 汐城, by a swipe
    ASSERT_EQ(alertTitles(), QStringList{"城市切换"});
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->tag(), HomeViewController::CityAlertTag);
    EXPECT_EQ(alert->message(), "当前城市为梧陂市，切换进行查看当前城市新闻!");
    EXPECT_EQ(alert->buttonTitle(0), "忽略");
    EXPECT_EQ(alert->buttonTitle(1), "切换");

    // Cleared so that only the requests caused by accepting the offer are counted.
    server().clearRequests();
    // Button 1 accepts: the flag turns to notchannge, the city's ids and short name are stored,
    // and the capital's page reloads with class 2391.
    alert->dismissWithClickedButtonIndex(1);
    Dispatch::drain();
    EXPECT_EQ(pref("cityChannge"), "notchannge");
    EXPECT_EQ(pref("realClassid"), "2391");
    EXPECT_EQ(pref("realFocusid"), "2721");
    EXPECT_EQ(pref("cityName"), "梧陂");
    // The capital's page shows the city now.
    ASSERT_EQ(pageRequests().size(), 1u);
    EXPECT_EQ(pageRequests()[0].form.value("classid"), "2391");

    // Once per run, by tap as by swipe.
    setPref("cityChannge", QStringLiteral("channge"));
    home->barSelectedIndexChanged(1);
    home->contentSelectedIndexChanged(1);
    EXPECT_TRUE(alertTitles().isEmpty());
    // Locating happens once per run, whatever the homes.
    openHome();
    EXPECT_EQ(location.locateCalls, 1);
}

TEST_F(HomeViewControllerTest, StoreOffersOnlyAGenuinelyNewerVersion)
{
    const struct {
        const char *store;
        const char *own;
        bool newer;
    } cases[] = {{"3.10", "3.9", true},   {"3.9", "3.10", false}, {"3.9.1", "3.9.0", true}, {"3.9", "3.9.0", false},
                 {"4", "3.9.0", true},    {"3.9.0", "3.9.0", false}, {"", "3.9", false},   {"3.x", "3.9", false}};
    for (const auto &c : cases)
        EXPECT_EQ(HomeViewController::isNewerVersion(QString::fromLatin1(c.store), QString::fromLatin1(c.own)), c.newer)
            << c.store << " vs " << c.own;

    // Points the store lookup at the test server, so each openHome below asks it for the version
    // set in the server's state.
    AppConfig::instance().setValue(QStringLiteral("STORE_LOOKUP_URL"), server().baseUrl() + "/lookup");
    // The home is reopened for each store version, and only 3.10.0 raises the version alert.
    for (const char *store : {"3.9.0", "", "3.10.0"}) {
        SCOPED_TRACE(store);
        server().content().setState(QStringLiteral("storeVersion"), QString::fromLatin1(store));
        openHome();
        const bool offered = QString::fromLatin1(store) == QLatin1String("3.10.0");
        EXPECT_EQ(alertTitles(), offered ? QStringList{"新版本"} : QStringList{});
    }
    // The last home, opened for 3.10.0, holds the alert checked here.
    EXPECT_EQ(AlertView::visibleAlerts().first()->tag(), HomeViewController::VersionAlertTag);
    EXPECT_EQ(AlertView::visibleAlerts().first()->buttonTitle(1), "立即更新");
    // The lookup passes the configured store app id as its id query item.
    EXPECT_EQ(server().requestsTo("/lookup").back().queryItems.value("id"),
              AppConfig::instance().value(QStringLiteral("STORE_APP_ID")));
}

TEST_F(HomeViewControllerTest, FirstRunHintLiesOverTheHomeForFiveSecondsOrUntilTapped)
{
    // Without the flag this start counts as the first run, so the home shows the hint.
    Preferences::instance().remove(QStringLiteral("isNewsFirstLogin"));
    AppWindow::instance()->show();
    goOffline();
    openHome();
    ASSERT_TRUE(home->hintOverlay());
    // The home's own: it dims the home and nothing pushed over it.
    EXPECT_EQ(home->hintOverlay()->parentWidget(), home->view());
    home->view()->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(home->hintOverlay()->geometry(), home->view()->rect());
    // One millisecond short of HintMs the overlay is still there; the next millisecond removes it,
    // and the flag is written back as "1".
    clock.advance(HomeViewController::HintMs - 1);
    EXPECT_TRUE(home->hintOverlay());
    clock.advance(1);
    EXPECT_FALSE(home->hintOverlay());
    EXPECT_EQ(pref("isNewsFirstLogin"), "1");

    // With the flag written, a second home shows no hint.
    openHome();
    EXPECT_FALSE(home->hintOverlay());
}


// How a start meets its server, and whether the home then stands empty with the error page.
struct ColumnStart
{
    const char *name;
    // Which columns are stored beforehand: none, subscribed ones, or ones all marked unsubscribed.
    enum Stored { None, Shown, NoneShown } stored;
    enum Server { Answers, ErrorStatus, NotJson, SaysNo, Offline } server;
    // Whether the error page is expected.
    bool page;
    std::vector<const char *> titles; // the bar
};

// Names each parameter by its name field in failure output.
void PrintTo(const ColumnStart &c, std::ostream *os) { *os << c.name; }

class HomeStartTest : public HomeViewControllerTest, public ::testing::WithParamInterface<ColumnStart>
{
};

// The error page stands on a home left empty because its columns did not come, whatever way they
// failed; stored columns are shown as they are with no page, and columns that came take none.
TEST_P(HomeStartTest, TheErrorPageStandsOnlyOnAnEmptyHomeWhoseColumnsDidNotCome)
{
    const ColumnStart &c = GetParam();
    // Columns are stored, and the app marked as used, only for the stored starts; both columns get
    // subscribe "1" or both get "0".
    if (c.stored != ColumnStart::None) {
        const QString shown = c.stored == ColumnStart::Shown ? QStringLiteral("1") : QStringLiteral("0");
        storeColumns({column("2361", "要闻", shown, "2691", 0), column("2365", "财经", shown, "", 1)});
        ApplicationUtils::writeAppUseTypeDate(QStringLiteral("hasUsed"));
    }
    const QString script = QString::fromLatin1(StandInServer::kContentScript);
    // Only the column-list request, matched by its action field, gets the failing behaviour; other
    // requests are answered.
    const auto refuse = [&](const Behaviour &b) {
        server().setBehaviourWhere(script, QStringLiteral("action"), QStringLiteral("get_dingyue_list"), b);
    };
    switch (c.server) {
    case ColumnStart::Answers: break;
    case ColumnStart::ErrorStatus: refuse(Behaviour::status500()); break;
    case ColumnStart::NotJson: refuse(Behaviour::notJson()); break;
    case ColumnStart::SaysNo: refuse(Behaviour::fixed(StandInReply::refused(QStringLiteral("系统维护中")))); break;
    // Offline, no column request is sent at all.
    case ColumnStart::Offline: goOffline(); break;
    }
    openHome();

    QStringList titles;
    for (const char *t : c.titles)
        titles << QString::fromUtf8(t);
    EXPECT_EQ(home->segmentTable()->cellDataSource(), titles);
    EaseBlankPageView *page = home->loadFailurePage();
    // The page must exist exactly when expected; the remaining checks run only when it does.
    ASSERT_EQ(page != nullptr, c.page);
    if (!page)
        return;
    EXPECT_EQ(page->pictureName(), QStringLiteral("blankpage_image_loadFail"));
    EXPECT_EQ(page->tipLabel()->text(), QStringLiteral("网络貌似出了点差错\n真忧伤呢"));
    ASSERT_TRUE(page->reloadButton());
    EXPECT_TRUE(page->reloadButton()->isVisibleTo(home->view()));
    EXPECT_EQ(Accessible::nameOf(page->reloadButton()), QStringLiteral("重新加载"));
    // A notice, over the pager's place: under the bar and its buttons.
    EXPECT_EQ(page->accessibleName(), QStringLiteral("网络貌似出了点差错，真忧伤呢"));
    // The page covers the pager's rectangle in home coordinates, leaving the bar above it
    // uncovered.
    EXPECT_EQ(QRect(page->mapTo(home->view(), QPoint(0, 0)), page->size()), home->contentTable()->geometry());
}

const std::vector<const char *> kServerColumns{"要闻", "汐城", "订阅", "岑问", "光影", "政声", "财经", "文旅"};

// The stored-but-unsubscribed start expects the error page like the first starts, since an empty
// bar is an empty home.
INSTANTIATE_TEST_SUITE_P(
    Starts, HomeStartTest,
    ::testing::Values(ColumnStart{"FirstServerErrorStatus", ColumnStart::None, ColumnStart::ErrorStatus, true, {}},
                      ColumnStart{"FirstServerNotJson", ColumnStart::None, ColumnStart::NotJson, true, {}},
                      ColumnStart{"FirstServerSaysNo", ColumnStart::None, ColumnStart::SaysNo, true, {}},
                      ColumnStart{"FirstOffline", ColumnStart::None, ColumnStart::Offline, true, {}},
                      ColumnStart{"StoredNoneShownServerErrorStatus", ColumnStart::NoneShown, ColumnStart::ErrorStatus,
                                  true, {}},
                      ColumnStart{"StoredServerErrorStatus", ColumnStart::Shown, ColumnStart::ErrorStatus, false,
                                  {"要闻", "财经"}},
                      ColumnStart{"StoredOffline", ColumnStart::Shown, ColumnStart::Offline, false, {"要闻", "财经"}},
                      ColumnStart{"FirstServerAnswers", ColumnStart::None, ColumnStart::Answers, false, kServerColumns}),
    [](const ::testing::TestParamInfo<ColumnStart> &info) { return std::string(info.param.name); });

} // namespace
