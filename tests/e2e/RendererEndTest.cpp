// The renderer of a shown page ends (a crash, or the system's out-of-memory killer): on every
// screen that shows a page, the page is loaded again once, and when its renderer ends again the
// reader reads that the page could not be shown instead of looking at a white page for good. The
// screens are played with fake page views; an article and an outside page screen also in the real
// page engine, whose renderer is killed, at both phone sizes (screenshots in build/test-output).
#include "affairs/XZDetailViewController.h"
#include "ArticleInEngine.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "discover/BaiduFujinViewController.h"
#include "discover/BianmingViewController.h"
#include "discover/WebTabPage.h"
#include "platform/controllers/NavigationController.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "shell/ActityWebview.h"
#include "shell/PictureZoomView.h"
#include "shell/WebDetailViewController.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"
#include "support/PhoneSized.h"
#include "support/ScriptedHttpServer.h"

#include <QLabel>

#include <atomic>
#include <functional>

namespace {

const QString kNotice = QStringLiteral("页面没能显示出来\n请稍后再试");

// The notice the reader sees over a page view: a shown text saying the page was not shown, on
// something that covers the whole view.
QWidget *noticeOver(WebView *web)
{
    for (QLabel *label : web->findChildren<QLabel *>()) {
        if (label->text() != kNotice || !label->isVisibleTo(web))
            continue;
        QWidget *cover = label;
        while (cover->parentWidget() != web)
            cover = cover->parentWidget();
        return cover->geometry() == web->rect() ? cover : nullptr;
    }
    return nullptr;
}

struct PageScreen
{
    const char *name;
    std::function<FakeWebView *()> open; // the screen pushed or selected; its page view
};

class RendererEnd : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
    }
    // `screen` pushed on the root stack as its opener pushes it; its one page view.
    FakeWebView *pushed(ViewController *screen)
    {
        rootNav()->pushViewController(screen, false);
        settleScreens();
        const auto views = screen->view()->findChildren<FakeWebView *>();
        return views.size() == 1 ? views.first() : nullptr;
    }
    FakeWebView *pushedByName(const char *className, const QVariantMap &properties = {})
    {
        ViewController *screen = ClassRegistry::create(QString::fromLatin1(className));
        for (auto it = properties.cbegin(); screen && it != properties.cend(); ++it)
            screen->setProperty(it.key().toLatin1().constData(), it.value());
        return screen ? pushed(screen) : nullptr;
    }
    FakeWebView *tabPage(int index)
    {
        tabs()->selectedIndex(index);
        settleScreens();
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(index));
        ViewController *tab = nav ? nav->viewControllers().value(0) : nullptr;
        WebTabPage *page = nullptr;
        if (auto *paper = qobject_cast<BaiduFujinViewController *>(tab))
            page = paper->page();
        else if (auto *services = qobject_cast<BianmingViewController *>(tab))
            page = services->page();
        return page ? qobject_cast<FakeWebView *>(page->web()) : nullptr;
    }
    QString webPage() const { return server->baseUrl() + QStringLiteral("/web/page.html"); }
    // Every screen that shows a page: the app's own pages (the article screens, the leader page's
    // biography, the photo post and the board item) and the outside pages (the web page screens,
    // the recommended apps, about and business pages, the e-paper and services tabs).
    std::vector<PageScreen> screens()
    {
        const QVariantMap article{{"newsid", "2361001"}, {"classid", "2361"}};
        return {
            {"article", [=, this] { return pushedByName("GeneralNewsDetailsController", article); }},
            {"column article", [=, this] { return pushedByName("ColumnNewsDetailsController", article); }},
            {"partner article", [=, this] { return pushedByName("VadOvovNewsDetailsController", article); }},
            {"leader page",
             [this] {
                 auto *page = new XZDetailViewController;
                 page->leaderModel.ID = QStringLiteral("801");
                 return pushed(page);
             }},
            {"photo post",
             [this] { return pushedByName("PhotographNewsDetailsController", {{"newsid", "803"}, {"classId", "32"}}); }},
            {"board item",
             [this] { return pushedByName("ComplainsNewsDetailsController", {{"newsid", "1002"}, {"isNews", "0"}}); }},
            {"web page", [this] { return pushedByName("ZaravevViewController", {{"urllink", webPage()}}); }},
            {"titled web page",
             [this] {
                 auto *page = new WebDetailViewController;
                 page->urllink = webPage();
                 page->titleName = QStringLiteral("澜汀隐私声明");
                 return pushed(page);
             }},
            {"activity page",
             [this] {
                 auto *page = new ActityWebview;
                 page->url = webPage();
                 return pushed(page);
             }},
            {"recommended apps", [this] { return pushedByName("YYTJViewController", {{"urllink", webPage()}}); }},
            {"about", [this] { return pushedByName("ZorvSZAboutUs"); }},
            {"business", [this] { return pushedByName("BusinessViewController"); }},
            {"e-paper tab", [this] { return tabPage(1); }},
            {"services tab", [this] { return tabPage(2); }},
        };
    }
    // The screen opened, its page loaded and shown; nothing when it loaded no page.
    static FakeWebView *openShown(const PageScreen &s)
    {
        FakeWebView *web = s.open();
        EXPECT_TRUE(web);
        if (!web)
            return nullptr;
        EXPECT_GT(web->loadedHtml().size() + web->loadedUrls().size(), 0) << "the screen loaded no page";
        if (web->loadedHtml().isEmpty() && web->loadedUrls().isEmpty())
            return nullptr;
        web->startLoad();
        web->finishLoad();
        return web;
    }
    // Back to the first tab's root, the screens opened gone.
    void closeScreens()
    {
        tabs()->selectedIndex(0);
        rootNav()->popToRootViewControllerAnimated(false);
        settleScreens();
        flushDeletes();
    }
};

