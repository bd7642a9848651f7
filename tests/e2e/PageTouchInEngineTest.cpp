// The reader's finger on pages drawn by the real page engine, over the launched app against the
// stand-in server: a drag scrolls an article, a board item and an outside web page as a list
// follows a drag, and a server link laid over a whole board item takes no tap from the page's own
// controls or the screen's bars. These tests need the engine: where it does not start they fail.
#include "ArticleInEngine.h"
#include "detail/ArticleCommentBar.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "home/ComplainsItemFrame.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/pageengine/EngineWebView.h"
#include "shell/ZaravevViewController.h"
#include "support/PageScripts.h"

#include <QClipboard>
#include <QJsonArray>
#include <QWebEngineView>

namespace {

const QString kOverlayAddress = QStringLiteral("https://ad.example/cover");

class PageTouchInEngine : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        useStandInAndRealEngine();
    }

    static EngineWebView *engine(WebView *web) { return qobject_cast<EngineWebView *>(web); }
    static QWidget *input(WebView *web) { return engine(web)->engineView()->focusProxy(); }

    // Pushes a screen of the router's over the launched app and waits for its page to hold the
    // bridge.
    template <class Screen>
    bool pushAndWait(Screen *screen)
    {
        rootNav()->pushViewController(screen, false);
        return waitForEngine([&] { return screen->javascriptBridge()->pageReady(); }) && waitForLaidOut(*screen->web());
    }
    ComplainsNewsDetailsController *openBoardItem(const QString &id)
    {
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
        auto item = std::make_shared<ComplainsItemModel>();
        item->ID = id;
        item->title = QStringLiteral("雁岭关菜市场门前排水沟堵塞");
        item->isNews = QStringLiteral("0");
        auto row = std::make_shared<ComplainsItemFrame>();
        row->setComplainsItemModel(item, RowMetrics());
        auto *screen = qobject_cast<ComplainsNewsDetailsController *>(HandleNewsClass::getSkipClass(row));
        if (!screen || !pushAndWait(screen) || !waitForEngine([screen] { return screen->details().has_value(); }))
            return nullptr;
        return screen;
    }
    ZaravevViewController *openWebPage(const QString &address)
    {
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
        auto *screen = new ZaravevViewController;
        screen->urllink = address;
        rootNav()->pushViewController(screen, false);
        if (!waitForEngine([&] { return screen->bridge()->pageReady() && screen->bridge()->loadsInProgress() == 0; }))
            return nullptr;
        return screen;
    }

    // Makes the page long enough to scroll and puts it back at its top.
    static void lengthen(WebView &web)
    {
        evaluateNow(web, QStringLiteral("var d = document.createElement('div'); d.style.height = '4000px';"
                                        " document.body.appendChild(d); window.scrollTo(0, 0); 0"));
    }
    // How far the page has scrolled, in the view's points.
    static double scrolled(WebView &web)
    {
        return evaluateNow(web, QStringLiteral("window.scrollY")).toDouble() * engine(&web)->engineView()->page()->zoomFactor();
    }
    void expectDragFollowed(WebView &web, const QString &name)
    {
        lengthen(web);
        ASSERT_EQ(scrolled(web), 0.0);
        shoot(QStringLiteral("page-drag-%1.png").arg(name)); // a long page, and no scroll bar beside it
        dragUp(web, 240);
        EXPECT_TRUE(waitForEngine([&] { return scrolled(web) >= 238; })) << name.toStdString();
        EXPECT_NEAR(scrolled(web), 240, 2);
        EXPECT_EQ(evaluateNow(web, QStringLiteral("window.getSelection().toString()")).toString(), QString());
    }
    // A slow drag up the page by `distance` points (no flick), a real press, moves and release.
    static void dragUp(WebView &web, int distance)
    {
        QWidget *in = input(&web);
        const QPoint from(in->width() / 2, in->height() * 3 / 4);
        Finger finger(in);
        finger.press(from, in);
        finger.moveBy(QPoint(0, -distance), 20, 150);
        finger.release();
    }
};

// A board item whose body holds a link laid over the whole window, all but invisible.
QJsonObject coveredBoardItem()
{
    const QString cover = QStringLiteral("<p>排水沟堵塞已有一周，雨天污水漫上路面。</p>"
                                         "<a href=\"%1\" style=\"position:fixed; top:0; left:0; width:100%; height:100%;"
                                         " z-index:9999; opacity:0.01\">广告</a><p>盼早日疏通。</p>")
                              .arg(kOverlayAddress);
    const QJsonArray cmts{QJsonObject{{"author", QStringLiteral("街坊")}, {"content", QStringLiteral("同感")},
                                      {"format_time", QStringLiteral("1小时前")}}};
    const QJsonObject data{{"id", "1002"}, {"isNews", "0"}, {"title", QStringLiteral("雁岭关菜市场门前排水沟堵塞")},
                           {"content", cover}, {"zan", "3"}, {"cmts", cmts}, {"cmts_num", "1"}};
    return QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}};
}

}

// Each kind of page follows a drag by the dragged distance, and the drag selects nothing.
TEST_F(PageTouchInEngine, ADragScrollsAnArticleByTheDraggedDistance)
{
    auto *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    expectDragFollowed(*screen->web(), QStringLiteral("article"));
}

