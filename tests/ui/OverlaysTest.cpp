/*
 * Tests ViewCommon's blank page, loading overlay and small helpers, along with DySuccessView and
 * the toast and HUD boxes, on a 375 x 600 host or a shown window. In configBlankPage, the third
 * argument true detaches an existing page and the fourth true gives the error form with a reload
 * handler. beginLoading attaches only while no page shows. The reachability probe is set per test
 * and cleared in TearDown. EaseLoadingView's shared angle and opacity are reset in SetUp, since
 * they outlive a single view. Tests that resize the screen restore the default with a scope guard.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewTag.h"
#include "support/BusyPage.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/DySuccessView.h"
#include "ui/EaseLoadingView.h"
#include "ui/HudOverlay.h"
#include "ui/ViewCommon.h"
#include "utils/ToastOverlay.h"

#include <functional>

namespace {

class OverlaysTest : public UiTest
{
protected:
    // The loading view's angle and opacity are shared, so without this reset one test's steps
    // would shift another's expected values.
    void SetUp() override
    {
        UiTest::SetUp();
        host.resize(375, 600);
        EaseLoadingView::resetShared();
    }
    // Clears the probe so a later test does not inherit a forced reachable or unreachable answer.
    void TearDown() override
    {
        Reachability::setProbe({});
        UiTest::TearDown();
    }
    QWidget host;
};

TEST_F(OverlaysTest, KindsShowTheirPictureAndTwoLines)
{
    struct Case { int kind; const char *picture; const char *text; };
    // Kinds 2 to 5 each have their own picture and text; 0 and 9 both get the same general text.
    const Case cases[] = {
        {2, "blankpage_image_Sleep", "这里还没有任务\n赶快起来为团队做点贡献吧"},
        {3, "blankpage_image_Sleep", "这里怎么空空的\n发个讨论让它热闹点吧"},
        {4, "blankpage_image_Hi", "这里怎么空空的\n来，赶快去冒个泡吧"},
        {5, "blankpage_image_Sleep", "这里什么项目都没有啊喂\n你怎么还能睡得着"},
        {0, "blankpage_image_Sleep", "这里还什么都没有\n赶快起来弄出一点动静吧"},
        {9, "blankpage_image_Sleep", "这里还什么都没有\n赶快起来弄出一点动静吧"},
    };
    for (const Case &c : cases) {
        ViewCommon::configBlankPage(&host, c.kind, false, false);
        EaseBlankPageView *page = ViewCommon::blankPageView(&host);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->parentWidget(), &host);
        EXPECT_EQ(page->pictureName(), QString::fromUtf8(c.picture)) << c.kind;
        EXPECT_FALSE(page->monkeyView()->image().isNull()) << c.kind;
        EXPECT_EQ(page->tipLabel()->text(), QString::fromUtf8(c.text)) << c.kind;
        // Outside the error form the reload button is either absent or hidden.
        EXPECT_TRUE(!page->reloadButton() || page->reloadButton()->isHidden()) << c.kind;
    }
    // Layout of the page over a 375 x 600 view: c = (375 - 250) / 2.
    EaseBlankPageView *page = ViewCommon::blankPageView(&host);
    // The 250 x 200 picture is centred: (375 - 250) / 2 = 62.5, truncated to 62. The label at y
    // 225 overlaps the picture's bottom 35 px.
    EXPECT_EQ(page->monkeyView()->geometry(), QRect(62, 60, 250, 200));
    EXPECT_EQ(page->tipLabel()->geometry(), QRect(62, 225, 250, 50));
}

TEST_F(OverlaysTest, ErrorFormWhateverTheKind)
{
    // 7 is not among the listed kinds; the error form's picture and text do not depend on kind.
    for (int kind : {2, 4, 7}) {
        ViewCommon::configBlankPage(&host, kind, false, true, [](QAbstractButton *) {});
        EaseBlankPageView *page = ViewCommon::blankPageView(&host);
        EXPECT_EQ(page->pictureName(), QStringLiteral("blankpage_image_loadFail"));
        EXPECT_EQ(page->tipLabel()->text(), QStringLiteral("网络貌似出了点差错\n真忧伤呢"));
        ASSERT_TRUE(page->reloadButton());
        EXPECT_FALSE(page->reloadButton()->isHidden());
        // The 160 px button is centred the same way: (375 - 160) / 2 = 107.5, truncated to 107.
        EXPECT_EQ(page->reloadButton()->geometry(), QRect(107, 275, 160, 60));
    }
    // The same page is reused, and the non-error form hides the button rather than removing it.
    ViewCommon::configBlankPage(&host, 4, false, false);
    EXPECT_TRUE(ViewCommon::blankPageView(&host)->reloadButton()->isHidden());
}

TEST_F(OverlaysTest, ReloadRunsOnlyWhenTheNetworkIsReachable)
{
    int reloads = 0;
    ViewCommon::configBlankPage(&host, 4, false, true, [&](QAbstractButton *) { ++reloads; });
    EaseBlankPageView *page = ViewCommon::blankPageView(&host);

    // While unreachable, a click runs nothing and the page stays attached and visible.
    Reachability::setProbe([] { return false; });
    page->reloadButton()->click();
    Dispatch::drain();
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(page->parentWidget(), &host);
    EXPECT_FALSE(page->isHidden());

    // While reachable, the page is detached at once, but the callback runs only when Dispatch is
    // drained.
    Reachability::setProbe([] { return true; });
    page->reloadButton()->click();
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_EQ(reloads, 0); // on the next turn of the main loop
    Dispatch::drain();
    EXPECT_EQ(reloads, 1);
    // After being detached, the page is still the one registered for the host.
    EXPECT_EQ(ViewCommon::blankPageView(&host), page); // kept for later use
}

TEST_F(OverlaysTest, DataRemovesThePageAndATableReceivesIt)
{
    ViewCommon::configBlankPage(&host, 4, true, false); // no page yet: nothing happens
    EXPECT_EQ(ViewCommon::blankPageView(&host), nullptr);

    ViewCommon::configBlankPage(&host, 4, false, false);
    ViewCommon::configBlankPage(&host, 4, true, false);
    EaseBlankPageView *page = ViewCommon::blankPageView(&host);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->parentWidget(), nullptr);

    QWidget screen;
    screen.resize(375, 600);
    // When the view has a TableView child, the page is placed inside the table, and
    // blankPageContainer reports that table.
    auto *table = new TableView(TableView::Style::Plain, &screen);
    ViewCommon::configBlankPage(&screen, 4, false, false);
    EXPECT_EQ(ViewCommon::blankPageView(&screen)->parentWidget(), table);
    EXPECT_EQ(ViewCommon::blankPageContainer(&screen), table);
}

TEST_F(OverlaysTest, LoadingStaysAwayWhileThePageShows)
{
    // With a page showing, beginLoading attaches no loading view.
    ViewCommon::configBlankPage(&host, 4, false, false);
    ViewCommon::beginLoading(&host);
    EXPECT_EQ(ViewCommon::loadingView(&host), nullptr);

    ViewCommon::configBlankPage(&host, 4, true, false);
    ViewCommon::beginLoading(&host);
    EaseLoadingView *loading = ViewCommon::loadingView(&host);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isLoading());
    EXPECT_EQ(loading->parentWidget(), &host);
}

TEST_F(OverlaysTest, LoadingStepsTurnTheRingAndFadeThePicture)
{
    ViewCommon::beginLoading(&host);
    EaseLoadingView *loading = ViewCommon::loadingView(&host);
    // Each step adds 180 degrees, already 180 at the start, while the picture's opacity runs 0.5,
    // 0, 0.5, 1 and repeats.
    const QList<qreal> opacities{0.5, 0.0, 0.5, 1.0, 0.5};
    for (int i = 0; i < opacities.size(); ++i) {
        EXPECT_DOUBLE_EQ(EaseLoadingView::sharedOpacity(), opacities[i]) << i;
        EXPECT_DOUBLE_EQ(EaseLoadingView::sharedAngle(), 180.0 * (i + 1)) << i;
        clock.advance(EaseLoadingView::StepMs);
    }
    EXPECT_EQ(Animator::log().back().durationMs, EaseLoadingView::StepMs);
    EXPECT_EQ(Animator::log().back().curve, Animator::Curve::Linear);
    // endLoading does not remove the view at once. It leaves when the current step ends, and the
    // shared angle and opacity return to 0 and 1.
    ViewCommon::endLoading(&host);
    clock.advance(EaseLoadingView::StepMs);
    EXPECT_EQ(loading->parentWidget(), nullptr); // leaves at the end of its step
    EXPECT_DOUBLE_EQ(EaseLoadingView::sharedAngle(), 0.0);
    EXPECT_DOUBLE_EQ(EaseLoadingView::sharedOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(Animator::opacity(loading->monkeyView()), 1.0);
}

TEST_F(OverlaysTest, CurveOptionsLinesAndTags)
{
    // Curves 1 to 3 map to curve << 16, e.g. 2 gives 131072. Every other value tried, including 0,
    // 4, 7 and -1, gives 0.
    const std::pair<int, int> curves[] = {{0, 0}, {1, 65536}, {2, 131072}, {3, 196608}, {4, 0}, {7, 0}, {-1, 0}};
    for (auto [curve, options] : curves)
        EXPECT_EQ(ViewCommon::animationOptionsForCurve(curve), options) << curve;

    auto *keep = new QWidget(&host);
    ViewTag::set(keep, 5);
    // Each call adds another line child; removeViewWithTag then removes every child carrying
    // LineTag, leaving only the tag-5 widget.
    ViewCommon::addLineUp(&host, true, true);
    ViewCommon::addLineUp(&host, true, true);
    int lines = 0;
    for (QWidget *c : host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        lines += ViewTag::of(c) == ViewCommon::LineTag ? 1 : 0;
    EXPECT_EQ(lines, 2);
    ViewCommon::removeViewWithTag(&host, ViewCommon::LineTag);
    EXPECT_EQ(host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);

    ViewCommon::addGradientLayerWithColors(&host, {}); // nothing without colours
    EXPECT_EQ(host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
    ViewCommon::addGradientLayerWithColors(&host, {Qt::white, Qt::black});
    EXPECT_EQ(host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 2);

    // The navigation bar takes 64 px; navigation plus tab bar take 113 px.
    EXPECT_EQ(ViewCommon::frameWithOutNav(), QRect(0, 0, Screen::width(), Screen::height() - 64));
    EXPECT_EQ(ViewCommon::frameWithOutNavTab(), QRect(0, 0, Screen::width(), Screen::height() - 113));
}

TEST_F(OverlaysTest, SuccessNoticeGoesOnATapAnywhere)
{
    AppWindow *window = shownWindow();
    auto *notice = new DySuccessView;
    notice->setParent(window);
    notice->show();
    EXPECT_EQ(notice->geometry(), Screen::bounds());
    EXPECT_EQ(notice->knownButton()->geometry(), QRect(0, Screen::height() - 30, Screen::width(), 30));
    EXPECT_EQ(notice->knownButton()->currentTitle(), QStringLiteral("我知道了"));
    QPointer<DySuccessView> alive(notice);
    // A tap hides the notice at once, but deletion is deferred; the QPointer goes null only after
    // flushDeletes.
    Finger(window).tap(QPoint(180, 300)); // the dimmed area
    EXPECT_TRUE(notice->isHidden());
    flushDeletes();
    EXPECT_TRUE(alive.isNull());

    auto *second = new DySuccessView;
    second->setParent(window);
    second->show();
    alive = second;
    // The picture does not swallow the tap, so tapping it also dismisses the notice.
    Finger(window).tap(second->pictureView()->geometry().center()); // the picture passes taps on
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(OverlaysTest, SuccessNoticeIsOneSheetOverItsButton)
{
    // The picture and "我知道了" make one white sheet along the bottom, edge to edge: no dim shows
    // between the picture and the button or beside either of them, on a narrow screen and a wide one.
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, QSize(375, 667)}) {
        Screen::setSize(size);
        // The window is recreated so it takes the new screen size.
        AppWindow::destroy();
        AppWindow *window = shownWindow();
        auto *notice = new DySuccessView(window);
        notice->show();
        const int w = size.width(), h = size.height();
        const std::string on = std::to_string(w) + "x" + std::to_string(h);
        const QRect picture = notice->pictureView()->geometry();
        const QRect button = notice->knownButton()->geometry();
        EXPECT_EQ(button, QRect(0, h - 30, w, 30)) << on;
        EXPECT_EQ(picture.left(), 0) << on;
        EXPECT_EQ(picture.width(), w) << on;
        // QRect::bottom() is top + height - 1, so bottom() + 1 equal to the button's top means no
        // gap between them.
        EXPECT_EQ(picture.bottom() + 1, button.top()) << on;

        const QImage shot = window->grab().toImage();
        if (size == Screen::Small)
            shot.save(testOutputPath(QStringLiteral("success-notice.png")));
        const QRgb white = qRgb(255, 255, 255);
        for (const int x : {1, 12, w / 2 - 100, w - 12, w - 2}) {
            for (const int y : {picture.top() + 2, picture.center().y(), picture.bottom(), button.top() + 1})
                EXPECT_EQ(shot.pixel(x, y), white) << on << " at " << x << "," << y;
            // Just above the picture the dim must show, so that row must not be white.
            EXPECT_NE(shot.pixel(x, picture.top() - 2), white) << on << " above the sheet at x " << x;
        }
        delete notice;
    }
}

// A toast or a notice box is read over whatever the screen shows: nothing under it shows through
// its message, on a narrow screen and a wide one.
TEST_F(OverlaysTest, TransientBoxesHideWhatLiesUnderThem)
{
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    // A plain white 37 x 37 picture for the picture HUD.
    QPixmap tick(37, 37);
    tick.fill(Qt::white);
    struct Case { const char *name; std::function<QWidget *(QWidget *)> show; };
    const Case cases[] = {
        {"toast", [](QWidget *w) { return ToastOverlay::showText(w, QStringLiteral("登录成功"), 20, 1000); }},
        {"text", [](QWidget *w) { return HudOverlay::showText(w, QStringLiteral("评论成功，审核通过后可见"), 1000); }},
        {"picture", [&tick](QWidget *w) { return HudOverlay::showPicture(w, tick, QStringLiteral("评论成功"), 1000); }},
        {"progress", [](QWidget *w) { return HudOverlay::showProgress(w); }},
    };
    for (const QSize size : {Screen::Small, Screen::Large}) {
        Screen::setSize(size);
        AppWindow::destroy();
        AppWindow *window = shownWindow();
        auto *page = new BusyPage(window);
        for (const Case &c : cases) {
            const std::string on = std::string(c.name) + " at " + std::to_string(size.width());
            QWidget *box = c.show(window);
            ASSERT_TRUE(box) << on;
            QCoreApplication::processEvents();
            // No pixel of the busy page may show within the box's geometry.
            EXPECT_EQ(page->pixelsShowingThrough(window, box->geometry()), 0) << on;
            window->grab().save(testOutputPath(QStringLiteral("transient-box-%1-%2.png")
                                                   .arg(QLatin1StringView(c.name))
                                                   .arg(size.width())));
            // Each box is deleted before the next case so boxes do not stack over one another.
            delete box;
        }
    }
}

} // namespace
