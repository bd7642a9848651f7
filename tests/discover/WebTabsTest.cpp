// The e-paper and services tabs: when the paper loads again, what a page's `openurl` opens, the
// blank page when built offline, and the services page's step back on leaving.
#include "DiscoverTestSupport.h"

#include "discover/BaiduFujinViewController.h"
#include "discover/BianmingViewController.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Reachability.h"
#include "shell/ZaravevViewController.h"

#include <QUrlQuery>

namespace {

// Fixture for the paper tab (index 1) and the services tab (index 2), with helpers that drive each
// tab's FakeWebView. TearDown clears the reachability probe after every test.
class WebTabsTest : public DiscoverAreaTest
{
protected:
    void TearDown() override
    {
        // The offline test's probe captures a local flag by reference, so clearing it here keeps
        // later tests from calling a lambda whose flag is gone.
        Reachability::setProbe({});
        DiscoverAreaTest::TearDown();
    }
    // qobject_cast gives null when the page's view is not a FakeWebView, and the helpers below use
    // the result directly.
    static FakeWebView *fake(WebTabPage *page) { return qobject_cast<FakeWebView *>(page->web()); }
    // The page the tab asked for finishes loading, so the bridge stands in it.
    static void finish(WebTabPage *page)
    {
        // A full start-then-finish cycle, so the page counts as loaded before any handler is
        // called on it.
        fake(page)->startLoad();
        fake(page)->finishLoad();
    }
    // The reader taps the page.
    static void tapPage(WebTabPage *page) { QTest::mouseClick(page->web(), Qt::LeftButton, {}, QPoint(40, 40)); }
    // Counts the ZaravevViewController screens on the slider's stack, adding one per match; each
    // link a tab opens pushes one.
    int webPagesOpen() const
    {
        int n = 0;
        for (ViewController *screen : slider()->navigationController()->viewControllers())
            n += qobject_cast<ZaravevViewController *>(screen) != nullptr;
        return n;
    }
};

// Only the day-of-the-month number is compared, never the month or year.
TEST(PaperDay, ReloadsOnlyWhenTheDayOfTheMonthDiffers)
{
    FreshDataFolder data;
    // A missing record always reloads. The 7th recorded stays put on 7 January because only the
    // day number matches, while "31" against 1 December differs and reloads.
    const struct { const char *recorded; QDate today; bool reloads; } cases[] = {
        {"7", QDate(2026, 12, 7), false},
        {"7", QDate(2026, 12, 8), true},
        {nullptr, QDate(2026, 12, 7), true},
        {"7", QDate(2027, 1, 7), false}, // same day of the next month
        {"31", QDate(2026, 12, 1), true},
    };
    for (const auto &c : cases) {
        // Each case sets or removes the key first, so no case inherits the day left by the one
        // before.
        if (c.recorded)
            Preferences::instance().setString(QStringLiteral("papercurday"), QString::fromLatin1(c.recorded));
        else
            Preferences::instance().remove(QStringLiteral("papercurday"));
        // The recorded day and the date are streamed on failure so the failing case can be told
        // apart.
        EXPECT_EQ(BaiduFujinViewController::isReloadPaper(c.today), c.reloads)
            << (c.recorded ? c.recorded : "-") << " " << c.today.toString().toStdString();
    }
    // Writing 9 December stores the bare day number "9", both in the preferences and in
    // PaperDayInfo.plist in the documents folder.
    BaiduFujinViewController::writeCurrentTime(QDate(2026, 12, 9));
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("papercurday")), QStringLiteral("9"));
    const auto plist = PropertyList::read(DataFolders::documentsFile(QStringLiteral("PaperDayInfo.plist")));
    ASSERT_TRUE(plist);
    // The plist holds that one key and nothing else.
    EXPECT_EQ(*plist, (QVariantMap{{QStringLiteral("papercurday"), QStringLiteral("9")}}));
}

