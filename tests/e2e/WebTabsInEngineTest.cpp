// The e-paper and services tabs drawn by the real page engine against the stand-in server: the
// pages load, and a link in the services page reaches the app through the bridge.
#include "discover/BaiduFujinViewController.h"
#include "discover/BianmingViewController.h"
#include "platform/core/Preferences.h"
#include "platform/ui/NavigationController.h"
#include "server/StandInServer.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"

#include <QTest>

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
        return QTest::qWaitFor([page] { return page->bridge()->pageReady() && page->bridge()->loadsInProgress() == 0; }, 30000);
    }
};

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
    services->page()->web()->evaluate(QStringLiteral("document.querySelector('a').click();"));
    NavigationController *nav = slider()->navigationController();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.advance(50);
        return qobject_cast<ZaravevViewController *>(nav->topViewController()) != nullptr;
    }, 15000));
    auto *opened = qobject_cast<ZaravevViewController *>(nav->topViewController());
    EXPECT_EQ(opened->titleName, QStringLiteral("中国天气"));
    EXPECT_EQ(opened->urllink, server->baseUrl() + QStringLiteral("/web/page.html"));
    EXPECT_TRUE(analytics.events().contains(QStringLiteral("ClickWeatherIcon")));
}

}
