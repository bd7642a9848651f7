// The photo-set viewer as a reader meets it, against the stand-in server: paging, captions,
// bars, closing, the push's fetch, and the buttons (favourite, save, share, comments).
#include "DBHelper/NewsDetailCollectDao.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"
#include "support/LargePictures.h"
#include "support/ScreenReaderListener.h"
#include "support/StandInScreenTest.h"
#include "support/TestSupport.h"
#include "support/ToastTexts.h"
#include "support/UiTest.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "utils/ToastOverlay.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/Zorvzixunpinglun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

using Kind = PhotoBarItem::Kind;

// A press and release at `pos` of the window with chosen event times, so that two taps can come
// close enough to count as a double tap.
void photoTapAt(QWidget *window, QPoint pos, ulong timeMs)
{
    // childAt gives the deepest child under the point. With none there, the window itself receives
    // both events.
    QWidget *target = window->childAt(pos);
    if (!target)
        target = window;
    // The press and release must carry coordinates local to the widget that receives them, not to
    // the window.
    const QPointF local = target->mapFrom(window, pos);
    const QPointF global = window->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Explicit timestamps, with the release 20 ms after the press, let the caller space two taps
    // exactly, here 100 ms apart.
    press.setTimestamp(timeMs);
    // sendEvent delivers at once, without the event queue, so the tap has been handled when this
    // returns.
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(timeMs + 20);
    QApplication::sendEvent(target, &release);
}

// Each test gets a freshly started server, an empty temporary album as the pictures folder and a
// new navigation stack.
class PhotoPagesScreenTest : public StandInScreenTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Reset before the server starts, so no queued download still points at an earlier test's
        // server.
        ImageDownloader::instance().reset(); // nothing left waiting on an earlier test's server
        startStandIn();
        // Saved pictures land in this QTemporaryDir, which is removed along with the fixture.
        AppConfig::instance().setValue(QStringLiteral("PICTURES_DIR"), album.path());
        // Cleared so sentRequests() counts only what this test sends.
        ShareSheet::clearSentRequests();
        showNavigation();
    }
    void TearDown() override
    {
        // Queued work runs first, while the window it may touch still exists.
        Dispatch::drain();
        UiTest::TearDown();
        // Reset again so no download outlives the server stopped below.
        ImageDownloader::instance().reset();
        // Cleared so a later test never writes into this fixture's removed folder.
        AppConfig::instance().setValue(QStringLiteral("PICTURES_DIR"), QString());
        stopStandIn();
    }


    // Builds the set the lists would pass in, with fixed ids 2003 and 2. Picture IDs are numbered
    // from 1 in the given order, and each pair is an address and an optional text. The parent id
    // defaults to "0".
    IndexNewsItemModel item(QList<std::pair<QString, std::optional<QString>>> pictures, const QString &parent = "0")
    {
        IndexNewsItemModel set;
        set.ID = QStringLiteral("2003");
        set.ClassID = QStringLiteral("2");
        set.ParentID = parent;
        set.IsAtlas = QStringLiteral("1");
        set.title = QStringLiteral("组图：枫渡老街改造后重新开放");
        set.Url = QStringLiteral("http://m.example/set/2003.html");
        qint64 id = 1;
        for (const auto &[address, text] : pictures) {
            IndexAtlasItemModel p;
            p.ID = id++;
            p.ImageUrl = address;
            p.Content = text;
            set.tuji << p;
        }
        return set;
    }
    // Three pictures with text, all served by the test server, so every page loads.
    IndexNewsItemModel threePictures()
    {
        return item({{picture("bridge.jpg"), QStringLiteral("修缮后的石板路迎来第一批游客")},
                     {picture("market.jpg"), QStringLiteral("老字号店铺重新开张")},
                     {picture("harbor.jpg"), QStringLiteral("夜幕下的老街灯火通明")}});
    }

    // Pushed on the navigation as the lists push it.
    UqPhotoPagesController *open(UqPhotoPagesController *viewer, const QString &clickFrom = QString())
    {
        // Without an argument the viewer keeps the clickFrom it was constructed with.
        if (!clickFrom.isEmpty())
            viewer->clickFrom = clickFrom;
        nav->pushViewController(viewer, true);
        // The slide is run to its end on the test clock before waiting for the network.
        clock.advance(NavigationController::SlideMs);
        settle();
        return viewer;
    }
    // Server replies and pictures arrive in real time; the app's own timers stay on the clock.
    void settle()
    {
        // The caption fades out and back in on each change, so the clock moves past both fades and
        // the caption shows the current page.
        waitForRepliesAndPictures();
        clock.advance(UqCaptionView::FadeOutMs + UqCaptionView::FadeInMs);
    }
    static QStringList toasts(QWidget *view) { return toastTexts(view); }
    // The texts of the HUD overlays currently on the view, in the order overlaysOn returns them.
    static QStringList notices(QWidget *view)
    {
        QStringList out;
        for (const HudOverlay *o : HudOverlay::overlaysOn(view))
            out << o->text();
        return out;
    }
    // The caption's number label, such as "2/3" on the second of three pages.
    static QString shownNumber(UqPhotoPagesController *v) { return v->captionView()->numberLabel()->text(); }
    // The window as the reader sees it, saved to the test output folder.
    static void shoot(UqPhotoPagesController *, const QString &name)
    {
        // Pending layout and paint run before the grab, so the image matches what was just set.
        QCoreApplication::processEvents();
        AppWindow::instance()->grab().toImage().save(testOutputPath(name));
    }

    QTemporaryDir album;
};