TEST(OpenUrlData, SplitsAtTheFirstAtSign)
{
    // Either side may be empty. Data with no '@', or empty data, gives no value at all.
    const struct { const char *data; bool parsed; const char *title, *address; } cases[] = {
        {"头版@http://x/a", true, "头版", "http://x/a"},
        {"t@http://x/p?mail=a@b.cn&u=c@d", true, "t", "http://x/p?mail=a@b.cn&u=c@d"},
        {"t@", true, "t", ""},
        {"@http://x/", true, "", "http://x/"},
        {"no separator", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto &c : cases) {
        // The result is optional; title and address are read only when it holds a value.
        const auto parts = WebTabPage::splitOpenUrl(QString::fromUtf8(c.data));
        ASSERT_EQ(parts.has_value(), c.parsed) << c.data;
        if (parts) {
            EXPECT_EQ(parts->title, QString::fromUtf8(c.title)) << c.data;
            EXPECT_EQ(parts->address, QString::fromUtf8(c.address)) << c.data;
        }
    }
}

// The paper tab counts ClickPaperPagePhoto for every openurl after a tap, even when nothing opens.
// The services tab counts ClickWeatherIcon only for 中国天气 data, parsed or not.
TEST_F(WebTabsTest, OpenUrlOpensThePageAndCountsByTab)
{
    const struct {
        int tab;
        const char *data;
        const char *opens;     // the address of the pushed page; null: nothing opens
        const char *event;     // null: no event
    } cases[] = {
        {1, "头版@http://127.0.0.1:9/p?a=1@2", "http://127.0.0.1:9/p?a=1@2", "ClickPaperPagePhoto"},
        {1, "头版@", nullptr, "ClickPaperPagePhoto"},
        {1, "no separator", nullptr, "ClickPaperPagePhoto"},
        {1, "头版@javascript:alert(1)", nullptr, "ClickPaperPagePhoto"}, // only http(s) leaves the page
        {2, "中国天气@http://127.0.0.1:9/w", "http://127.0.0.1:9/w", "ClickWeatherIcon"},
        {2, "公交查询@http://127.0.0.1:9/b", "http://127.0.0.1:9/b", nullptr},
        {2, "中国天气", nullptr, "ClickWeatherIcon"},
    };
    // Both tabs are built by the launch; the loop reuses them across cases.
    launchToMainScreen();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.data) + " on tab " + std::to_string(c.tab));
        WebTabPage *page = c.tab == 1 ? tab<BaiduFujinViewController>(1)->page() : tab<BianmingViewController>(2)->page();
        ASSERT_TRUE(page);
        // The handler is called on the loaded page, where the bridge stands.
        finish(page);
        // Only events logged after this index are compared, so earlier cases' events don't count.
        const qsizetype eventsBefore = analytics.events().size();
        ViewController *before = top();
        // Opening needs a recent reader tap, so each case taps before the page asks.
        tapPage(page);
        fake(page)->callAppHandler(QStringLiteral("openurl"), QString::fromUtf8(c.data));
        // Gives the push time on the test clock before the top screen is checked.
        clock.advance(400);
        if (c.opens) {
            auto *opened = qobject_cast<ZaravevViewController *>(top());
            ASSERT_TRUE(opened && top() != before);
            EXPECT_EQ(opened->urllink, QString::fromUtf8(c.opens));
            // Popped without animation so the next case's `before` is the tab's screen again.
            slider()->navigationController()->popViewControllerAnimated(false);
        } else {
            EXPECT_EQ(top(), before);
        }
        EXPECT_EQ(analytics.events().mid(eventsBefore), c.event ? QStringList{QString::fromUtf8(c.event)} : QStringList{});
    }
    WebTabPage *services = tab<BianmingViewController>(2)->page();
    // clickcount logs its argument as the event name without any parsing.
    fake(services)->callAppHandler(QStringLiteral("clickcount"), QStringLiteral("ClickBusQuery"));
    EXPECT_TRUE(analytics.events().contains(QStringLiteral("ClickBusQuery")));
}

