// The partner-page screen in the real page engine, against the stand-in server's partner page.
#include "WebPageTest.h"

#include "platform/controllers/NavigationController.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/ActivityIndicator.h"
#include "shell/ZaravevViewController.h"
#include "support/PageScripts.h"

namespace {

class WebPageEngineTest : public WebPageTest
{
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        // An empty factory brings back the real page engine in place of the fake views set up by
        // WebPageTest::SetUp, so views stays empty and page scripts really run.
        WebView::setFactory({}); // the real page engine
    }
};

TEST_F(WebPageEngineTest, PartnerPageGetsTheReaderRunsItsHooksAndHearsBackAfterSignIn)
{
    // The name holds double quotes, so it reaches the page intact only if the record's JSON text
    // escapes them.
    const QString name = QStringLiteral("林\"小\"舟");
    writeSignIn(QStringLiteral("1024"), name, QStringLiteral("tk-1"));
    auto *screen = new ZaravevViewController;
    screen->urllink = groupPage().toString();
    screen->titleName = QStringLiteral("汐城“最美街巷”市民投票");
    auto *nav = new NavigationController(new ViewController);
    AppWindow *window = AppWindow::instance();
    window->setRootViewController(nav);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The screen is pushed only once the window has been exposed.
    nav->pushViewController(screen, false);
    WebView *web = screen->webV();
    ASSERT_NE(web, nullptr);

    // The page asks for the reader as it opens and gets the record as a JSON text.
    ASSERT_TRUE(waitForScript(*web, QStringLiteral("page.voteInfo !== null"), true));
    const QString voteInfo = evaluateNow(*web, QStringLiteral("page.voteInfo")).toString();
    const QJsonObject info = QJsonDocument::fromJson(voteInfo.toUtf8()).object();
    EXPECT_EQ(info.value(QStringLiteral("username")).toString(), name);
    EXPECT_EQ(info.value(QStringLiteral("status")).toString(), QStringLiteral("1"));
    EXPECT_EQ(evaluateNow(*web, QStringLiteral("document.getElementById('reader').textContent")).toString(), name);
    // The page's load hook ran exactly once for the first load.
    EXPECT_EQ(evaluateNow(*web, QStringLiteral("page.onLoadCount")).toInt(), 1);
    // The page's status text mentions shareHandler once the page has handed over its share fields.
    // paperTag is then expected to be true.
    ASSERT_TRUE(waitForScript(*web, QStringLiteral("document.getElementById('status').textContent.indexOf('shareHandler') >= 0"), true));
    EXPECT_TRUE(screen->paperTag());
    EXPECT_FALSE(screen->bridge()->spinner()->isVisible());

    // Screenshots of the page and of the sheet are saved to the test output folder.
    waitForPagesDrawn(window);
    EXPECT_TRUE(window->grab().save(testOutputPath(QStringLiteral("web-page-screen.png"))));

    // The share button: the page's own share fields, its picture fetched in the background.
    screen->replyToToolBarAction(ZaravevViewController::ShareTag);
    // The sheet opens only after the page's picture has been fetched, so the test waits for it.
    ASSERT_TRUE(waitForEngine([] { return !ShareSheet::visibleSheets().isEmpty(); }));
    const ShareSheet::Content shared = ShareSheet::visibleSheets().first()->content();
    // The text is the page's own description, two spaces, the page address, two spaces, then the
    // fixed suffix.
    EXPECT_EQ(shared.text, QStringLiteral("为你心中的\"最美街巷\"投上一票赢取纪念明信片  ") + groupPage().toString()
                               + QStringLiteral("  分享自@鹭洲晨刊"));
    EXPECT_EQ(shared.title, QStringLiteral("汐城“最美街巷”市民投票"));
    EXPECT_FALSE(shared.image.isNull());
    clock.advance(ShareSheet::SlideMs);
    waitForPagesDrawn(window);
    EXPECT_TRUE(window->grab().save(testOutputPath(QStringLiteral("web-page-share-sheet.png"))));
    ShareSheet::visibleSheets().first()->cancel();
    clock.advance(ShareSheet::SlideMs);

    // Signed out, the vote button starts a sign-in; the page hears back once it is done.
    Preferences::instance().removeKeys({QStringLiteral("UID"), QStringLiteral("UserName"), QStringLiteral("token")});
    evaluateNow(*web, QStringLiteral("document.getElementById('vote').click()"));
    ASSERT_TRUE(waitForEngine([&] { return !signIns.isEmpty(); }));
    // Lets the sign-in screen's present time pass before signing in through it.
    clock.advance(ViewController::PresentMs);
    signIns.first()->signIn(QStringLiteral("77"), QStringLiteral("海风"), QStringLiteral("tok"));
    // loginBack is set once the app calls the page's LoginBack with the new record, whose username
    // is checked next.
    ASSERT_TRUE(waitForScript(*web, QStringLiteral("page.loginBack !== null"), true));
    EXPECT_EQ(QJsonDocument::fromJson(evaluateNow(*web, QStringLiteral("page.loginBack")).toString().toUtf8())
                  .object()
                  .value(QStringLiteral("username"))
                  .toString(),
              QStringLiteral("海风"));
    EXPECT_TRUE(waitForScript(*web, QStringLiteral("document.getElementById('reader').textContent"), QStringLiteral("海风")));
}

} // namespace