// Three leftward swipes of 220 points each. The third, made at the last page, leaves the viewer on
// 3/3.
TEST_F(PhotoPagesScreenTest, SwipesFromTheFirstPictureToTheLast)
{
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    ASSERT_EQ(viewer->pager()->count(), 3);
    EXPECT_EQ(viewer->captionView()->titleLabel()->text(), QStringLiteral("组图：枫渡老街改造后重新开放"));
    EXPECT_EQ(shownNumber(viewer), QStringLiteral("1/3"));
    EXPECT_EQ(viewer->captionView()->textLabel()->text(), QStringLiteral("修缮后的石板路迎来第一批游客"));
    shoot(viewer, "photo-set-viewer.png");

    Finger finger(viewer->view());
    const QStringList expected{"2/3", "3/3", "3/3"}; // past the last picture there is no page
    for (const QString &number : expected) {
        // Dragged inside the view from (300,300) by 220 points to the left.
        finger.drag(QPoint(300, 300), QPoint(-220, 0), viewer->view());
        // The pager snaps to a page only after SettleMs; the caption then updates in settle().
        clock.advance(ScrollView::SettleMs);
        settle();
        EXPECT_EQ(shownNumber(viewer), number);
    }
    EXPECT_EQ(viewer->currentPhotoIndex(), 2);
    EXPECT_EQ(viewer->captionView()->textLabel()->text(), QStringLiteral("夜幕下的老街灯火通明"));
    // Pages stand PageGap points apart: the pager is that much wider than the screen.
    EXPECT_EQ(viewer->pager()->width(), viewer->view()->width() + UqPhotoPagesController::PageGap);
    // The third page's left edge sits at x 0 in the view, so the pager has stopped exactly on it.
    EXPECT_EQ(viewer->photoViewAt(2)->mapTo(viewer->view(), QPoint(0, 0)).x(), 0);
    EXPECT_TRUE(viewer->photoViewAt(2)->hasPicture());
}

// On a desktop the arrow keys and the wheel turn the pictures as a swipe does, never past either
// end; a touchpad's small steps turn one picture once they add up to a wheel's notch. Each turn is
// told to a screen reader with the picture's place and caption.
TEST_F(PhotoPagesScreenTest, ArrowKeysAndTheWheelTurnThePictures)
{
    // Worked through the steps below: 120 is one wheel notch, positive y goes back and negative y
    // goes forward. Two steps of -40 add up to -80, short of a notch, so the page stays 2/3. A
    // third step reaches -120 and turns to 3/3. A sideways +120 goes back one page.
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    // Key clicks go to the window handle so they travel the same route as real key presses.
    QWindow *window = viewer->view()->window()->windowHandle();
    const QPoint middle = viewer->view()->rect().center();
    const struct {
        const char *label;
        std::function<void()> act;
        const char *shown;
    } steps[] = {
        {"→", [&] { QTest::keyClick(window, Qt::Key_Right); }, "2/3"},
        {"→", [&] { QTest::keyClick(window, Qt::Key_Right); }, "3/3"},
        {"→ at the last", [&] { QTest::keyClick(window, Qt::Key_Right); }, "3/3"},
        {"←", [&] { QTest::keyClick(window, Qt::Key_Left); }, "2/3"},
        {"wheel up a notch", [&] { wheelAt(viewer->view(), middle, QPoint(0, 120)); }, "1/3"},
        {"wheel up at the first", [&] { wheelAt(viewer->view(), middle, QPoint(0, 120)); }, "1/3"},
        {"wheel down a notch", [&] { wheelAt(viewer->view(), middle, QPoint(0, -120)); }, "2/3"},
        {"a touchpad's two small steps", [&] {
             wheelAt(viewer->view(), middle, QPoint(0, -40));
             wheelAt(viewer->view(), middle, QPoint(0, -40));
         }, "2/3"},
        {"and a third", [&] { wheelAt(viewer->view(), middle, QPoint(0, -40)); }, "3/3"},
        {"sideways to the left", [&] { wheelAt(viewer->view(), middle, QPoint(120, 0)); }, "2/3"},
    };
    // What a screen reader hears of each turn, once: the picture's place and its caption (by the
    // keys, the picture takes the focus or, holding it, says its new name; by the wheel, the set's
    // notice or the picture holding the focus says it).
    const QStringList captions{"修缮后的石板路迎来第一批游客", "老字号店铺重新开张", "夜幕下的老街灯火通明"};
    // Records what would be announced. It is cleared before each step, so every count covers one
    // step.
    ScreenReaderListener reader;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.label);
        // When the number stays the same, as at either end, nothing may be announced, so the
        // expected count is 0.
        const QString before = shownNumber(viewer);
        reader.told.clear();
        step.act();
        clock.advance(ScrollView::SettleMs);
        settle();
        EXPECT_EQ(shownNumber(viewer), QString::fromUtf8(step.shown));
        // The position is taken from the expected number; for "2/3" it is 2, and the caption comes
        // from index 1.
        const int n = QString::fromUtf8(step.shown).section(u'/', 0, 0).toInt();
        const QString spoken = QStringLiteral("第 %1 张，共 3 张，%2").arg(n).arg(captions.value(n - 1));
        // The pager's accessible name follows the current picture after every step, including
        // steps that did not turn.
        EXPECT_EQ(Accessible::nameOf(viewer->pager()), spoken);
        EXPECT_EQ(reader.said(spoken), before == shownNumber(viewer) ? 0 : 1)
            << "the turn to " << step.shown << " was not told once";
    }
}

// A turn by the wheel while the reader is not on the picture is told by the set's own notice,
// once.
TEST_F(PhotoPagesScreenTest, AWheelTurnAwayFromThePictureIsToldOnce)
{
    // The pager must not hold focus, so the single announcement can only come from the set's own
    // notice.
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    ASSERT_FALSE(viewer->pager()->hasFocus());
    ScreenReaderListener reader;
    wheelAt(viewer->view(), viewer->view()->rect().center(), QPoint(0, -120));
    clock.advance(ScrollView::SettleMs);
    settle();
    ASSERT_EQ(shownNumber(viewer), QStringLiteral("2/3"));
    EXPECT_EQ(reader.said(QStringLiteral("第 2 张，共 3 张，老字号店铺重新开张")), 1);
}