// A page the tab moved on to off the allow-list gets nothing done; the group's own page opens
// one screen per reader tap, however often it asks.
TEST_F(WebTabsTest, OnlyTheGroupsPagesAreHeardAndOnlyOnceATap)
{
    launchToMainScreen();
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        WebTabPage *page = index == 1 ? tab<BaiduFujinViewController>(1)->page() : tab<BianmingViewController>(2)->page();
        ASSERT_TRUE(page);
        finish(page);
        const QString link = QStringLiteral("头版@") + server->baseUrl() + QStringLiteral("/web/page.html");
        const QUrl own(server->baseUrl() + QStringLiteral("/lzckdzb/"));
        // When a link opens, the paper tab also logs ClickPaperPagePhoto before Chosen; services
        // logs only Chosen.
        const QStringList opened = index == 1 ? QStringList{QStringLiteral("ClickPaperPagePhoto"), QStringLiteral("Chosen")}
                                              : QStringList{QStringLiteral("Chosen")};
        // waitMs: how long after the tap the page asks.
        struct Case { const char *label; QUrl at; bool tapped; int waitMs; int opens; QStringList events; };
        // Waiting exactly WebView::TapAllowanceMs still opens, while 60 seconds does not. Without
        // a recent tap, openurl is ignored and logs nothing, though clickcount still logs Chosen.
        // A page elsewhere logs nothing.
        const Case cases[] = {
            {"elsewhere", QUrl(QStringLiteral("http://evil.example/paper.html")), true, 0, 0, {}},
            {"the group's page, no tap", own, false, 0, 0, {QStringLiteral("Chosen")}},
            {"the group's page, a tap", own, true, 0, 1, opened},
            {"the group's page, a second after a tap", own, true, WebView::TapAllowanceMs, 1, opened},
            {"the group's page, long after a tap", own, true, 60 * 1000, 0, {QStringLiteral("Chosen")}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.label);
            // The fake moves to the case's page, so the check is made against that address.
            fake(page)->visit(c.at);
            const qsizetype eventsBefore = analytics.events().size();
            // The count is taken relative to `before`, since screens from earlier cases may still
            // be stacked.
            const int before = webPagesOpen();
            if (c.tapped)
                tapPage(page);
            clock.advance(c.waitMs);
            // Forty requests after one tap still open at most one screen and log
            // ClickPaperPagePhoto at most once.
            for (int i = 0; i < 40; ++i)
                fake(page)->callAppHandler(QStringLiteral("openurl"), link);
            fake(page)->callAppHandler(QStringLiteral("clickcount"), QStringLiteral("Chosen"));
            clock.advance(400);
            EXPECT_EQ(webPagesOpen() - before, c.opens);
            EXPECT_EQ(analytics.events().mid(eventsBefore), c.events);
        }
        // Pops back to the root so the next tab starts from a bare stack.
        while (slider()->navigationController()->viewControllers().size() > 1)
            slider()->navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(WebTabsTest, OfflineAtBuildShowsTheBlankPageUntilReloadFindsTheNetwork)
{
    bool online = false;
    // The probe reads `online` by reference, so flipping the flag changes reachability between
    // reload attempts.
    Reachability::setProbe([&online] { return online; });
    launchToMainScreen();
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        WebTabPage *page = index == 1 ? tab<BaiduFujinViewController>(1)->page() : tab<BianmingViewController>(2)->page();
        ASSERT_TRUE(page);
        // Built while offline, the tab shows the blank page and has loaded nothing.
        EXPECT_TRUE(page->showsBlankPage());
        EXPECT_TRUE(fake(page)->loadedUrls().isEmpty());
        if (index == 1)
            shoot(QStringLiteral("epaper-offline.png"));
        online = false;
        // A reload while still offline keeps the blank page and loads nothing.
        page->reloadFromBlankPage();
        // Runs the queued work so the reload's outcome shows before the checks.
        Dispatch::drain();
        EXPECT_TRUE(page->showsBlankPage());
        EXPECT_TRUE(fake(page)->loadedUrls().isEmpty());
        online = true;
        page->reloadFromBlankPage();
        Dispatch::drain();
        EXPECT_FALSE(page->showsBlankPage());
        ASSERT_EQ(fake(page)->loadedUrls().size(), 1);
        // Once online, exactly one load is made, and it goes to the page's own address.
        EXPECT_EQ(fake(page)->loadedUrls().first().toString(), page->address());
        online = false;
    }
}

