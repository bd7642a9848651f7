/*
 * Drives an ActityWebview pushed onto a navigation controller against a fake web view. The tests
 * check how its loading label and spinner follow the page's loads, how an imagePath: navigation
 * opens a zoom view instead of loading, and how hiding the bottom bar resizes the page. SetUp
 * gives the screen its address and title before the push and takes the last fake view created as
 * the page. Each test then calls that page's start, finish, fail and navigation requests and reads
 * the screen's widgets.
 */
#include "WebPageTest.h"

#include "platform/controllers/NavigationController.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "shell/ActityWebview.h"
#include "shell/PictureZoomView.h"

namespace {

class ActityTest : public WebPageTest
{
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        // Address and title are set before the push. The first test expects the page to have
        // loaded exactly this address, and the title label to show this title, once the screen is
        // on the stack.
        screen = new ActityWebview;
        screen->url = groupPage().toString();
        screen->title = QStringLiteral("活动");
        nav = new NavigationController(new ViewController);
        AppWindow::instance()->setRootViewController(nav);
        nav->pushViewController(screen, false);
        // The last fake view, taken right after the push, is the one the screen created. The
        // QPointer makes a deleted page read as null instead of dangling.
        page = views.last();
    }
    ActityWebview *screen = nullptr;
    NavigationController *nav = nullptr;
    QPointer<FakeWebView> page;
};

TEST_F(ActityTest, LoadingLabelAndPictureScriptFollowTheLoads)
{
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("活动"));
    EXPECT_EQ(page->loadedUrls(), QList<QUrl>{groupPage()});
    // A start sets the loading text and spins the indicator. A finish sets the done text, stops it
    // and injects the picture script exactly once.
    page->startLoad();
    EXPECT_EQ(screen->loadingLabel()->text(), QStringLiteral("加载中......"));
    EXPECT_TRUE(screen->indicator()->isAnimating());
    page->finishLoad();
    EXPECT_EQ(screen->loadingLabel()->text(), QStringLiteral("加载完成!"));
    EXPECT_FALSE(screen->indicator()->isAnimating());
    EXPECT_EQ(page->scripts(), QStringList{ActityWebview::pictureScript()});

    // A navigation request alone starts the indicator before any startLoad. A failed load then
    // ends like a finished one: done text, spinner stopped.
    page->requestNavigation(groupPage(QStringLiteral("/partner/result.html")));
    EXPECT_TRUE(screen->indicator()->isAnimating());
    page->startLoad();
    page->failLoad();
    EXPECT_EQ(screen->loadingLabel()->text(), QStringLiteral("加载完成!"));
    EXPECT_FALSE(screen->indicator()->isAnimating());
}

TEST_F(ActityTest, TappedPictureOpensZoomableOverThePageInsteadOfLoading)
{
    page->startLoad();
    page->finishLoad();
    const QUrl picture = groupPage(QStringLiteral("/partner/share.png"));
    // An imagePath: navigation is refused, with false, and nothing new is loaded. The address
    // after the scheme is fetched asynchronously, so the test waits up to ten seconds for the zoom
    // view.
    EXPECT_FALSE(page->requestNavigation(QUrl(QStringLiteral("imagePath:") + picture.toString())));
    EXPECT_EQ(page->loadedUrls().size(), 1) << "nothing is loaded for a picture";
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->zoomView() != nullptr; }, 10000));
    PictureZoomView *zoom = screen->zoomView();
    EXPECT_EQ(zoom->parentWidget(), screen->view());
    EXPECT_EQ(zoom->geometry(), screen->view()->rect());
    const QImage shown = zoom->picture();
    ASSERT_FALSE(shown.isNull());
    // The fit scale is the smaller of the height and width ratios. For example, a 375x600 view
    // over a 750x600 picture gives min(1.0, 0.5) = 0.5. It is both the minimum and the starting
    // scale, and the maximum is never below 5.
    const qreal fit = qMin(qreal(zoom->height()) / shown.height(), qreal(zoom->width()) / shown.width());
    EXPECT_DOUBLE_EQ(zoom->minimumZoomScale(), fit);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), fit);
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), qMax(fit, 5.0));
    // Asking for 100 is clamped to the maximum, and the picture stays centred vertically.
    zoom->setZoomScale(100);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), zoom->maximumZoomScale());
    EXPECT_DOUBLE_EQ(zoom->pictureRect().center().y(), zoom->height() / 2.0) << "kept vertically centred";

    // Its full-size button closes it.
    QPointer<PictureZoomView> guard(zoom);
    // Closing goes through a deferred delete, so deleted objects are flushed before the guard can
    // read null.
    zoom->closeButton()->click();
    flushDeletes();
    EXPECT_FALSE(guard);
}

// A tapped picture far larger than the page is decoded for the zoom view, not whole.
TEST_F(ActityTest, ALargeTappedPictureIsDecodedForTheZoomView)
{
    page->startLoad();
    page->finishLoad();
    const QString large = serveLargePicture(QStringLiteral("/partner/large.jpg"));
    page->requestNavigation(QUrl(QStringLiteral("imagePath:") + large));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->zoomView() != nullptr; }, 10000));
    // The expected size fits the picture's own size into the zoom view's box, keeping its aspect
    // ratio. The assert makes sure the picture really exceeds the box, so a full-size decode would
    // fail the check. The height may differ by one from rounding.
    const QSize box = PictureZoomView::pictureBox(screen->view());
    const QSize expected = LargePictureSize.scaled(box, Qt::KeepAspectRatio);
    ASSERT_LT(expected.width(), LargePictureSize.width());
    const QSize shown = screen->zoomView()->picture().size();
    EXPECT_EQ(shown.width(), expected.width());
    EXPECT_NEAR(shown.height(), expected.height(), 1);
}

TEST_F(ActityTest, OnlyWebPicturesAreFetched)
{
    // Addresses after imagePath: that are not web addresses, or that are empty, are refused
    // without spinning or downloading. The short wait lets queued work run before checking that no
    // zoom view appeared. An ordinary page navigation is still allowed.
    for (const char *address : {"imagePath:file:///etc/passwd", "imagePath:javascript:alert(1)", "imagePath:"}) {
        EXPECT_FALSE(page->requestNavigation(QUrl(QString::fromLatin1(address)))) << address;
        EXPECT_FALSE(screen->indicator()->isAnimating()) << address;
    }
    EXPECT_EQ(ImageDownloader::instance().downloadsInFlight(), 0);
    QTest::qWait(50);
    EXPECT_EQ(screen->zoomView(), nullptr);
    EXPECT_TRUE(page->requestNavigation(groupPage(QStringLiteral("/partner/result.html"))));
}

TEST_F(ActityTest, HiddenBottomBarGivesThePageItsRoom)
{
    const int before = screen->webView()->height();
    // Hiding with the flag set gives the bar's BarHeight to the web view's height.
    screen->setBottomBarHide(true);
    screen->hideBottomBar();
    EXPECT_TRUE(screen->bottomBar()->isHidden());
    EXPECT_EQ(screen->webView()->height(), before + ActityWebview::BarHeight);
}

} // namespace