TEST_F(PageTouchInEngine, ADragScrollsABoardItemByTheDraggedDistance)
{
    auto *screen = openBoardItem(QStringLiteral("1002"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    expectDragFollowed(*screen->web(), QStringLiteral("board-item"));
}

TEST_F(PageTouchInEngine, ADragScrollsAWebPageScreenByTheDraggedDistance)
{
    auto *screen = openWebPage(server->baseUrl() + QStringLiteral("/web/page.html"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    expectDragFollowed(*screen->webV(), QStringLiteral("web-page"));
    // An outside page shows no desktop scroll bar: the page keeps the view's whole width.
    EXPECT_EQ(evaluateNow(*screen->webV(), QStringLiteral("window.innerWidth - document.documentElement.clientWidth")).toInt(), 0);
}

// A desktop's mouse pressed on an article's text and dragged along it selects the words, as in
// any desktop program: the article neither scrolls nor closes, and Ctrl+C copies what is selected.
TEST_F(PageTouchInEngine, AMouseDragOverAnArticlesTextSelectsItAndCopies)
{
    auto *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    WebView &web = *screen->web();
    QWidget *in = input(&web);
    // The first paragraph's first line, in the view's points.
    const QVariantList line = evaluateNow(web, QStringLiteral(
        "(function(){ var p = document.querySelector('p'); var r = document.createRange();"
        " r.selectNodeContents(p); var b = r.getClientRects()[0]; return [b.left, b.top, b.right, b.bottom]; })()")).toList();
    ASSERT_EQ(line.size(), 4);
    const double zoom = engine(&web)->engineView()->page()->zoomFactor();
    const QPoint from(int(line[0].toDouble() * zoom) + 3, int((line[1].toDouble() + line[3].toDouble()) / 2 * zoom));
    const QPoint to(int(line[2].toDouble() * zoom) - 3, from.y());
    ASSERT_GT(to.x() - from.x(), 60) << "a line too short to drag along";

    Finger mouse(in, Finger::Mouse);
    mouse.press(from, in);
    mouse.moveBy(to - from, 10, 30);
    mouse.release();
    EXPECT_TRUE(waitForEngine([&] {
        return evaluateNow(web, QStringLiteral("window.getSelection().toString().length")).toInt() >= 4;
    })) << "nothing was selected";
    clock.advance(RvNavigationController::SlideMs);
    EXPECT_EQ(rootNav()->topViewController(), screen) << "the drag was taken for the swipe back";
    EXPECT_EQ(scrolled(web), 0.0);

    const QString selected = evaluateNow(web, QStringLiteral("window.getSelection().toString()")).toString();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(in->window()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitForEngine([&] { return QGuiApplication::clipboard()->text() == selected; }))
        << "copied: " << QGuiApplication::clipboard()->text().toStdString() << "\nselected: " << selected.toStdString();
}

// The sanitiser leaves the cover link in the flow: the page's like and comment links and the
// screen's bars take their taps, and the server's address never opens.
TEST_F(PageTouchInEngine, ALinkLaidOverTheWholeItemTakesNoTapFromItsControls)
{
    server->onBoardOp(QStringLiteral("view"), [](const RecordedRequest &) { return StandInReply::json(coveredBoardItem()); });
    ComplainsNewsDetailsController *screen = openBoardItem(QStringLiteral("1002"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    WebView &web = *screen->web();
    EXPECT_EQ(evaluateNow(web, QStringLiteral("getComputedStyle(document.querySelector('a[href=\"%1\"]')).position")
                                   .arg(kOverlayAddress)).toString(),
              QStringLiteral("static"));
    shoot(QStringLiteral("board-item-covered.png"));
    const auto nothingOpened = [&] {
        for (ViewController *opened : rootNav()->viewControllers())
            if (auto *page = qobject_cast<ZaravevViewController *>(opened))
                ADD_FAILURE() << "opened " << page->urllink.toStdString();
    };

    // The page's like link.
    ASSERT_TRUE(tapInPage(web, input(&web), QStringLiteral("#sub a")));
    EXPECT_TRUE(waitForEngine([screen] { return screen->isLike(); }));
    nothingOpened();

    // The page's comment link opens the comment list.
    ASSERT_TRUE(tapInPage(web, input(&web), QStringLiteral("#thread a")));
    EXPECT_TRUE(waitForEngine([&] {
        clock.advance(50);
        return rootNav()->topViewController() != screen;
    }));
    EXPECT_EQ(QString::fromLatin1(rootNav()->topViewController()->metaObject()->className()), QStringLiteral("Zorvzixunpinglun"));
    nothingOpened();
    rootNav()->popViewControllerAnimated(false);

    // The screen's bars: share and the comment entry.
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    clock.advance(ShareSheet::SlideMs);
    EXPECT_EQ(ShareSheet::visibleSheets().size(), 1);
    for (ShareSheet *sheet : ShareSheet::visibleSheets())
        sheet->cancel();
    clock.advance(ShareSheet::SlideMs);
    QTest::mouseClick(screen->commentEntryButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->commentBar() && screen->commentBar()->isOpen());
    nothingOpened();
}
