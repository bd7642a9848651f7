// The local-news city picker: highlight, choosing a city, the reset and the first-visit guide.
#include "home/CzMapViewController.h"
#include "home/HomePictures.h"
#include "home/MapButton.h"
#include "HomeTestSupport.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/NotificationCenter.h"
#include "utils/ApplicationUtils.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace {

class CzMapViewControllerTest : public HomeServerTest
{
protected:
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Analytics::setCurrent(&analytics);
        setPref("ismapFirstLogin", QStringLiteral("1"));
        NotificationCenter::instance().addObserver(QStringLiteral("NoticeReloadColumnName"), &receiver,
                                                   [this](const Notification &n) { notices << n.sender; });
    }
    void TearDown() override
    {
        nav.reset();
        NotificationCenter::instance().removeObserver(&receiver);
        Analytics::setCurrent(nullptr);
        HomeServerTest::TearDown();
    }
    // The picker pushed over a root screen, as the list page opens it.
    CzMapViewController *openPicker()
    {
        nav.reset(new NavigationController(new ViewController));
        nav->view();
        auto *picker = new CzMapViewController;
        nav->pushViewController(picker, false);
        picker->view();
        return picker;
    }
    QList<NewsColumn> storedColumns() { return DBUtils::getNewsColumnLists(); }

    Analytics analytics;
    QObject receiver;
    QList<const QObject *> notices;
    ScreenPtr<NavigationController> nav;
};

// Each case sets or removes the stored city id, then expects one city button to be lit, and
// expects it to carry the given tag.
TEST_F(CzMapViewControllerTest, TheChosenCityIsHighlightedOrElseTheCapital)
{
    const struct {
        const char *realClassid; // nullptr: not stored
        int tag;
    } cases[] = {{"2395", 4}, {"2401", 0}, {"2390", 12}, {nullptr, 13}, {"2388", 13}, {"2373", 13}, {"", 13}};
    for (const auto &c : cases) {
        if (c.realClassid)
            setPref("realClassid", QString::fromLatin1(c.realClassid));
        else
            Preferences::instance().remove(QStringLiteral("realClassid"));
        // A new picker is opened after each preference change, so the highlight is read from a
        // freshly built view.
        CzMapViewController *picker = openPicker();
        EXPECT_EQ(picker->highlightedTag(), c.tag) << (c.realClassid ? c.realClassid : "none");
        int highlighted = 0;
        // Lit buttons are counted, so a case also fails if a fallback lights a second button
        // beside the chosen one.
        for (MapButton *b : picker->cityButtons())
            highlighted += b->isHighlightState();
        EXPECT_EQ(highlighted, 1);
    }
}

TEST_F(CzMapViewControllerTest, ButtonsFollowTheProvincesCityTable)
{
    CzMapViewController *picker = openPicker();
    ApplicationUtils utils;
    // The picker's table must equal the one ApplicationUtils builds, so the button checks below
    // test the shared table.
    ASSERT_EQ(picker->cityArray(), utils.cityArray());
    const QList<MapButton *> buttons = picker->cityButtons();
    // Fourteen buttons, tags 0 to 13. Index 9 and index 13 are checked for title and frame, and
    // both are 41 by 23.
    ASSERT_EQ(buttons.size(), 14);
    EXPECT_EQ(buttons[9]->currentTitle(), "梧陂");
    EXPECT_EQ(buttons[9]->geometry(), QRect(161, 313, 41, 23));
    EXPECT_EQ(buttons[13]->currentTitle(), "汐城");
    EXPECT_EQ(buttons[13]->geometry(), QRect(248, 100, 41, 23));
    EXPECT_EQ(picker->navTitle(), "选择市州");
}