// Leaving the paper tab and coming back runs the day check; a reload also records the new day.
TEST_F(WebTabsTest, PaperReloadsOnceAfterTheDayChanges)
{
    launchToMainScreen();
    BaiduFujinViewController *paper = tab<BaiduFujinViewController>(1);
    ASSERT_TRUE(paper);
    FakeWebView *web = fake(paper->page());
    EXPECT_TRUE(web->loadedUrls().last().path().endsWith(QStringLiteral("/lzckdzb/")));
    // The launch recorded today's day number when it loaded the paper.
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("papercurday")), QString::number(QDate::currentDate().day()));
    const qsizetype loads = web->loadedUrls().size();

    // Switching to tab 0 and back to tab 1 is what triggers the check.
    tabs()->selectedIndex(0);
    tabs()->selectedIndex(1);
    EXPECT_EQ(web->loadedUrls().size(), loads); // same day: no reload

    // A recorded day that is not today stands for a day change during the run.
    Preferences::instance().setString(QStringLiteral("papercurday"), QString::number(QDate::currentDate().day() % 28 + 1));
    // day % 28 + 1 always differs from today: the 28th gives 1, the 31st gives 4 and the 5th gives
    // 6.
    tabs()->selectedIndex(0);
    tabs()->selectedIndex(1);
    // The differing day causes exactly one reload.
    EXPECT_EQ(web->loadedUrls().size(), loads + 1);
    tabs()->selectedIndex(0);
    tabs()->selectedIndex(1);
    EXPECT_EQ(web->loadedUrls().size(), loads + 1); // the new day was recorded with the reload
}

// Leaving the services tab steps its page back once and ends the "便民" page in analytics; its right
// button reloads.
TEST_F(WebTabsTest, ServicesGoBackOneStepOnLeavingAndReloadOnItsButton)
{
    launchToMainScreen();
    BianmingViewController *services = tab<BianmingViewController>(2);
    ASSERT_TRUE(services);
    FakeWebView *web = fake(services->page());
    // The services tab first loads list.php with cid=182.
    EXPECT_EQ(web->loadedUrls().last().path(), QStringLiteral("/list.php"));
    EXPECT_EQ(QUrlQuery(web->loadedUrls().last()).queryItemValue(QStringLiteral("cid")), QStringLiteral("182"));
    finish(services->page());
    // Two visits after the first load leave a history to step back through.
    web->visit(QUrl(server->baseUrl() + QStringLiteral("/web/page.html?step=1")));
    web->visit(QUrl(server->baseUrl() + QStringLiteral("/web/page.html?step=2")));
    shoot(QStringLiteral("services.png"));

    // Selecting tab 3 leaves services, which goes back exactly one step rather than to the start.
    tabs()->selectedIndex(3);
    EXPECT_EQ(web->backCount(), 1);
    tabs()->selectedIndex(2);
    // The page end was logged when the tab was left.
    EXPECT_TRUE(analytics.pageEnds().contains(QStringLiteral("便民")));

    // The right button reloads the current page rather than loading the list again.
    services->rightBtn()->click();
    EXPECT_EQ(web->reloadCount(), 1);
}

}