TEST_F(PhotoPagesScreenTest, APictureThatDoesNotComeKeepsThePlaceholder)
{
    // Four pictures: an empty address, text that is no address, a file the server lacks, and a
    // real picture. Only index 3 loads.
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(
        item({{QString(), QStringLiteral("无地址")}, {QStringLiteral("不是地址"), std::nullopt},
              {picture("missing.jpg"), std::nullopt}, {picture("tide.jpg"), std::nullopt}})));
    const QImage placeholder = UqPhotoView::placeholder().toImage();
    for (int i = 0; i < 4; ++i) {
        // Each page is made current and given time to load before it is inspected.
        viewer->setCurrentPhotoIndex(i);
        settle();
        UqPhotoView *page = viewer->photoViewAt(i);
        ASSERT_TRUE(page);
        const bool loads = i == 3;
        EXPECT_EQ(page->hasPicture(), loads) << i;
        // QImage equality compares pixels, so a page without its picture must show exactly the
        // placeholder.
        EXPECT_EQ(page->image().toImage() == placeholder, !loads) << i;
        EXPECT_EQ(page->maximumZoomScale(), UqPhotoView::MaxZoom);
        page->setZoomScale(3.0); // a page without its picture zooms like any other
        EXPECT_EQ(page->zoomScale(), 3.0) << i;
    }
    // The placeholder is never saved as the photo: a picture that did not come cannot be saved.
    viewer->setCurrentPhotoIndex(2);
    // Called directly as the save action. With the missing picture current, it reports
    // SaveFailedText and writes nothing.
    viewer->didSelectActivityButton();
    settle();
    EXPECT_EQ(notices(viewer->view()), QStringList{UqPhotoPagesController::SaveFailedText});
    EXPECT_TRUE(QDir(album.path()).entryList(QDir::Files).isEmpty());
}

// The caption sits 20 points in from each side and stops 43 points above the bottom. Its content
// inset pushes the labels to the bottom. For example, labels spanning 50 points give 60 with the
// 10 added, and the inset top is the caption height minus 60 whenever that is under
// MaxShownHeight.
TEST_F(PhotoPagesScreenTest, CaptionStandsAtMost65PointsAboveTheBottom)
{
    const QString longText = QString(400, QChar(u'浪'));
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(
        item({{picture("bridge.jpg"), QStringLiteral("短")}, {picture("market.jpg"), longText}})));
    UqCaptionView *caption = viewer->captionView();
    const QSize area = viewer->view()->size();
    EXPECT_EQ(caption->geometry(), QRect(20, 0, area.width() - 40, area.height() - 43));
    const int w = area.width();
    EXPECT_EQ(caption->titleLabel()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(caption->titleLabel()->width(), w - 85);
    EXPECT_EQ(caption->numberLabel()->geometry().x(), w - 80);
    EXPECT_EQ(caption->textLabel()->y(), 21);
    // A short text and a 400-character text, to check the inset both below and at the
    // MaxShownHeight cap.
    for (int page : {0, 1}) {
        viewer->setCurrentPhotoIndex(page);
        settle();
        QRect used;
        // The union of the three label rectangles is the height the caption's content actually
        // uses.
        for (Label *l : {caption->titleLabel(), caption->numberLabel(), caption->textLabel()})
            used |= l->geometry();
        const int content = used.height() + 10;
        EXPECT_EQ(caption->contentInset().top(), caption->height() - qMin(content, UqCaptionView::MaxShownHeight))
            << page;
        // At rest the offset cancels the inset, so the labels show at the caption's bottom edge.
        EXPECT_EQ(caption->contentOffset().y(), -caption->contentInset().top()) << page;
    }
    EXPECT_GT(caption->textLabel()->height(), UqCaptionView::MaxShownHeight); // the long text scrolls
    // Scrolled up past DimAfterScroll points, the caption dims the picture behind it.
    const QPoint rest = caption->minimumContentOffset();
    const struct {
        int up;
        bool dimmed;
    } scrolls[] = {{UqPhotoPagesController::DimAfterScroll, false}, {UqPhotoPagesController::DimAfterScroll + 1, true},
                   {0, false}};
    for (const auto &scroll : scrolls) {
        caption->setContentOffset(rest + QPoint(0, scroll.up));
        EXPECT_EQ(viewer->screenDimmer()->isVisible(), scroll.dimmed) << scroll.up;
    }
    // Beside the labels a touch reaches the picture.
    EXPECT_FALSE(caption->touchRegion().contains(QPoint(caption->width() / 2, 5)));
    EXPECT_TRUE(caption->touchRegion().contains(caption->textLabel()->mapTo(caption, QPoint(5, 5))));
}