TEST_F(RendererEnd, EveryScreenSaysItsPageWasNotShown)
{
    for (const PageScreen &s : screens()) {
        SCOPED_TRACE(s.name);
        FakeWebView *web = openShown(s);
        ASSERT_TRUE(web);

        // Once: the page loads again, and shows.
        web->endRenderer();
        EXPECT_EQ(web->loadsAgain(), 1);
        web->startLoad();
        web->finishLoad();
        EXPECT_FALSE(noticeOver(web));

        // Twice: the notice.
        web->endRenderer();
        EXPECT_EQ(web->loadsAgain(), 1);
        EXPECT_TRUE(noticeOver(web));

        closeScreens();
    }
}

// The page's renderer ends twice while the page loads again (its server takes its time): the
// notice; then that load, which went on, comes through, and the page shows in the notice's place.
TEST_F(RendererEnd, EveryScreenShowsAPageThatLoadsAfterItsNotice)
{
    for (const PageScreen &s : screens()) {
        SCOPED_TRACE(s.name);
        FakeWebView *web = openShown(s);
        ASSERT_TRUE(web);

        web->endRenderer();
        web->startLoad();
        web->endRenderer();
        ASSERT_TRUE(noticeOver(web));

        web->finishLoad();
        EXPECT_FALSE(noticeOver(web));
        EXPECT_FALSE(web->documentFailed());
        EXPECT_EQ(web->loadsAgain(), 1);

        closeScreens();
    }
}

class RendererEndInEngine : public ArticleInEngineOnPhone
{
};

const QString kTitle = QStringLiteral("document.querySelector('.title') ? document.querySelector('.title').textContent : ''");

// An article whose renderer ends shows again; when it ends again, the notice; the next article
// opens and shows as ever.
TEST_P(RendererEndInEngine, AnArticle)
{
    GeneralNewsDetailsController *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    WebView &web = *screen->web();
    const QString title = evaluateNow(web, kTitle).toString();
    ASSERT_FALSE(title.isEmpty());
    // The page's own width: the view's, at the page's scale.
    const QString width = QStringLiteral("window.innerWidth");
    const int pageWidth = evaluateNow(web, width).toInt();
    ASSERT_LT(pageWidth, web.width());

    ASSERT_TRUE(endRendererOf(web));
    EXPECT_TRUE(waitForScript(web, kTitle, title));
    EXPECT_TRUE(waitForEngine([&] { return screen->javascriptBridge()->pageReady(); }));
    // The engine brings the page to its scale in its own time.
    EXPECT_TRUE(waitForScript(web, width, pageWidth));
    EXPECT_FALSE(noticeOver(&web));

    ASSERT_TRUE(endRendererOf(web));
    ASSERT_TRUE(waitForEngine([&] { return noticeOver(&web) != nullptr; }));
    shoot(sized("article-renderer-ended"));

    rootNav()->popViewControllerAnimated(false);
    flushDeletes();
    GeneralNewsDetailsController *next = pushArticle(QStringLiteral("2361002"), QStringLiteral("2361"));
    ASSERT_TRUE(next) << "the next article did not show";
    EXPECT_FALSE(evaluateNow(*next->web(), kTitle).toString().isEmpty());
    EXPECT_FALSE(noticeOver(next->web()));
}

