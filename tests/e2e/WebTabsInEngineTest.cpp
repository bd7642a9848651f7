// The e-paper and services tabs drawn by the real page engine against the stand-in server: the
// pages load, and a link in the services page reaches the app through the bridge.
#include "discover/BaiduFujinViewController.h"
#include "discover/BianmingViewController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"
#include "support/PhoneSized.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <QWebEngineView>

namespace {

class WebTabsInEngineTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppConfig::instance().reset();
        startServer();
        WebView::setFactory({}); // the real engine
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    }
    template <class Screen>
    Screen *tab(int index)
    {
        tabs()->selectedIndex(index);
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(index));
        return nav ? qobject_cast<Screen *>(nav->viewControllers().value(0)) : nullptr;
    }
    static bool waitForPage(WebTabPage *page)
    {
        return waitForEngine([page] { return page->bridge()->pageReady() && page->bridge()->loadsInProgress() == 0; });
    }
    static QWidget *input(WebTabPage *page) { return qobject_cast<EngineWebView *>(page->web())->engineView()->focusProxy(); }
    int webPagesOpen() const
    {
        int n = 0;
        for (ViewController *screen : slider()->navigationController()->viewControllers())
            n += qobject_cast<ZaravevViewController *>(screen) != nullptr;
        return n;
    }
    // The app launched, the e-paper tab shown, its page loaded; null when the engine did not load it.
    WebTabPage *openPaper()
    {
        launchToMainScreen();
        delegate->getWindow()->show();
        BaiduFujinViewController *paper = tab<BaiduFujinViewController>(1);
        return paper && waitForPage(paper->page()) ? paper->page() : nullptr;
    }
    // The page screen a tap in a tab's page pushed, once it is in front; null when none came.
    ZaravevViewController *pushedPage()
    {
        NavigationController *nav = slider()->navigationController();
        const bool pushed = waitForEngine([&] { return qobject_cast<ZaravevViewController *>(nav->topViewController()) != nullptr; },
                                          appClock());
        return pushed ? qobject_cast<ZaravevViewController *>(nav->topViewController()) : nullptr;
    }
    // The window as the reader sees it, once its pages have drawn what they last changed (a page
    // said ready may not be on the screen yet).
    QImage shoot(const QString &name)
    {
        waitForPagesDrawn(delegate->getWindow());
        return AppTest::shoot(name);
    }
    // Lets the page's messages arrive and the app's pushes end: `ms` of the engine's own time.
    void settle(int ms) { letEngineRun(ms, appClock()); }
    // The app's clock following the engine's own time: a reader's tap is good for a second of the
    // app's time, which is the engine's second to get the page's call through.
    EngineTimeFollower appClock()
    {
        return [this](qint64 ms) { clock.advance(ms); };
    }
};

// A page whose one link asks the tab 40 times to open a page and counts an event of its naming.
QByteArray greedyPage(const QString &link)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>头版</title></head><body>"
                          "<a id=\"go\" href=\"#\" style=\"display:block;height:80px\" onclick=\"for (var i = 0; i < 40; ++i)"
                          " QiyuBridge.callHandler('openurl', '头版@%1'); QiyuBridge.callHandler('clickcount', 'PageChosen');"
                          " return false;\">头版</a></body></html>")
        .arg(link)
        .toUtf8();
}

TEST_F(WebTabsInEngineTest, PagesLoadAndAServiceLinkOpensItsPage)
{
    launchToMainScreen();
    delegate->getWindow()->show();

    BaiduFujinViewController *paper = tab<BaiduFujinViewController>(1);
    ASSERT_TRUE(paper);
    ASSERT_TRUE(waitForPage(paper->page()));
    EXPECT_EQ(paper->page()->web()->title(), QStringLiteral("鹭洲晨刊电子报"));
    shoot(QStringLiteral("epaper.png"));

    BianmingViewController *services = tab<BianmingViewController>(2);
    ASSERT_TRUE(services);
    ASSERT_TRUE(waitForPage(services->page()));
    EXPECT_EQ(services->page()->web()->title(), QStringLiteral("便民服务"));
    shoot(QStringLiteral("services-page.png"));

    // The reader taps "中国天气": the page calls `openurl` and the app pushes the link's page.
    ASSERT_TRUE(tapInPage(*services->page()->web(), input(services->page()), QStringLiteral("a")));
    ZaravevViewController *opened = pushedPage();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->titleName, QStringLiteral("中国天气"));
    EXPECT_EQ(opened->urllink, server->baseUrl() + QStringLiteral("/web/page.html"));
    EXPECT_TRUE(analytics.events().contains(QStringLiteral("ClickWeatherIcon")));
}