TEST_F(CzMapViewControllerTest, ChoosingWuPiRewritesTheFirstLocalRowAndReturnsToTheRoot)
{
    // Rows 1 and 2 carry local-city ids with "1" in their third value. Row 0 is the top column and
    // row 3 carries "0".
    storeColumns({column("2361", "要闻", "1", "2691", 0), column("2388", "汐城", "1", "2718", 1),
                  column("2390", "岚溪", "1", "2720", 2), column("2399", "檀屿", "0", "2729", 3)});
    CzMapViewController *picker = openPicker();
    // Button 9 is 梧陂 in the city table. The click does all the writing checked below before the
    // pop animation ends.
    picker->cityButtons().at(9)->click();

    const QList<NewsColumn> rows = storedColumns();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].classid, "2361");
    // Row 1 takes the new city's id, title and focus id, with flag and subscribe "1", in place.
    // Row 2 keeps its old id, so only one row is rewritten.
    EXPECT_EQ(rows[1].classid, "2391");
    EXPECT_EQ(rows[1].title, "梧陂");
    EXPECT_EQ(rows[1].foucusId, "2721");
    EXPECT_EQ(rows[1].flag, "1");
    EXPECT_EQ(rows[1].subscribe, "1");
    EXPECT_EQ(rows[2].classid, "2390"); // only the first in range
    EXPECT_EQ(rows[3].classid, "2399");
    // The choice is also kept in three preferences, and the reset test expects all three to be
    // removed.
    EXPECT_EQ(pref("realClassid"), "2391");
    EXPECT_EQ(pref("realFocusid"), "2721");
    EXPECT_EQ(pref("cityName"), "梧陂");
    EXPECT_TRUE(UserMgrInfo::instance()->reloadTableData);
    EXPECT_EQ(UserMgrInfo::instance()->cityModel, CzCity::initWithName("梧陂", "2391", "2721"));
    EXPECT_EQ(analytics.labelledEvents(), QStringList{"CityChange:梧陂"});
    // A single reload notice, sent by the picker itself.
    EXPECT_EQ(notices, QList<const QObject *>{picker});
    // The pop back to the root is animated, so every animation is finished before the stack is
    // counted.
    Animator::finishAll();
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(CzMapViewControllerTest, ResetForgetsTheChoiceButKeepsTheRowAndTheCity)
{
    storeColumns({column("2391", "梧陂", "1", "2721", 0)});
    setPref("realClassid", QStringLiteral("2391"));
    setPref("realFocusid", QStringLiteral("2721"));
    setPref("cityName", QStringLiteral("梧陂"));
    UserMgrInfo::instance()->cityModel = CzCity::initWithName("梧陂", "2391", "2721");
    CzMapViewController *picker = openPicker();
    // The right-hand action is the reset.
    picker->rightAction();
    for (const char *key : {"realClassid", "realFocusid", "cityName"})
        EXPECT_FALSE(Preferences::instance().contains(QString::fromLatin1(key))) << key;
    // The stored row and the in-memory city model keep the earlier choice; only the preferences
    // are cleared.
    EXPECT_EQ(storedColumns().value(0).classid, "2391");
    EXPECT_TRUE(UserMgrInfo::instance()->cityModel);
    EXPECT_TRUE(UserMgrInfo::instance()->reloadTableData);
    // The reset still asks for a reload, through a notice with no sender.
    EXPECT_EQ(notices, QList<const QObject *>{nullptr});
    Animator::finishAll();
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

// The first-visit guide is part of the picker: it lies on the picker's view over the map and
// goes wherever the picker goes (under a screen pushed over it, away with it); it leaves after
// its time or at a tap, and later visits show none.
TEST_F(CzMapViewControllerTest, GuideOnTheFirstVisitOnlyAndOnThePicker)
{
    const struct {
        const char *name;
        std::function<void(CzMapViewController *)> end;
    } cases[] = {
        {"its time", [this](CzMapViewController *) { clock.advance(CzMapViewController::GuideMs); }},
        {"a tap", [](CzMapViewController *picker) { qobject_cast<Button *>(picker->guideView())->click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the flag makes the next picker a first visit; the setup otherwise leaves the
        // flag set to "1".
        Preferences::instance().remove(QStringLiteral("ismapFirstLogin"));
        AppWindow::instance()->show();
        CzMapViewController *picker = openPicker();
        // The QPointer turns null when the guide is deleted, and the end of each case relies on
        // that.
        QPointer<QWidget> guide = picker->guideView();
        ASSERT_TRUE(guide);
        EXPECT_EQ(guide->parentWidget(), picker->view());
        const QSize picture = HomePictures::named(QStringLiteral("cenzhoumap")).deviceIndependentSize().toSize();
        // Worked example: on a 320-wide view with a 100-wide picture, the guide would start at x
        // 320 - 100 - 40 = 180 and y 60, at the picture's own size.
        EXPECT_EQ(guide->geometry(),
                  QRect(QPoint(picker->view()->width() - picture.width() - 40, 60), picture));
        // Over the map, where the reader sees it.
        const QPoint middle = guide->geometry().center();
        // childAt at the guide's centre must hit the guide or one of its children, so a map drawn
        // over the guide would fail here.
        QWidget *under = picker->view()->childAt(middle);
        EXPECT_TRUE(under && (under == guide || guide->isAncestorOf(under)));
        EXPECT_TRUE(guide->isVisibleTo(nav->view()));

        // A screen pushed over the picker covers its guide too; back on the picker it shows again.
        nav->pushViewController(new ViewController, false);
        EXPECT_FALSE(guide->isVisibleTo(nav->view()));
        nav->popViewControllerAnimated(false);
        ASSERT_TRUE(guide);
        EXPECT_TRUE(guide->isVisibleTo(nav->view()));

        // The guide is ended in the case's way: either the clock moves by GuideMs, or the guide
        // view is clicked as a Button.
        c.end(picker);
        // Any deferred delete runs here, so a guide scheduled for deletion is gone before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(picker->guideView());
        EXPECT_FALSE(guide);
        // Ending the guide sets the flag again, which is why the next picker opened shows no
        // guide.
        EXPECT_EQ(pref("ismapFirstLogin"), "1");

        picker = openPicker();
        EXPECT_FALSE(picker->guideView());
    }
}

// Leaving, the picker slides away with its guide on it, and the guide goes with the picker.
TEST_F(CzMapViewControllerTest, TheGuideSlidesAwayWithThePicker)
{
    Preferences::instance().remove(QStringLiteral("ismapFirstLogin"));
    AppWindow::instance()->show();
    CzMapViewController *picker = openPicker();
    QPointer<QWidget> guide = picker->guideView();
    ASSERT_TRUE(guide);
    // The guide's global origin is taken before leaving and compared with the picker's offset
    // mid-slide.
    const QPoint before = guide->mapToGlobal(QPoint(0, 0));
    const int pickerX = picker->view()->x();
    picker->leftAction();
    // Half a slide in, the picker's view has moved right by some positive amount.
    clock.advance(NavigationController::SlideMs / 2);
    const int slid = picker->view()->x() - pickerX;
    EXPECT_GT(slid, 0);
    // The guide moves by exactly the picker's offset, so it rides on the picker rather than
    // staying put on the window.
    EXPECT_EQ(guide->mapToGlobal(QPoint(0, 0)), before + QPoint(slid, 0));
    clock.advance(NavigationController::SlideMs);
    // After a further full slide the pop has ended; running the deferred deletes removes the
    // picker and the guide with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_FALSE(guide);
}

} // namespace