// An outside page whose renderer ends shows again; when it ends again, the notice, whose reload
// button shows the page again.
TEST_P(RendererEndInEngine, AnOutsidePage)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    delegate->getWindow()->show();
    auto *screen = qobject_cast<ZaravevViewController *>(ClassRegistry::create(QStringLiteral("ZaravevViewController")));
    ASSERT_TRUE(screen);
    screen->urllink = server->baseUrl() + QStringLiteral("/web/page.html");
    rootNav()->pushViewController(screen, false);
    WebView &web = *screen->webV();
    // Whether the page comes to show its text.
    const auto shows = [&] {
        return waitForScript(web, QStringLiteral("document.body ? document.body.textContent.length > 0 : false"), true);
    };
    ASSERT_TRUE(shows()) << "the page engine did not start";

    ASSERT_TRUE(endRendererOf(web));
    EXPECT_TRUE(shows());
    EXPECT_FALSE(noticeOver(&web));

    ASSERT_TRUE(endRendererOf(web));
    ASSERT_TRUE(waitForEngine([&] { return noticeOver(&web) != nullptr; }));
    shoot(sized("web-page-renderer-ended"));

    ASSERT_TRUE(web.noticeReloadButton());
    QTest::mouseClick(web.noticeReloadButton(), Qt::LeftButton);
    EXPECT_FALSE(noticeOver(&web));
    EXPECT_TRUE(shows());
    EXPECT_FALSE(noticeOver(&web));
}

// An outside page whose server takes its time (seconds, on a phone): its renderer ends, and ends
// again, before the answer comes, so the notice shows; the page, loaded all the same, then takes
// the notice's place on the screen.
TEST_P(RendererEndInEngine, AnOutsidePageThatAnswersAfterItsNotice)
{
    std::atomic<int> asked{0};
    std::atomic<bool> answer{false};
    ScriptedHttpServer late([&](ScriptedHttpServer::Connection &c) {
        if (!c.request().startsWith("GET /late.html ")) {
            c.send(ScriptedHttpServer::head(404, {"Content-Length: 0", "Connection: close"}));
            return;
        }
        ++asked;
        // The answer comes once the test has played what happens while the server takes its time.
        while (!answer.load())
            if (!c.pause(20))
                return;
        const QByteArray body = "<html><head><meta name=\"viewport\" content=\"width=device-width\"><title>汐城晚报</title>"
                                "</head><body><h2 id=\"mark\">港区新泊位投入运营</h2><p>码头作业效率稳步提高。</p></body></html>";
        c.send(ScriptedHttpServer::head(200, {"Content-Type: text/html; charset=utf-8",
                                              "Content-Length: " + QByteArray::number(body.size()), "Connection: close"})
               + body);
    });
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    delegate->getWindow()->show();
    auto *screen = qobject_cast<ZaravevViewController *>(ClassRegistry::create(QStringLiteral("ZaravevViewController")));
    ASSERT_TRUE(screen);
    screen->urllink = late.baseUrl() + QStringLiteral("/late.html");
    rootNav()->pushViewController(screen, false);
    WebView &web = *screen->webV();
    ASSERT_TRUE(waitForEngine([&] { return asked == 1; })) << "the page engine did not start";

    ASSERT_TRUE(endRendererOf(web));
    ASSERT_TRUE(waitForEngine([&] { return asked == 2; })) << "the page was not loaded again";
    ASSERT_TRUE(endRendererOf(web));
    ASSERT_TRUE(waitForEngine([&] { return noticeOver(&web) != nullptr; }));
    shoot(sized("web-page-late-notice"));

    answer = true;
    const QString mark = QStringLiteral("document.getElementById('mark') ? document.getElementById('mark').textContent : ''");
    EXPECT_TRUE(waitForEngine([&] { return !noticeOver(&web); })) << "the notice stayed";
    EXPECT_TRUE(waitForScript(web, mark, QStringLiteral("港区新泊位投入运营")));
    EXPECT_EQ(asked, 2);
    waitForPagesDrawn(delegate->getWindow());
    shoot(sized("web-page-late-shown"));
}

INSTANTIATE_TEST_SUITE_P(Phones, RendererEndInEngine, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return "w" + std::to_string(info.param.width());
                         });

}