// "往期回顾" leads, inside the tab, to the earlier editions; an earlier edition's article opens in
// its own page. At both phone sizes.
class EarlierEditionsInEngine : public PhoneSized<WebTabsInEngineTest>
{
};

TEST_P(EarlierEditionsInEngine, OpenInTheTabAndTheirArticlesInAPage)
{
    WebTabPage *page = openPaper();
    ASSERT_TRUE(page) << "the page engine did not start";
    const QString suffix = QStringLiteral("-%1.png").arg(GetParam().width());
    shoot(QStringLiteral("epaper-today") + suffix);

    ASSERT_TRUE(tapInPage(*page->web(), input(page), QStringLiteral("#history")));
    ASSERT_TRUE(waitForEngine([&] { return page->bridge()->pageUrl().path() == QStringLiteral("/lzckdzb/history.html"); }));
    ASSERT_TRUE(waitForPage(page));
    EXPECT_TRUE(analytics.events().contains(QStringLiteral("ClickPaperHistory")));
    EXPECT_EQ(page->web()->title(), QStringLiteral("往期回顾"));
    shoot(QStringLiteral("epaper-history") + suffix);

    // The edition of the day before yesterday, the last listed.
    ASSERT_TRUE(tapInPage(*page->web(), input(page), QStringLiteral("a:last-of-type")));
    const QString day = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
    ASSERT_TRUE(waitForEngine([&] { return page->bridge()->pageUrl().query() == QStringLiteral("date=") + day; }));
    ASSERT_TRUE(waitForPage(page));
    shoot(QStringLiteral("epaper-earlier-edition") + suffix);

    ASSERT_TRUE(tapInPage(*page->web(), input(page), QStringLiteral("a")));
    ZaravevViewController *opened = pushedPage();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->titleName, QStringLiteral("海堤加固工程全面完工"));
    EXPECT_TRUE(opened->urllink.startsWith(server->baseUrl() + QStringLiteral("/lzckdzb/content.html?id=")));
    settle(1500);
    shoot(QStringLiteral("epaper-earlier-article") + suffix);
}

