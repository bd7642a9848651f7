// Where the real page engine places an article's page on the screen once its screen has slid in,
// opened from a push (the screen comes up from below the window) or from the news list (it comes
// in from the right): a screen reader's place of each node of the page (where it draws its focus,
// where its mouse review and its click go) is where the node shows, and a desktop mouse's click
// there reaches the page. These tests need the engine: where it does not start they fail.
#include "detail/VideoPlayerViewController.h"
#include "e2e/ArticleInEngine.h"
#include "platform/controllers/NavigationController.h"
#include "platform/desktop/Accessible.h"
#include "platform/pageengine/EngineWebView.h"
#include "support/AccessibleWalk.h"

#include <QAccessible>
#include <QWebEngineView>

namespace {

const QString kVideoArticle = QStringLiteral("2361004");
const QString kColumn = QStringLiteral("2361");

class PagePlaceOnScreen : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        screenReaderRuns();
        useStandInAndRealEngine();
        VideoPlayerViewController::setPlayback([this](VideoPlayerViewController &player) {
            played << player.contentURL();
        });
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
    }
    void TearDown() override
    {
        VideoPlayerViewController::setPlayback({});
        screenReaderGone();
        ArticleInEngineTest::TearDown();
    }

    // The video's picture in the page engine's tree under the page view, once the engine has built
    // it: a button named for what its tap does (the page's other pictures are read as pictures).
    static QAccessibleInterface *videoPicture(QWebEngineView *view)
    {
        QAccessibleInterface *found = nullptr;
        (void)waitForEngine([&] {
            AccessibleWalk::visit(QAccessible::queryAccessibleInterface(view), [&](QAccessibleInterface *iface, int) {
                if (!found && iface->role() == QAccessible::Button
                    && iface->text(QAccessible::Name) == QStringLiteral("播放视频") && iface->rect().isValid())
                    found = iface;
            });
            return found != nullptr;
        });
        return found;
    }

    QList<QUrl> played;
};

}

TEST_F(PagePlaceOnScreen, TheVideoPictureStandsWhereItShowsAndAClickThereStartsTheVideo)
{
    const struct {
        const char *name;
        std::function<GeneralNewsDetailsController *()> open; // its page loaded, its screen still at its start
        int slideMs;
    } cases[] = {
        {"opened from a push",
         [&]() -> GeneralNewsDetailsController * {
             delegate->didOpenRemoteNotification({{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("视频：夜航船首航")}}},
                                                  {QStringLiteral("type"), 0},
                                                  {QStringLiteral("id"), kVideoArticle},
                                                  {QStringLiteral("classid"), kColumn}});
             clock.advance(AppDelegate::PushRouteDelayMs);
             auto *nav = qobject_cast<NavigationController *>(rootNav()->presentedViewController());
             return nav ? qobject_cast<GeneralNewsDetailsController *>(nav->topViewController()) : nullptr;
         },
         ViewController::PresentMs},
        {"opened from the news list",
         [&]() -> GeneralNewsDetailsController * {
             auto *screen = qobject_cast<GeneralNewsDetailsController *>(
                 ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
             if (!screen)
                 return nullptr;
             screen->setProperty("newsid", kVideoArticle);
             screen->setProperty("classid", kColumn);
             rootNav()->pushViewController(screen, true);
             return screen;
         },
         NavigationController::SlideMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        played.clear();
        GeneralNewsDetailsController *article = c.open();
        ASSERT_TRUE(article) << "no article screen";
        // The page loads while the screen is still on its way in; then the slide ends.
        ASSERT_TRUE(waitForEngine([&] { return article->details() && article->javascriptBridge()->pageReady(); }))
            << "the page engine did not show the page";
        ASSERT_TRUE(waitForLaidOut(*article->web()));
        clock.advance(c.slideMs);

        auto *engine = qobject_cast<EngineWebView *>(article->web());
        ASSERT_TRUE(engine);
        QWebEngineView *view = engine->engineView();
        // Where the page shows the picture, in the screen's points.
        const QVariantList box = evaluateNow(*engine, QStringLiteral(
            "(function(){ var b = document.querySelector('[onclick=\"onclickimage(0)\"]').getBoundingClientRect();"
            " return [b.left, b.top, b.width, b.height]; })()")).toList();
        ASSERT_EQ(box.size(), 4);
        const double zoom = view->page()->zoomFactor();
        const QRect shows(view->mapToGlobal(QPoint(int(box[0].toDouble() * zoom), int(box[1].toDouble() * zoom))),
                          QSize(int(box[2].toDouble() * zoom), int(box[3].toDouble() * zoom)));
        ASSERT_GT(shows.height(), 40) << "no picture to click";

        // The reader's place of the picture, as the page engine tells the desktop; it is read
        // again once the engine has heard where its view now stands.
        QAccessibleInterface *picture = videoPicture(view);
        ASSERT_TRUE(picture) << "the page engine's tree holds no button 播放视频";
        QRect told;
        EXPECT_TRUE(waitForEngine([&] {
            told = picture->rect();
            return (told.center() - shows.center()).manhattanLength() <= 4;
        })) << "the picture shows at (" << shows.x() << ", " << shows.y() << ") " << shows.width() << "×" << shows.height()
            << ", the page engine places it at (" << told.x() << ", " << told.y() << ") " << told.width() << "×"
            << told.height();

        // A desktop mouse's click where the engine places the picture starts the video.
        QWidget *window = delegate->getWindow();
        Finger mouse(window, Finger::Mouse);
        mouse.tap(window->mapFromGlobal(told.center()));
        EXPECT_TRUE(waitForEngine([&] { return !played.isEmpty(); })) << "the click started no video";
        EXPECT_EQ(played.value(0).path(), QStringLiteral("/video/night-ferry.mp4"));

        // Back to the news list for the next case.
        if (VideoPlayerViewController *player = article->videoPlayer())
            player->dismissViewController(false);
        if (rootNav()->presentedViewController())
            rootNav()->presentedViewController()->dismissViewController(false);
        if (rootNav()->topViewController() == article)
            rootNav()->popViewControllerAnimated(false);
        flushDeletes();
        ASSERT_EQ(rootNav()->topViewController(), rootNav()->viewControllers().first());
    }
}