// Parents "0" and "" keep the lower bar visible, while parent "2847" hides it. The item lists stay
// the same in every case; only the bar's visibility changes.
TEST_F(PhotoPagesScreenTest, BarsOfASetAndOfThePartnerChannel)
{
    const struct {
        const char *parent;
        bool lowerBar;
    } cases[] = {{"0", true}, {"2847", false}, {"", true}};
    for (const auto &c : cases) {
        UqPhotoPagesController *viewer = open(new UqPhotoPagesController(item(
            {{picture("bridge.jpg"), QStringLiteral("一")}, {picture("tide.jpg"), QStringLiteral("二")}},
            QString::fromLatin1(c.parent))));
        EXPECT_EQ(viewer->upperToolbar()->kinds(),
                  (QList<Kind>{Kind::Done, Kind::FlexibleSpace, Kind::Save, Kind::Favourite, Kind::Share}));
        EXPECT_EQ(viewer->lowerToolbar()->kinds(), (QList<Kind>{Kind::CommentInput, Kind::CommentList}));
        // Hidden as a whole bar, while its list of kinds is unchanged.
        EXPECT_EQ(viewer->lowerToolbar()->isVisible(), c.lowerBar) << c.parent;
        // The upper bar spans the view's width, 44 high, 8 points from the top.
        EXPECT_EQ(viewer->upperToolbar()->geometry(), QRect(0, 8, viewer->view()->width(), 44));
        EXPECT_EQ(viewer->lowerToolbar()->geometry().bottom(), viewer->view()->height() - 1);
        EXPECT_TRUE(viewer->barItem(Kind::CommentInput)->drawnInOwnColours());
        // Popped without animation and deleted, so the next case starts with an empty stack.
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

// The viewer waits SingleTapWaitMs to rule out a double tap before toggling. The fade and the
// comment bar's move then take BarsFadeMs plus MoveMs.
TEST_F(PhotoPagesScreenTest, ASingleTapHidesAndShowsBarsAndCaptionAndDropsTheCommentBar)
{
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    // The comment bar is opened first so the tap can be seen dropping it.
    viewer->didSelectAddCommentsButton();
    UIMessageInputView *bar = viewer->myMsgInputView();
    ASSERT_TRUE(bar && bar->isVisible());
    Finger finger(viewer->view());
    finger.tap(QPoint(180, 250), viewer->view());
    clock.advance(UqPhotoPagesController::SingleTapWaitMs);
    clock.advance(UqPhotoPagesController::BarsFadeMs + UIMessageInputView::MoveMs);
    EXPECT_EQ(viewer->state(), PhotoPagesState::BrowsingInterfaceHidden);
    for (QWidget *part : {static_cast<QWidget *>(viewer->upperToolbar()), static_cast<QWidget *>(viewer->lowerToolbar()),
                          static_cast<QWidget *>(viewer->captionView())})
        EXPECT_FALSE(part->isVisible());
    // The comment bar counts as dropped if it is hidden or has moved entirely below the window.
    EXPECT_FALSE(bar->isVisible() && bar->frame().top() < AppWindow::instance()->height());
    shoot(viewer, "photo-set-viewer-hidden.png");
    // While the bars are hidden, a page change leaves the caption hidden even after both fades.
    viewer->setCurrentPhotoIndex(1); // the next page's caption waits for the bars
    clock.advance(UqCaptionView::FadeOutMs + UqCaptionView::FadeInMs);
    EXPECT_FALSE(viewer->captionView()->isVisible());

    // The second tap brings everything back, with the caption now on page 2.
    finger.tap(QPoint(180, 250), viewer->view());
    clock.advance(UqPhotoPagesController::SingleTapWaitMs + UqPhotoPagesController::BarsFadeMs);
    EXPECT_EQ(viewer->state(), PhotoPagesState::Browsing);
    EXPECT_TRUE(viewer->upperToolbar()->isVisible());
    EXPECT_TRUE(viewer->lowerToolbar()->isVisible());
    EXPECT_TRUE(viewer->captionView()->isVisible());
    EXPECT_EQ(shownNumber(viewer), QStringLiteral("2/3"));

    // A double tap zooms instead of toggling.
    QWidget *window = viewer->view()->window();
    const QPoint at = viewer->view()->mapTo(window, QPoint(180, 250));
    // After the events the test's mouse sent before, whatever ran earlier in the program.
    const ulong base = ulong(QTest::lastMouseTimestamp) + 1000;
    photoTapAt(window, at, base);
    photoTapAt(window, at, base + 100);
    // QTest's own timestamp is moved past these two taps, so its later mouse events are not older
    // than them.
    QTest::lastMouseTimestamp = int(base) + 1000;
    // Past the single-tap wait the state is still Browsing, so the pair was taken as a zoom and
    // not as a toggle.
    clock.advance(UqPhotoPagesController::SingleTapWaitMs);
    EXPECT_EQ(viewer->state(), PhotoPagesState::Browsing);
    EXPECT_GT(viewer->photoViewAt(1)->zoomScale(), 1.0);
}

// The keyboard: the pictures are a stop of Tab; Enter on them hides and shows the bars as a tap
// does, ← and → turn them.
TEST_F(PhotoPagesScreenTest, EnterOnThePicturesHidesAndShowsTheBars)
{
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    QWidget *window = viewer->view()->window();
    QApplication::setActiveWindow(window);
    window->setFocus();
    // Tab is pressed at most 12 times, so the loop stops even if the pager never takes focus; the
    // assert below then fails.
    for (int i = 0; i < 12 && !(window->focusWidget() && window->focusWidget()->inherits("PagedScrollView")); ++i)
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(window->focusWidget() && window->focusWidget()->inherits("PagedScrollView"));
    // The first Return hides the bars and the second shows them again.
    for (const PhotoPagesState expected : {PhotoPagesState::BrowsingInterfaceHidden, PhotoPagesState::Browsing}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        clock.advance(UqPhotoPagesController::BarsFadeMs);
        EXPECT_EQ(viewer->state(), expected);
        EXPECT_EQ(viewer->upperToolbar()->isVisible(), expected == PhotoPagesState::Browsing);
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    // 1000 ms of test clock covers the page slide started by the right arrow.
    clock.advance(1000);
    EXPECT_EQ(shownNumber(viewer), QStringLiteral("2/3"));
}

// The right-hand parts follow the window's width.
TEST_F(PhotoPagesScreenTest, RightHandPartsFollowTheWidth)
{
    // The screen size is restored at the end so later tests get the size they had before.
    const QSize before = Screen::size();
    for (const QSize size : {Screen::Medium, Screen::Default}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        // The window is destroyed and built again so it takes the new screen size.
        AppWindow::destroy();
        showNavigation();
        UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
        const int w = viewer->view()->width();
        EXPECT_EQ(w, size.width());
        // QRect::right() is the last pixel inside, so adding 1 gives the edge, which must be
        // EdgeMargin from the window's right side.
        EXPECT_EQ(viewer->barItem(Kind::Share)->geometry().right() + 1, w - PhotoToolbar::EdgeMargin);
        EXPECT_EQ(viewer->barItem(Kind::CommentList)->geometry().right() + 1, w - PhotoToolbar::EdgeMargin);
        // The comment input ends exactly where the comment list button begins.
        EXPECT_EQ(viewer->barItem(Kind::CommentInput)->geometry().right() + 1, viewer->barItem(Kind::CommentList)->x());
        EXPECT_EQ(viewer->captionView()->width(), w - 40);
        EXPECT_EQ(viewer->captionView()->numberLabel()->x(), w - 80);
        // The lower bar's top is PhotoToolbar::Height above the view's bottom.
        EXPECT_EQ(viewer->lowerToolbar()->y(), viewer->view()->height() - PhotoToolbar::Height);
        if (size == Screen::Small)
            shoot(viewer, "photo-set-viewer-320.png");
    }
    Screen::setSize(before);
}

// A set's title too long for the caption's first line ends in "…" before the picture's number,
// at both phone widths.
TEST_F(PhotoPagesScreenTest, ALongTitleEndsInAnEllipsisBeforeTheNumber)
{
    // The title keeps its full text, but what is shown ends in U+2026. That shown text fits the
    // label's contents width, and the label ends left of the number.
    const QSize before = Screen::size();
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        AppWindow::destroy();
        showNavigation();
        IndexNewsItemModel set = threePictures();
        set.title = QStringLiteral("组图：枫渡老街改造后重新开放，石板路、老字号店铺和夜市迎来第一批游客");
        UqPhotoPagesController *viewer = open(new UqPhotoPagesController(set));
        Label *title = viewer->captionView()->titleLabel();
        ASSERT_EQ(title->text(), set.title);
        const QString shown = title->shownText();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("组图："))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Measured with the label's own font, so the elided text truly fits.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->contentsRect().width());
        EXPECT_LT(title->geometry().right(), viewer->captionView()->numberLabel()->x());
        EXPECT_EQ(shownNumber(viewer), QStringLiteral("1/3"));
        shoot(viewer, QStringLiteral("photo-set-long-title-%1.png").arg(size.width()));
    }
    Screen::setSize(before);
}

TEST_F(PhotoPagesScreenTest, DoneClosesAsItWasOpened)
{
    // Only "collect" shows the navigation bar after closing. "push" is presented and dismissed,
    // while the others are pushed and popped.
    const struct {
        const char *clickFrom;
        bool presented;
        bool navigationBarShown;
    } cases[] = {{"", false, false}, {"collect", false, true}, {"pushlist", false, false}, {"push", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clickFrom);
        // Hidden before each case, so the check at the end sees only what Done changed.
        nav->setNavigationBarHidden(true);
        auto *viewer = new UqPhotoPagesController(threePictures());
        viewer->clickFrom = QString::fromLatin1(c.clickFrom);
        ViewController *under = nav->topViewController();
        if (c.presented)
            under->presentViewController(viewer, false);
        else
            nav->pushViewController(viewer, false);
        settle();
        // QPointer turns null once the viewer is deleted, which flushDeletes makes happen.
        QPointer<UqPhotoPagesController> alive(viewer);
        viewer->didSelectDoneButton();
        // Both durations are advanced so either way of closing has finished.
        clock.advance(ViewController::PresentMs + NavigationController::SlideMs);
        flushDeletes();
        EXPECT_FALSE(alive);
        EXPECT_EQ(nav->topViewController(), under);
        EXPECT_FALSE(under->presentedViewController());
        EXPECT_EQ(!nav->isNavigationBarHidden(), c.navigationBarShown);
    }
}

// A push names the set by its ids; the set is fetched off the main thread and fills the viewer.
TEST_F(PhotoPagesScreenTest, APushFetchesTheSetOrStaysEmpty)
{
    // The second picture has no Content, so its caption text is empty.
    const QJsonArray pictures{QJsonObject{{"ID", "1"}, {"ImageUrl", picture("bridge.jpg")}, {"Content", "桥"}},
                              QJsonObject{{"ID", "2"}, {"ImageUrl", picture("tide.jpg")}}};
    const QJsonObject set{{"ID", "88"}, {"ClassID", "12"}, {"title", "推送图集"}, {"Url", "http://m.example/88"},
                          {"tuji", pictures}};
    // Without tuji, Favourite stays, as for an empty viewer. With an empty tuji, Favourite goes
    // too, leaving Done and Share.
    QJsonObject withoutTuji = set;
    withoutTuji.remove("tuji");
    QJsonObject emptyTuji = set;
    emptyTuji.insert("tuji", QJsonArray());
    const QList<Kind> fullUpper{Kind::Done, Kind::FlexibleSpace, Kind::Save, Kind::Favourite, Kind::Share};
    const QList<Kind> emptyUpper{Kind::Done, Kind::FlexibleSpace, Kind::Favourite, Kind::Share};
    const struct {
        const char *name;
        std::optional<QJsonObject> reply; // none: not JSON
        int pages;
        QList<Kind> upper, lower;
        QStringList told; // a set refused or not answered says why over the empty viewer
    } cases[] = {
        {"no reply", std::nullopt, 0, emptyUpper, {Kind::CommentList}, {UqPhotoPagesController::LoadRefusedText}},
        {"refused", QJsonObject{{"statecode", 0}, {"message", "稿件不存在"}}, 0, emptyUpper, {Kind::CommentList},
         {QStringLiteral("稿件不存在")}},
        {"no data", QJsonObject{{"statecode", 1}}, 0, emptyUpper, {Kind::CommentList},
         {UqPhotoPagesController::LoadRefusedText}},
        {"no tuji", QJsonObject{{"statecode", 1}, {"data", withoutTuji}}, 0, emptyUpper, {Kind::CommentList}, {}},
        {"empty tuji", QJsonObject{{"statecode", 1}, {"data", emptyTuji}}, 0,
         {Kind::Done, Kind::FlexibleSpace, Kind::Share}, {Kind::CommentList}, {}},
        {"set", QJsonObject{{"statecode", 1}, {"data", set}}, 2, fullUpper, {Kind::CommentInput, Kind::CommentList}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->clearBehaviours();
        server->clearRequests();
        // With a reply, the content action answers with that JSON. Without one, the content script
        // answers with something that is not JSON.
        if (c.reply)
            server->onAction("get_news_content", [r = *c.reply](const RecordedRequest &) { return StandInReply::json(r); });
        else
            server->setBehaviour(StandInServer::kContentScript, Behaviour::notJson());
        // The push constructor takes id, classid and zt, and its clickFrom starts as "pushlist".
        auto *viewer = new UqPhotoPagesController(QStringLiteral("88"), QStringLiteral("12"), QStringLiteral("0"));
        EXPECT_EQ(viewer->clickFrom, QStringLiteral("pushlist"));
        viewer->clickFrom = QStringLiteral("push");
        nav->topViewController()->presentViewController(viewer, false);
        // The flag is set right after presenting and before any waiting, which shows the fetch
        // does not block the call.
        EXPECT_TRUE(viewer->isLoadingSet()); // the window is not held up meanwhile
        settle();
        EXPECT_FALSE(viewer->isLoadingSet());
        EXPECT_EQ(viewer->pager()->count(), c.pages);
        EXPECT_EQ(viewer->upperToolbar()->kinds(), c.upper);
        EXPECT_EQ(viewer->lowerToolbar()->kinds(), c.lower);
        EXPECT_EQ(notices(viewer->view()), c.told);
        // The request's form fields must match the ids given to the constructor.
        const auto asked = server->requestsFor("get_news_content");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().form.value("id"), "88");
        EXPECT_EQ(asked.front().form.value("classid"), "12");
        EXPECT_EQ(asked.front().form.value("zt"), "0");
        // With pages, the caption shows the record's title and the first position; without them
        // the caption stays hidden.
        if (c.pages) {
            EXPECT_EQ(viewer->captionView()->titleLabel()->text(), QStringLiteral("推送图集"));
            EXPECT_EQ(shownNumber(viewer), QStringLiteral("1/2"));
        } else {
            EXPECT_FALSE(viewer->captionView()->isVisible());
            shoot(viewer, QStringLiteral("photo-set-viewer-empty-%1.png").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        }
        // Each round closes its viewer so the next one is presented over the same controller.
        viewer->didSelectDoneButton();
        clock.advance(ViewController::PresentMs);
        flushDeletes();
        EXPECT_FALSE(nav->topViewController()->presentedViewController());
    }
}

TEST_F(PhotoPagesScreenTest, AReplyAfterTheViewerClosedChangesNothing)
{
    // The reply is held back 300 ms, so the viewer is closed and deleted before it arrives.
    server->setBehaviour(StandInServer::kContentScript, Behaviour::delay(300));
    auto *viewer = new UqPhotoPagesController(QStringLiteral("2003"), QStringLiteral("2"), QStringLiteral("0"));
    viewer->clickFrom = QStringLiteral("push");
    nav->topViewController()->presentViewController(viewer, false);
    QPointer<UqPhotoPagesController> alive(viewer);
    viewer->didSelectDoneButton();
    clock.advance(ViewController::PresentMs);
    flushDeletes();
    EXPECT_FALSE(alive);
    // Waiting lets the delayed reply land; nothing may be presented afterwards.
    settle(); // the replies come to nobody
    EXPECT_FALSE(nav->topViewController()->presentedViewController());
}

TEST_F(PhotoPagesScreenTest, FavouriteRoundTripOnTheStore)
{
    // Kept earlier as an article: any favourite with the set's ids counts.
    ASSERT_TRUE(NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QStringLiteral("2"), QStringLiteral("2003"),
                                                     QStringLiteral("normal"), QStringLiteral("normal"), "旧", ""));
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    PhotoBarItem *favourite = viewer->barItem(Kind::Favourite);
    ASSERT_TRUE(favourite);
    EXPECT_TRUE(viewer->isCollected());
    EXPECT_EQ(favourite->tintColor(), UqPhotoPagesController::FavouriteColour);
    // The set's record is already there when the viewer opens, so a favourite can be stored
    // without waiting.
    ASSERT_TRUE(viewer->newsContentDict()); // fetched for a later favourite

    const struct {
        const char *toast;
        bool stored;
        QColor colour;
    } steps[] = {{"取消收藏成功", false, Qt::white}, {"收藏成功", true, UqPhotoPagesController::FavouriteColour}};
    for (const auto &step : steps) {
        favourite->click();
        settle();
        EXPECT_EQ(toasts(viewer->view()).value(0), QString::fromUtf8(step.toast));
        EXPECT_EQ(viewer->isCollected(), step.stored);
        EXPECT_EQ(favourite->tintColor(), step.colour);
        // Looked up by classid, id and the type "newspic".
        const auto row = NewsDetailCollectDao::getNewsDetailByClassid(QStringLiteral("2"), QStringLiteral("2003"),
                                                                      QStringLiteral("newspic"));
        EXPECT_EQ(row.has_value(), step.stored);
        // The toast is cleared so the next step's first toast is its own.
        clock.advance(2000); // the toast goes
    }
    // The favourites list finds it with its record, as a photo set it can open again.
    const QList<CollectItemModel> all = NewsDetailCollectDao::getAllCollectNewsDetail();
    // The first click removed the "normal" row, so only the one stored by the second click
    // remains.
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].newsType, QStringLiteral("newspic"));
    EXPECT_EQ(all[0].isTopic, QStringLiteral("newspic"));
    EXPECT_EQ(all[0].newsdetail.value("title").toString(), QStringLiteral("组图：枫渡老街改造后重新开放"));
    ASSERT_TRUE(all[0].itemModel);
    EXPECT_EQ(all[0].itemModel->tuji.size(), 3);
}