// By keys, "往期回顾" turns the tab's page to the earlier editions, and the focus lands on the top of
// the page it turned to (its heading), which a screen reader reads; not on the document that went,
// where it would say nothing. Clicked with the mouse, the focus stays where the reader put it.
TEST_F(WebTabsInEngineTest, ALinkFollowedByKeysLeavesTheFocusOnTheTopOfThePageItLeadsTo)
{
    WebTabPage *page = openPaper();
    ASSERT_TRUE(page) << "the page engine did not start";
    const QString focusedText = QStringLiteral("(function () { var e = document.activeElement;"
                                               " return document.readyState === 'complete' && e && e !== document.body"
                                               " ? e.textContent.trim() : ''; })()");
    for (const bool byKeys : {false, true}) {
        SCOPED_TRACE(byKeys ? "by keys" : "by the mouse");
        if (byKeys) {
            ASSERT_TRUE(tapInPage(*page->web(), input(page), QStringLiteral("a:last-of-type")) ) << "no earlier edition";
            ASSERT_TRUE(waitForEngine([&] { return page->bridge()->pageUrl().path() != QStringLiteral("/lzckdzb/history.html"); }));
            ASSERT_TRUE(waitForPage(page));
            KeyFocus::keyUsed();
            KeyFocus::focusByKeyboard(page->web());
            ASSERT_TRUE(waitForEngine([&] {
                return evaluateNow(*page->web(), QStringLiteral("(function () { var h = document.querySelector('#history'); if (!h) return false;"
                                                                " h.focus(); return document.activeElement === h; })()"))
                    .toBool();
            })) << "the link took no focus";
            QTest::keyClick(input(page), Qt::Key_Return);
        } else {
            ASSERT_TRUE(tapInPage(*page->web(), input(page), QStringLiteral("#history")));
        }
        ASSERT_TRUE(waitForEngine([&] { return page->bridge()->pageUrl().path() == QStringLiteral("/lzckdzb/history.html"); }));
        ASSERT_TRUE(waitForPage(page));
        QString focused;
        if (byKeys) {
            EXPECT_TRUE(waitForEngine([&] {
                focused = evaluateNow(*page->web(), focusedText).toString();
                return !focused.isEmpty();
            })) << "the focus stayed on the document that came";
            EXPECT_EQ(focused, QStringLiteral("往期回顾")) << "the focus is not on the page's heading";
            EXPECT_TRUE(page->web()->isAncestorOf(QApplication::focusWidget())) << "the focus left the page";
        } else {
            ASSERT_TRUE(waitForEngine([&] { return evaluateNow(*page->web(), QStringLiteral("document.readyState === 'complete'")).toBool(); }));
            EXPECT_EQ(evaluateNow(*page->web(), focusedText).toString(), QString()) << "a click moved the focus in the page it led to";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, EarlierEditionsInEngine, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

// The e-paper page moves on to a host off the allow-list, whose link asks 40 times for a screen
// and counts an event: nothing opens and nothing is counted. The group's own page asking the
// same on one tap opens one screen; asking with no tap, none.
TEST_F(WebTabsInEngineTest, OnlyTheGroupsPagesOpenScreensAndOnlyOneATap)
{
    const QString link = server->baseUrl() + QStringLiteral("/web/page.html");
    StandInServer elsewhere;
    ASSERT_GT(elsewhere.start(0), 0);
    elsewhere.onPath(QStringLiteral("/paper.html"),
                     [link](const RecordedRequest &) { return StandInReply::raw(greedyPage(link), "text/html; charset=utf-8"); });
    server->onPath(QStringLiteral("/lzckdzb/greedy.html"),
                   [link](const RecordedRequest &) { return StandInReply::raw(greedyPage(link), "text/html; charset=utf-8"); });
    WebTabPage *page = openPaper();
    ASSERT_TRUE(page) << "the page engine did not start";

    struct Case { const char *label; QString at; bool tap; int opens; };
    const Case cases[] = {
        {"elsewhere, tapped", elsewhere.baseUrl() + QStringLiteral("/paper.html"), true, 0},
        {"the group's page, untapped", server->baseUrl() + QStringLiteral("/lzckdzb/greedy.html"), false, 0},
        {"the group's page, tapped", server->baseUrl() + QStringLiteral("/lzckdzb/greedy.html?again"), true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The page itself moves on, as a link in it would take it.
        page->web()->evaluate(QStringLiteral("location.href = '%1';").arg(c.at));
        ASSERT_TRUE(waitForEngine([&] { return page->bridge()->pageUrl() == QUrl(c.at); }));
        ASSERT_TRUE(waitForPage(page));
        const int before = webPagesOpen();
        const qsizetype eventsBefore = analytics.events().size();
        if (c.tap)
            ASSERT_TRUE(tapInPage(*page->web(), input(page), QStringLiteral("#go")));
        else
            page->web()->evaluate(QStringLiteral("document.getElementById('go').click();"));
        settle(1500);
        EXPECT_EQ(webPagesOpen() - before, c.opens);
        const QStringList events = analytics.events().mid(eventsBefore);
        EXPECT_EQ(events.count(QStringLiteral("ClickPaperPagePhoto")), c.opens);
        EXPECT_EQ(events.contains(QStringLiteral("PageChosen")), c.at.startsWith(server->baseUrl() + u'/'));
        if (auto *opened = qobject_cast<ZaravevViewController *>(slider()->navigationController()->topViewController()))
            EXPECT_EQ(opened->urllink, link);
        while (slider()->navigationController()->viewControllers().size() > 1)
            slider()->navigationController()->popViewControllerAnimated(false);
    }
    elsewhere.stop();
}

}
