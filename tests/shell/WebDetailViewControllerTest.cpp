/*
 * Tests the detail web screen through fake page views. Each test first calls open(), which builds
 * a root controller and then does one of two things: when pushtype is "1" it presents a new
 * navigation controller holding the screen, and otherwise it pushes the screen onto a navigation
 * controller rooted at root. open() then takes the newest fake view and completes its first load.
 * The tests check the cut title and the bar layout, leaving by back button or right swipe, the
 * order in which a screen reader and Tab meet the controls, address tracking and share content,
 * and sign-in replies. The fixture's root, nav and page carry across a test's cases; nav and page
 * are guarded pointers, so deletion clears them.
 */
#include "WebPageTest.h"

#include "platform/controllers/NavigationBar.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/PageShare.h"
#include "shell/WebDetailViewController.h"
#include "support/AccessibleWalk.h"

namespace {

class WebDetailTest : public WebPageTest
{
protected:
    // Shown as its creators show it: in a new navigation controller presented over the app, or
    // pushed on one.
    WebDetailViewController *open(const QString &pushtype, const QString &titleName = QString())
    {
        // The fields are set before the screen goes into a stack. The fake view read from
        // views.last() afterwards is the one made while placing the screen.
        auto *screen = new WebDetailViewController;
        screen->urllink = groupPage().toString();
        screen->pushtype = pushtype;
        screen->titleName = titleName;
        root = new ViewController;
        // Only the exact text "1" takes the presented path. Any other value, the empty one
        // included, pushes the screen over root.
        if (pushtype == QLatin1String("1")) {
            AppWindow::instance()->setRootViewController(root);
            nav = new NavigationController(screen);
            root->presentViewController(nav, false);
        } else {
            nav = new NavigationController(root);
            AppWindow::instance()->setRootViewController(nav);
            nav->pushViewController(screen, false);
        }
        // views lists every fake view the factory made in this test, oldest first, so the last one
        // belongs to the screen just placed.
        page = views.last();
        // Starting and finishing a load plays the engine completing the first page, so every test
        // begins from a loaded page.
        page->startLoad();
        page->finishLoad();
        return screen;
    }