TEST_F(PhotoPagesScreenTest, AFavouriteWaitsForTheSetsRecordOrSaysItFailed)
{
    const struct {
        const char *name;
        Behaviour behaviour;
        bool stored;
        const char *toast;
    } cases[] = {
        {"record comes late", Behaviour::delay(400), true, "收藏成功"},
        {"no record", Behaviour::notJson(), false, "收藏失败"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Any stored favourite is deleted so each case starts uncollected.
        NewsDetailCollectDao::deleteNewsDetailByClassid(QStringLiteral("2"), QStringLiteral("2003"));
        server->setBehaviour(StandInServer::kContentScript, c.behaviour);
        auto *viewer = new UqPhotoPagesController(threePictures());
        nav->pushViewController(viewer, false);
        // The view is built without settling, so the record has not come yet when the button is
        // clicked.
        viewer->view();
        ASSERT_FALSE(viewer->newsContentDict()); // tapped before the record came
        viewer->barItem(Kind::Favourite)->click();
        EXPECT_TRUE(toasts(viewer->view()).isEmpty()); // nothing claimed yet
        settle();
        EXPECT_EQ(toasts(viewer->view()), QStringList{QString::fromUtf8(c.toast)});
        EXPECT_EQ(viewer->isCollected(), c.stored);
        EXPECT_EQ(NewsDetailCollectDao::getAllCollectNewsDetail().size(), c.stored ? 1 : 0);
        // The button is enabled again after either outcome.
        EXPECT_TRUE(viewer->barItem(Kind::Favourite)->isEnabled());
        nav->popViewControllerAnimated(false);
        flushDeletes();
        server->clearBehaviours();
    }
}

TEST_F(PhotoPagesScreenTest, SaveWritesThePictureIntoTheAlbum)
{
    // One file appears in the album, of the page image's size, with SavedText shown for
    // SavedNoticeMs.
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    ASSERT_TRUE(viewer->photoViewAt(0)->hasPicture());
    viewer->barItem(Kind::Save)->click();
    settle();
    const QStringList files = QDir(album.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage saved(album.filePath(files[0]));
    EXPECT_EQ(saved.size(), viewer->photoViewAt(0)->image().size());
    const QList<HudOverlay *> shown = HudOverlay::overlaysOn(viewer->view());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), UqPhotoPagesController::SavedText);
    EXPECT_EQ(shown[0]->durationMs(), UqPhotoPagesController::SavedNoticeMs);

    // An album that cannot be written says so.
    AppConfig::instance().setValue(QStringLiteral("PICTURES_DIR"), album.filePath(files[0]) + QStringLiteral("/no"));
    // Earlier notices are removed so only the failure's notice is compared.
    HudOverlay::hideAll(viewer->view());
    viewer->barItem(Kind::Save)->click();
    settle();
    EXPECT_EQ(notices(viewer->view()), QStringList{UqPhotoPagesController::SaveFailedText});
}

