// The back buttons of the screens with a bar take a finger's tap in the 44-point area around
// their picture, not only on the picture: a tap 8 points beside the back chevron leaves the
// screen, at the small and at the large phone's size. Screenshots go to build/test-output.
#include "account/AccountTest.h"
#include "account/YYTJViewController.h"
#include "account/ZorvSZAboutUs.h"
#include "discover/BusinessViewController.h"
#include "discover/SearchTableViewController.h"
#include "platform/controllers/NavigationBar.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Screen.h"
#include "shell/WebDetailViewController.h"

#include <functional>

namespace {

class BackButtonHitAreaTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The news home's first-run hint would lie over every screen.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    // Presented inside its own navigation controller, as the screens' openers do.
    void present(ViewController *screen)
    {
        slider()->presentViewController(new NavigationController(screen), false);
        flushDeletes();
    }
    bool presentedGone()
    {
        clock.advance(ViewController::PresentMs + NavigationController::SlideMs);
        flushDeletes();
        return topPresented() == nullptr;
    }
    void tapBesideEachBackPicture(QSize size);
};

void BackButtonHitAreaTest::tapBesideEachBackPicture(QSize size)
{
    struct Case {
        const char *name;
        std::function<ViewController *()> open; // answers the screen whose bar holds the button
        bool presented;
    };
    const Case cases[] = {
        {"about", [this] {
             auto *screen = new ZorvSZAboutUs;
             present(screen);
             return screen;
         }, true},
        {"app-recommendations", [this] {
             auto *screen = new YYTJViewController;
             screen->setTitle(QStringLiteral("应用推荐"));
             screen->urllink = QStringLiteral("http://127.0.0.1:9/apps.html");
             present(screen);
             return screen;
         }, true},
        {"business", [this] {
             auto *screen = new BusinessViewController;
             present(screen);
             return screen;
         }, true},
        {"board-guide", [this] {
             auto *screen = new WebDetailViewController;
             screen->urllink = QStringLiteral("http://127.0.0.1:9/guide.html");
             screen->pushtype = QStringLiteral("1");
             screen->titleName = QStringLiteral("用户投诉须知");
             present(screen);
             return screen;
         }, true},
        {"search", [this] {
             auto *screen = new SearchTableViewController;
             rootNav()->pushViewController(screen, false);
             flushDeletes();
             return screen;
         }, false},
    };
    {
        Screen::setSize(size);
        launchToMainScreen();
        AppWindow *window = delegate->getWindow();
        ASSERT_EQ(window->size(), size);
        window->show();
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << size.width());
            ViewController *screen = c.open();
            // The back button and the rectangle its picture is drawn in, in the window.
            Button *back = nullptr;
            if (auto *own = qobject_cast<JovNavigationController *>(screen))
                back = own->leftBtn();
            else
                back = qobject_cast<Button *>(screen->navigationItem()->leftWidget());
            ASSERT_TRUE(back);
            ASSERT_TRUE(back->isVisibleTo(window));
            QRect picture = back->rect();
            if (!back->currentImage().isNull())
                picture = back->imageRectForContentRect(back->contentRectForBounds(back->rect()));
            picture.translate(back->mapTo(window, QPoint(0, 0)));
            EXPECT_GE(HitArea::of(back).width(), HitArea::MinimumSide);
            EXPECT_GE(HitArea::of(back).height(), HitArea::MinimumSide);
            QCoreApplication::processEvents();
            window->grab().save(testOutputPath(QStringLiteral("back-area-%1-%2.png").arg(QLatin1String(c.name)).arg(size.width())));

            const QPoint beside(picture.right() + 8, picture.center().y());
            QWidget *under = window->childAt(beside);
            SCOPED_TRACE(testing::Message() << "under the tap: " << (under ? under->metaObject()->className() : "nothing"));
            Finger(window).tap(beside);
            if (c.presented) {
                EXPECT_TRUE(presentedGone());
            } else {
                clock.advance(NavigationController::SlideMs);
                flushDeletes();
                EXPECT_NE(rootNav()->topViewController(), screen);
            }
            // Whatever happened, the next case starts on the main screen.
            while (topPresented()) {
                rootNav()->dismissViewController(false);
                clock.advance(ViewController::PresentMs);
                flushDeletes();
            }
            rootNav()->popToRootViewControllerAnimated(false);
            flushDeletes();
        }
    }
}

TEST_F(BackButtonHitAreaTest, ATapBesideTheBackPictureLeavesTheScreenOnTheSmallPhone)
{
    tapBesideEachBackPicture(Screen::Small);
}

TEST_F(BackButtonHitAreaTest, ATapBesideTheBackPictureLeavesTheScreenOnTheLargePhone)
{
    tapBesideEachBackPicture(Screen::Large);
}

} // namespace