    ViewController *root = nullptr;
    // Guarded pointers, so a controller or view deleted by the screen's leaving reads as null
    // rather than dangling. The swipe test checks page before using it for this reason.
    QPointer<NavigationController> nav;
    QPointer<FakeWebView> page;
};

TEST_F(WebDetailTest, TitleIsCutAfterFifteenCharacters)
{
    // Exactly fifteen characters, asserted on the next line, so the boundary cases below test what
    // they claim.
    const QString fifteen = QStringLiteral("鹭洲晨刊公共服务平台投诉须知页");
    ASSERT_EQ(fifteen.size(), 15);
    // Three boundary cases: exactly 15 characters are kept whole, 16 are cut to the first 15 plus
    // "...", and empty stays empty.
    const struct { QString title; QString shown; } cases[] = {
        {fifteen, fifteen},
        {fifteen + QStringLiteral("书"), fifteen + QStringLiteral("...")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebDetailViewController::shownTitle(c.title), c.shown) << c.title.toStdString();

    // One character over the limit, opened on the presented path, so the bar's title button should
    // show the cut form.
    WebDetailViewController *screen = open(QStringLiteral("1"), fifteen + QStringLiteral("书"));
    ASSERT_NE(screen->titleButton(), nullptr);
    EXPECT_EQ(screen->titleButton()->currentTitle(), fifteen + QStringLiteral("..."));
    EXPECT_EQ(screen->titleButton()->size(), QSize(200, 35));
    EXPECT_EQ(screen->titleButton()->titleFont().pixelSize(), 14);
    // The title button sits in the navigation bar itself and the bar's own title label is hidden,
    // so only the cut title shows.
    EXPECT_EQ(screen->titleButton()->parentWidget(), nav->navigationBar());
    EXPECT_FALSE(nav->navigationBar()->titleLabel()->isVisible());
    ASSERT_NE(screen->backButton(), nullptr);
    EXPECT_FALSE(screen->backButton()->isHidden());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // The page view starts at the parent's top-left, spans the full screen width and is 64 shorter
    // than the screen.
    EXPECT_EQ(screen->web()->geometry(), QRect(0, 0, Screen::width(), Screen::height() - 64));
}

TEST_F(WebDetailTest, RightSwipeLeavesAsTheBackButtonDoesLeftSwipeDoesNothing)
{
    // The four cases cross the two ways in (presented, pushed) with the two ways out (back button,
    // right swipe).
    const struct { const char *label; const char *pushtype; bool swipe; } cases[] = {
        {"presented, back button", "1", false},
        {"presented, right swipe", "1", true},
        {"pushed, back button", "", false},
        {"pushed, right swipe", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QPointer<WebDetailViewController> screen = open(QString::fromLatin1(c.pushtype));
        AppWindow *window = AppWindow::instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Finger finger(window);
        // A drag from x=300 moving 150 to the left ends at x=150. The screen must survive it, and
        // its page must have loaded no HTML at all.
        finger.drag(QPoint(300, 300), QPoint(-150, 0), screen->view());
        EXPECT_TRUE(screen && page && page->loadedHtml().isEmpty()) << "a left swipe does nothing";

        // The right swipe starts near the left edge, at x=40, and moves 150 to the right.
        if (c.swipe)
            finger.drag(QPoint(40, 300), QPoint(150, 0), screen->view());
        else
            screen->backButton()->click();
        // The page view is emptied and let go (input events may already have deleted it).
        if (page) {
            // Leaving loads exactly one empty HTML string into the page and clears its delegate,
            // so the view no longer calls back into the screen.
            EXPECT_EQ(page->loadedHtml(), QStringList{QString()});
            EXPECT_EQ(page->delegate(), nullptr);
        }
        // The screen drops its page view at once, before any animation has run.
        EXPECT_EQ(screen->web(), nullptr);
        // A presented screen goes once the present time has passed. A pushed one hides the bar at
        // once and is popped after the slide time.
        if (*c.pushtype == '1') {
            clock.advance(ViewController::PresentMs);
            EXPECT_EQ(root->presentedViewController(), nullptr);
        } else {
            EXPECT_TRUE(nav->isNavigationBarHidden());
            clock.advance(NavigationController::SlideMs);
            EXPECT_EQ(nav->topViewController(), root);
        }
        // Runs the deferred deletes; after that the guarded screen pointer must read null.
        flushDeletes();
        EXPECT_FALSE(screen);
        // Each case destroys the window, so the next open() starts from a fresh root.
        AppWindow::destroy();
        flushDeletes();
    }
}

// A screen reader, and Tab, meet the navigation bar first, its back button before its title,
// then the page under it: though the page was made first and the bar is stacked over the screen.
// Nothing moves for it: the bar stays over the page.
TEST_F(WebDetailTest, ReaderAndTabMeetTheBarBeforeThePage)
{
    for (const char *pushtype : {"1", ""}) {
        SCOPED_TRACE(pushtype);
        WebDetailViewController *screen = open(QString::fromLatin1(pushtype), QStringLiteral("投诉须知"));
        AppWindow *window = AppWindow::instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QList<QObject *> read;
        // Records each accessible object in the order AccessibleWalk visits them, starting from
        // the window.
        AccessibleWalk::visit(QAccessible::queryAccessibleInterface(window),
                              [&](QAccessibleInterface *iface, int) { read << iface->object(); });
        const qsizetype back = read.indexOf(screen->backButton());
        const qsizetype title = read.indexOf(screen->titleButton());
        const qsizetype web = read.indexOf(screen->web());
        EXPECT_GE(back, 0);
        // Checks the order back, then title, then page. A missing title or page has index -1 and
        // fails these comparisons.
        EXPECT_LT(back, title);
        EXPECT_LT(title, web);
        EXPECT_EQ(Accessible::nameOf(screen->backButton()), QStringLiteral("返回"));
        // Every object is its parent's child where the parent says (a reader goes down and up).
        AccessibleWalk::visit(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *iface, int) {
            // For every child index, the parent must report the same index back, so a reader going
            // down and then up returns to the same place.
            for (int i = 0; i < iface->childCount(); ++i)
                if (QAccessibleInterface *child = iface->child(i))
                    EXPECT_EQ(iface->indexOfChild(child), i) << AccessibleWalk::describe(child).toStdString();
        });

        // KeyFocus::chain gives the Tab stops inside the navigation controller's view.
        const QList<QWidget *> stops = KeyFocus::chain(nav->view());
        EXPECT_GE(stops.indexOf(screen->backButton()), 0);
        EXPECT_LT(stops.indexOf(screen->backButton()), stops.indexOf(screen->web()));
        EXPECT_EQ(screen->web()->geometry(), QRect(0, 0, Screen::width(), Screen::height() - 64));
        // A widget's children are listed bottom to top in stacking order, so a higher index means
        // it is drawn above.
        const QObjectList stacked = nav->view()->children();
        EXPECT_GT(stacked.indexOf(nav->navigationBar()), stacked.indexOf(screen->view())) << "the bar is stacked over the page";
        AppWindow::destroy();
        flushDeletes();
    }
}

TEST_F(WebDetailTest, AddressFollowsOwnPagesOnlyAndSharesStayThePages)
{
    WebDetailViewController *screen = open(QStringLiteral("1"));
    const QUrl next = groupPage(QStringLiteral("/partner/result.html"));
    page->visit(next);
    EXPECT_EQ(screen->urllink, next.toString());

    // Another screen's page announcing its address changes nothing here.
    FakeWebView other;
    // The sender here is a different view, so urllink must keep the address of the screen's own
    // page.
    NotificationCenter::instance().post(QStringLiteral("getCurrentURL"), &other,
                                        {{QStringLiteral("url"), QStringLiteral("http://elsewhere.example.com/")}});
    EXPECT_EQ(screen->urllink, next.toString());

    // share_img is given, yet the sheet below still carries the app's picture on this screen.
    const QString id = page->callAppHandler(
        QStringLiteral("getshare"),
        QStringLiteral(R"({"share_title":"投诉须知","share_des":"说明","share_img":"http://x.cn/a.png","share_url":"http://www.luzhouchenkan.com/g"})"));
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    const ShareSheet::Content &content = ShareSheet::visibleSheets().first()->content();
    EXPECT_EQ(content.url, QStringLiteral("http://www.luzhouchenkan.com/g"));
    EXPECT_EQ(content.copyText, QStringLiteral("http://www.luzhouchenkan.com/g"));
    // The text is built as description, two spaces, share_url, two spaces, then the fixed suffix.
    EXPECT_EQ(content.text, QStringLiteral("说明  http://www.luzhouchenkan.com/g  分享自@鹭洲晨刊"));
    EXPECT_EQ(content.image, PageShare::appPicture()) << "always the app's picture here";
    // The page gets its reply once the sheet has opened.
    EXPECT_TRUE(page->hasReplyTo(id));
}

TEST_F(WebDetailTest, SignInFromThePageNeverCallsItBack)
{
    WebDetailViewController *screen = open(QStringLiteral("1"));
    // The vote handler is registered here as well; this test drives getUserInfo.
    EXPECT_TRUE(screen->bridge()->hasHandler(QStringLiteral("getUserInfoForVote")));
    // Signed out (the data folder is fresh), getUserInfo opens one sign-in screen and leaves the
    // request unanswered.
    const QString id = page->callAppHandler(QStringLiteral("getUserInfo"));
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_FALSE(page->hasReplyTo(id));
    signIns.first()->signIn(QStringLiteral("77"), QStringLiteral("海风"), QStringLiteral("tok"));
    flushDeletes();
    // After signing in, the page is neither sent LoginBack nor answered for the first request.
    EXPECT_TRUE(pageCalls(page, QStringLiteral("LoginBack")).isEmpty());
    EXPECT_FALSE(page->hasReplyTo(id));

    // Signed in now: answered at once.
    const QString again = page->callAppHandler(QStringLiteral("getUserInfo"));
    // Now signed in, a second request is answered at once and opens no new sign-in screen.
    ASSERT_TRUE(page->hasReplyTo(again));
    EXPECT_EQ(parsed(page->replyTo(again)).value(QStringLiteral("username")).toString(), QStringLiteral("海风"));
    EXPECT_EQ(signIns.size(), 1);
}

} // namespace