// A page holds a copy decoded for the screen; the album gets the picture as it came.
TEST_F(PhotoPagesScreenTest, SaveWritesTheWholePictureNotTheCopyOnShow)
{
    // A 3000 by 2000 picture, larger than the page's decoded copy of page width times MaxZoom.
    const QImage whole = LargePictures::squares(QSize(3000, 2000));
    const QByteArray bytes = LargePictures::encoded(whole);
    server->onPath(QStringLiteral("/img/large.png"),
                   [bytes](const RecordedRequest &) { return StandInReply::raw(bytes, "image/png"); });
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(item({{picture("large.png"), QStringLiteral("大图")}})));
    UqPhotoView *page = viewer->photoViewAt(0);
    ASSERT_TRUE(page->hasPicture());
    EXPECT_EQ(page->image().width(), page->width() * UqPhotoView::MaxZoom);

    viewer->barItem(Kind::Save)->click();
    settle();
    const QStringList files = QDir(album.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage saved(album.filePath(files[0]));
    EXPECT_EQ(saved.size(), whole.size());
    // Only the top four bits of each colour channel are compared at the centre pixel.
    EXPECT_EQ(saved.pixelColor(whole.width() / 2, whole.height() / 2).rgb() & 0xf0f0f0,
              whole.pixelColor(whole.width() / 2, whole.height() / 2).rgb() & 0xf0f0f0);
    EXPECT_EQ(notices(viewer->view()), QStringList{UqPhotoPagesController::SavedText});
}

