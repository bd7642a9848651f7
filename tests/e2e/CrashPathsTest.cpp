// Two walks through the news home that used to end the app, replayed step by step with a finger
// on the window: the subscription list dragged after the column bar was swiped, and the road
// from the city picker over the special columns and the column editor to a row. The app's
// timers and animations run on the manual clock, a frame at a time, between the steps.
#include "home/ColumnViewController.h"
#include "home/CzMapViewController.h"
#include "home/DingyueNewsController.h"
#include "home/HomeViewController.h"
#include "home/MapButton.h"
#include "home/NewsVController.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TableView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/JovNavigationController.h"
#include "ui/LandscapeTableView.h"
#include "ui/SegmentTableView.h"

namespace {

// The fixture replays a reader's walk through the home screen with touches on the window. Each
// gesture helper (tap, drag, tapCentre) ends in pause, which moves the manual clock forward in 50
// ms steps, draining dispatched work and Qt events at every step, then waits for pictures. home()
// finds the home controller as the first screen of the first tab's navigation stack. shownPage
// maps the column bar's last selected index to the page at that index in controllerArray. Each
// test calls startHome first, because every other helper assumes home() and its bar exist.
class CrashPathsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
    }
    HomeViewController *home() const
    {
        // QList::value returns nullptr when the index is out of range, so home() yields nullptr
        // instead of failing when tab 0 is missing or is not a navigation stack.
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    QWidget *window() const { return delegate->getWindow(); }
    // Time passes as it would between a reader's steps: frames, timers and replies.
    void pause(int ms = 700)
    {
        // With the default 700 ms this runs 14 steps of 50 ms. A length that is not a multiple of
        // 50 rounds up: 1010 runs 21 steps, which is 1050 ms.
        for (int at = 0; at < ms; at += 50) {
            clock.advance(50);
            Dispatch::drain();
            QCoreApplication::processEvents();
        }
        settleWithPictures();
    }
    void drag(QPoint from, QPoint by, const QWidget *in = nullptr)
    {
        Finger(window()).drag(from, by, in);
        pause();
    }
    void tap(QPoint at, const QWidget *in = nullptr)
    {
        Finger(window()).tap(at, in);
        pause();
    }
    void tapCentre(const QWidget *w)
    {
        // A fatal assertion inside a void helper returns only from this helper, so the calling
        // test goes on after the failure is recorded.
        ASSERT_TRUE(w);
        tap(w->rect().center(), w);
    }
    // indexOf gives -1 when the title is not in the bar's data source, and the ASSERT_GE in
    // tapColumn catches that.
    int columnIndex(const QString &title) const { return int(home()->segmentTable()->cellDataSource().indexOf(title)); }
    void tapColumn(const QString &title)
    {
        const int index = columnIndex(title);
        ASSERT_GE(index, 0) << title.toStdString() << " in " << home()->segmentTable()->cellDataSource().join(u' ').toStdString();
        home()->segmentTable()->selectIndex(index); // brings the title into the bar
        tapCentre(home()->segmentTable()->titleLabel(index));
    }
    ViewController *shownPage() const
    {
        // This only works while the bar's indices and controllerArray stay in the same order.
        const int index = home()->segmentTable()->lastIndex();
        return home()->controllerArray().value(index);
    }
    ViewController *top() const { return rootNav()->topViewController(); }
    void startHome()
    {
        launchToMainScreen();
        settleWithPictures();
        shownWindow();
        ASSERT_TRUE(home());
        ASSERT_TRUE(home()->segmentTable());
    }
};

TEST_F(CrashPathsTest, DraggingTheSubscriptionListAfterSwipingTheColumnBar)
{
    startHome();
    ASSERT_TRUE(home()->hintOverlay());
    // Tapping the overlay's button removes the overlay, after which hintOverlay() returns null.
    tapCentre(home()->hintOverlay()->findChild<Button *>());
    EXPECT_FALSE(home()->hintOverlay());

    SegmentTableView *bar = home()->segmentTable();
    // Two leftward swipes of 160 px each, starting 20 px inside the bar's right edge at y 22 in
    // bar coordinates.
    for (int i = 0; i < 2; ++i)
        drag(QPoint(bar->width() - 20, 22), QPoint(-160, 0), bar);

    // The subscription feed (column "2") is the page the swipes and drags reach.
    int feedIndex = -1;
    // The search stops at the first subscription page; feedIndex stays -1 when there is none.
    for (int i = 0; i < home()->controllerArray().size() && feedIndex < 0; ++i)
        if (qobject_cast<DingyueNewsController *>(home()->controllerArray().value(i)))
            feedIndex = i;
    ASSERT_GE(feedIndex, 0);
    home()->segmentTable()->selectIndex(feedIndex);
    tapCentre(home()->segmentTable()->titleLabel(feedIndex));
    auto *subscription = qobject_cast<DingyueNewsController *>(shownPage());
    ASSERT_TRUE(subscription);
    TableView *list = subscription->table_view();
    // Each drag starts 40 px above the list's bottom and moves up by height − 120. For a 400 px
    // list it goes from y 360 to y 80.
    for (int i = 0; i < 3; ++i)
        drag(QPoint(list->width() / 2, list->height() - 40), QPoint(0, -(list->height() - 120)), list);
    pause(3000);

    // A positive offset shows the drags scrolled the list. The identity check shows the page at
    // feedIndex was not replaced along the way.
    EXPECT_GT(list->contentOffset().y(), 0);
    EXPECT_FALSE(subscription->newsItemFrames().isEmpty());
    EXPECT_EQ(home()->controllerArray().value(feedIndex), subscription);
    shoot(QStringLiteral("crash-path-subscription-drags.png"));
}