// The album gets the file as it came, also one too large for the page to decode; what cannot be
// saved, or is not there yet, is said so at once, never a notice that waits for ever.
TEST_F(PhotoPagesScreenTest, SaveStoresTheFileAsItCameOrSaysWhyNot)
{
    // Bytes claiming 20000 by 20000 pixels. The page fails to decode them, yet Save stores them
    // unchanged with a .jpg name.
    const QByteArray huge = LargePictures::jpegDeclaring(QSize(20000, 20000));
    server->onPath(QStringLiteral("/img/huge.jpg"), [huge](const RecordedRequest &) { return StandInReply::raw(huge, "image/jpeg"); });
    const struct {
        const char *name;
        const char *picture;
        bool arrived; // saved once the page's load ended
        QString notice;
        QByteArray stored; // empty: nothing in the album
    } cases[] = {
        {"a picture too large to decode", "huge.jpg", true, UqPhotoPagesController::SavedText, huge},
        {"a picture that did not come", "missing.jpg", true, UqPhotoPagesController::SaveFailedText, {}},
        {"a picture still on its way", "bridge.jpg", false, UqPhotoPagesController::NotLoadedText, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The album is emptied and downloads reset, so each case sees only its own file and load.
        for (const QString &file : QDir(album.path()).entryList(QDir::Files))
            QFile::remove(album.filePath(file));
        ImageDownloader::instance().reset();
        auto *viewer = new UqPhotoPagesController(item({{picture(c.picture), QStringLiteral("说明")}}));
        nav->pushViewController(viewer, true);
        clock.advance(NavigationController::SlideMs);
        // In the cases that wait, the load has ended. In the last case, Save is pressed right
        // after the slide, before the picture arrives, and must report NotLoadedText at once.
        if (c.arrived) {
            settle();
            EXPECT_FALSE(viewer->photoViewAt(0)->hasPicture());
        }
        viewer->barItem(Kind::Save)->click();
        settle();
        EXPECT_EQ(notices(viewer->view()), QStringList{c.notice});
        const QStringList files = QDir(album.path()).entryList(QDir::Files);
        if (c.stored.isEmpty()) {
            EXPECT_TRUE(files.isEmpty());
        } else {
            ASSERT_EQ(files.size(), 1);
            EXPECT_TRUE(files[0].endsWith(QStringLiteral(".jpg")));
            QFile saved(album.filePath(files[0]));
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), c.stored);
        }
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(PhotoPagesScreenTest, ShareRecordsTheSetAndCopiesItsLink)
{
    const struct {
        const char *name;
        bool fromPush;
        QString link;
    } cases[] = {{"list item", false, "http://m.example/set/2003.html"}, {"push", true, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShareSheet::clearSentRequests();
        UqPhotoPagesController *viewer =
            c.fromPush ? new UqPhotoPagesController(QStringLiteral("2003"), QStringLiteral("2"), QStringLiteral("0"))
                       : new UqPhotoPagesController(threePictures());
        open(viewer);
        // Opened from a push, the link is the one the set's record names.
        const QString link = c.fromPush ? viewer->details().value_or(NewsDetailsModel()).Url.value_or(QString()) : c.link;
        viewer->barItem(Kind::Share)->click();
        ASSERT_FALSE(ShareSheet::visibleSheets().isEmpty());
        ShareSheet *sheet = ShareSheet::visibleSheets().last();
        // The sheet's text is exactly what shareText builds from the viewer's pictures and this
        // link.
        EXPECT_EQ(sheet->content().text, UqPhotoPagesController::shareText(viewer->tuji(), link));
        EXPECT_TRUE(sheet->content().text.startsWith(c.fromPush ? QStringLiteral("图1：") : QStringLiteral("修缮后")));
        EXPECT_EQ(sheet->content().title, QStringLiteral(u"组图：枫渡老街改造后重新开放"));
        EXPECT_EQ(sheet->content().url, link);
        EXPECT_FALSE(sheet->content().image.isNull());
        SocialApps::setInstalledCheck([](SocialApps::App) { return true; }); // Weibo's program is there
        // Choosing the service sends one request whose default URL is the link.
        sheet->choose(ShareSheet::Service::Sina);
        // An empty function puts back the usual installed check.
        SocialApps::setInstalledCheck({});
        ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
        EXPECT_EQ(ShareSheet::sentRequests()[0].content.defaultUrl, link);

        viewer->barItem(Kind::Share)->click();
        // Copying puts the link on the clipboard. The confirming alert appears only when the link
        // is not empty.
        ShareSheet::visibleSheets().last()->choose(ShareSheet::Service::CopyLink);
        EXPECT_EQ(Clipboard::text(), link);
        if (!link.isEmpty()) {
            ASSERT_FALSE(AlertView::visibleAlerts().isEmpty());
            EXPECT_EQ(AlertView::visibleAlerts().last()->title(), QStringLiteral("提示"));
            EXPECT_EQ(AlertView::visibleAlerts().last()->message(), QStringLiteral("拷贝成功"));
            AlertView::visibleAlerts().last()->dismissWithClickedButtonIndex(0);
        }
        // The sheet's slide is run out before the viewer is popped.
        clock.advance(ShareSheet::SlideMs);
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

TEST_F(PhotoPagesScreenTest, ACommentIsPostedAndItsAnswerShown)
{
    // The stored locality is sent as the comment's cityname.
    Preferences::instance().setString(QStringLiteral("locality"), QStringLiteral("汐城"));
    const struct {
        const char *name;
        std::optional<Behaviour> behaviour;
        bool accepted;
        const char *message;
    } cases[] = {
        {"accepted", std::nullopt, true, ""},
        {"refused", Behaviour::fixed(StandInReply::refused(QStringLiteral("评论内容含有敏感词"))), false, "评论内容含有敏感词"},
        {"no reply", Behaviour::notJson(), false, ""},
    };
    // One viewer serves all three cases; state is reset between them.
    UqPhotoPagesController *viewer = open(new UqPhotoPagesController(threePictures()));
    const QString script = QStringLiteral("/app/mobile/bbsapi/zorv_commit.php");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->clearBehaviours();
        server->clearRequests();
        // With no behaviour set, the server's default reply counts as accepted.
        if (c.behaviour)
            server->setBehaviour(script, *c.behaviour);
        viewer->barItem(Kind::CommentInput)->click();
        UIMessageInputView *bar = viewer->myMsgInputView();
        bar->getInputTextView()->setText(QStringLiteral("老街焕新，值得一去"));
        bar->sendTextStr();
        settle();
        const auto posted = server->requestsTo(script);
        ASSERT_EQ(posted.size(), 1u);
        // Each post carries the set's ids, the text, type "0", the city and a device id, and has
        // no "mt" field.
        const auto &form = posted[0].form;
        EXPECT_EQ(form.value("tid"), "2003");
        EXPECT_EQ(form.value("classid"), "2");
        EXPECT_EQ(form.value("content"), QStringLiteral("老街焕新，值得一去"));
        EXPECT_EQ(form.value("type"), "0");
        EXPECT_EQ(form.value("cityname"), QStringLiteral("汐城"));
        EXPECT_TRUE(form.contains("deviceid"));
        EXPECT_FALSE(form.contains("mt"));
        if (c.accepted) {
            EXPECT_EQ(notices(viewer->view()), QStringList{QStringLiteral("评论成功")});
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
            EXPECT_TRUE(bar->getInputTextView()->text().isEmpty());
            // The success notice lasts CommentPostedMs and is gone afterwards.
            clock.advance(UqPhotoPagesController::CommentPostedMs);
            EXPECT_TRUE(notices(viewer->view()).isEmpty());
        } else {
            // A refusal shows the server's message, and a reply that is not JSON shows an alert
            // with an empty message.
            ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
            EXPECT_EQ(AlertView::visibleAlerts()[0]->title(), QStringLiteral("提示"));
            EXPECT_EQ(AlertView::visibleAlerts()[0]->message(), QString::fromUtf8(c.message));
            EXPECT_EQ(AlertView::visibleAlerts()[0]->buttonTitle(0), QStringLiteral("确定"));
            // The text is not lost.
            EXPECT_EQ(bar->getInputTextView()->text(), QStringLiteral("老街焕新，值得一去"));
            AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0);
            // Cleared so the next case types into an empty bar.
            bar->getInputTextView()->setText(QString());
        }
    }
    // A single character is not sent; the bar keeps it.
    server->clearBehaviours();
    server->clearRequests();
    viewer->barItem(Kind::CommentInput)->click();
    viewer->myMsgInputView()->getInputTextView()->setText(QStringLiteral("好"));
    viewer->myMsgInputView()->sendTextStr();
    settle();
    // Nothing reaches the server for one character.
    EXPECT_TRUE(server->requestsTo(script).empty());
    EXPECT_EQ(viewer->myMsgInputView()->getInputTextView()->text(), QStringLiteral("好"));
}

TEST_F(PhotoPagesScreenTest, TheCommentListOpensByHowTheViewerCame)
{
    const struct {
        const char *clickFrom;
        bool presented;
    } cases[] = {{"push", true}, {"collect", false}, {"pushlist", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clickFrom);
        auto *viewer = new UqPhotoPagesController(threePictures());
        viewer->clickFrom = QString::fromLatin1(c.clickFrom);
        if (c.presented)
            nav->topViewController()->presentViewController(viewer, false);
        else
            nav->pushViewController(viewer, false);
        settle();
        viewer->barItem(Kind::CommentList)->click();
        // Both durations are advanced so either way of opening has finished.
        clock.advance(NavigationController::SlideMs + ViewController::PresentMs);
        auto *list = qobject_cast<Zorvzixunpinglun *>(c.presented ? viewer->presentedViewController()
                                                                 : nav->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Titlename(), QStringLiteral("组图：枫渡老街改造后重新开放"));
        EXPECT_EQ(list->Id(), QStringLiteral("2003"));
        EXPECT_EQ(list->classid(), QStringLiteral("2"));
        EXPECT_EQ(list->newsType(), QStringLiteral("0"));
        EXPECT_EQ(list->pushType(), QStringLiteral("1"));
        EXPECT_EQ(list->clickFrom(), QString::fromLatin1(c.clickFrom));
        // The viewer is the list's delegate.
        EXPECT_EQ(list->delegate(), viewer);
        Dispatch::drain(); // the list's own request; its pictures are not waited for
        // A presented list is dismissed and then the viewer is closed with Done. A pushed list is
        // cleared by popping to the root.
        if (c.presented) {
            viewer->dismissViewController(false);
            viewer->didSelectDoneButton();
        } else {
            nav->popToRootViewControllerAnimated(false);
        }
        clock.advance(ViewController::PresentMs);
        flushDeletes();
    }
}

} // namespace