TEST_F(CrashPathsTest, FromTheCityPickerOverTheSpecialColumnsAndTheEditorToARow)
{
    startHome();
    clock.advance(HomeViewController::HintMs);
    Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));

    tapColumn(QStringLiteral("汐城"));
    auto *local = qobject_cast<NewsVController *>(shownPage());
    ASSERT_TRUE(local);
    ASSERT_TRUE(local->locationBtn());
    tapCentre(local->locationBtn());
    pause(1000);
    auto *picker = qobject_cast<CzMapViewController *>(top());
    ASSERT_TRUE(picker) << ClassRegistry::classNameOf(top()).toStdString();
    MapButton *city = nullptr;
    for (MapButton *b : picker->cityButtons())
        if (b->currentTitle() == QStringLiteral("梧陂"))
            city = b;
    tapCentre(city);
    pause(1000);
    ASSERT_TRUE(qobject_cast<HomeViewController *>(home()));
    EXPECT_GE(columnIndex(QStringLiteral("梧陂")), 0) << "the local column shows the chosen city";

    // Every tap on a column title must also move the bar's selection to that title's index.
    for (const char *title : {"岑问", "光影"}) {
        tapColumn(QString::fromUtf8(title));
        EXPECT_EQ(home()->segmentTable()->lastIndex(), columnIndex(QString::fromUtf8(title)));
    }
    LandscapeTableView *pager = home()->contentTable();
    for (const char *title : {"政声", "财经", "文旅"}) {
        // Each swipe starts 30 px inside the pager's right edge and moves left by width − 80. The
        // bar is expected to advance one column per swipe, so 政声, 财经 and 文旅 must follow 光影 in this
        // order.
        drag(QPoint(pager->width() - 30, 200), QPoint(-(pager->width() - 80), 0), pager);
        EXPECT_EQ(home()->segmentTable()->lastIndex(), columnIndex(QString::fromUtf8(title))) << title;
    }

    // "+" opens the column editor over the home; back closes it.
    QWidget *root = home()->view();
    // The tap lands 10 px inside the right edge of the home's root view, 22 px below BarTop.
    tap(QPoint(root->width() - 10, HomeViewController::BarTop + 22), root);
    pause(1000);
    ViewController *editor = rootNav()->presentedViewController();
    ASSERT_TRUE(editor);
    // The editor may be presented inside its own navigation stack, so the test unwraps it to that
    // stack's top.
    if (auto *nav = qobject_cast<NavigationController *>(editor))
        editor = nav->topViewController();
    auto *columns = qobject_cast<ColumnViewController *>(editor);
    ASSERT_TRUE(columns && columns->closeButton());
    tapCentre(columns->closeButton());
    // The clock moves through the close animation before the pause, so the presentation is gone
    // when it is checked.
    clock.advance(ColumnViewController::CloseMs);
    pause(1000);
    EXPECT_FALSE(rootNav()->presentedViewController());

    auto *travel = qobject_cast<NewsVController *>(shownPage());
    ASSERT_TRUE(travel);
    ASSERT_FALSE(travel->newsItemFrames().isEmpty());
    TableView *list = travel->table_view();
    const QRect firstRow = list->rectForRow({0, 0});
    // rectForRow is in content coordinates. Subtracting the vertical offset puts the tap in the
    // table's visible area: a row centred at 300 with offset 120 is tapped at y 180.
    tap(QPoint(list->width() / 2, firstRow.center().y() - list->contentOffset().y()), list);
    pause(1000);
    EXPECT_NE(top(), rootNav()->viewControllers().value(0)) << "the row opened its screen";
    shoot(QStringLiteral("crash-path-city-editor-row.png"));
}

} // namespace
