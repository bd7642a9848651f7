/*
 * Tests the base screens BaseTableViewController and JovNavigationController. It covers the order
 * of their template hooks through load, appearance and teardown, the geometry of the bar, buttons
 * and table at the default and small screen sizes, how title styles merge, and that list data and
 * the TopClick notification reach the table. HookRecorder writes each hook to a list owned by the
 * fixture; it calls the base first on the way in and last on the way out, so the log shows the
 * order that the base itself drives. ListScreen fills its rows from dataSource and can hide the
 * bar from createFields, before any view is built.
 */
#include "platform/controllers/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "support/UiTest.h"
#include "ui/BaseTableViewController.h"

namespace {

// Records the template hooks of the base screen.
class HookRecorder : public BaseTableViewController
{
public:
    // The log is not owned here. It must outlive the screen, because the destroy hooks are logged
    // only when the popped screen is torn down, after the test's flushDeletes.
    explicit HookRecorder(QStringList *log) : m_log(log) {}

protected:
    void createFields() override { *m_log << "createFields"; }
    void createViews() override
    {
        BaseTableViewController::createViews();
        *m_log << "createViews";
    }
    void createEvents() override
    {
        BaseTableViewController::createEvents();
        *m_log << "createEvents";
    }
    void loadDataSource() override { *m_log << "loadDataSource"; }
    void viewWillAppear(bool animated) override
    {
        BaseTableViewController::viewWillAppear(animated);
        *m_log << "willAppear";
    }
    void viewDidAppear(bool animated) override
    {
        BaseTableViewController::viewDidAppear(animated);
        *m_log << "didAppear";
    }
    void viewWillDisappear(bool animated) override
    {
        BaseTableViewController::viewWillDisappear(animated);
        *m_log << "willDisappear";
    }
    void viewDidDisappear(bool animated) override
    {
        BaseTableViewController::viewDidDisappear(animated);
        *m_log << "didDisappear";
    }
    // Logs the title label's text, which shows whether a title set before the view existed has
    // reached the label by the time viewDidLoad runs.
    void viewDidLoad() override
    {
        BaseTableViewController::viewDidLoad();
        *m_log << "viewDidLoad:" + titleLabel()->text();
    }
    // The destroy hooks log before calling the base, the reverse of the create hooks, so each
    // entry is written before the base tears its part down.
    void destroyEvents() override
    {
        *m_log << "destroyEvents";
        BaseTableViewController::destroyEvents();
    }
    void destroyViews() override
    {
        *m_log << "destroyViews";
        BaseTableViewController::destroyViews();
    }
    void destroyFields() override { *m_log << "destroyFields"; }

private:
    QStringList *m_log;
};

class BaseScreensTest : public UiTest
{
protected:
    QStringList log;
};

TEST_F(BaseScreensTest, HooksRunInOrderAtLoadAppearDisappearAndTeardown)
{
    // The navigation controller starts with a plain root, so pushing the recorder is a real
    // animated push. Moving the clock by the slide time lets the push finish and the appear hooks
    // run.
    auto *nav = new NavigationController(new ViewController);
    AppWindow::instance()->setRootViewController(nav);
    auto *screen = new HookRecorder(&log);
    screen->setNavTitle(QStringLiteral("设置")); // before the view exists
    nav->pushViewController(screen, true);
    clock.advance(NavigationController::SlideMs);
    // Loading runs fields, views, events and data, then viewDidLoad, and the appearance pair comes
    // once the slide ends.
    EXPECT_EQ(log, QStringList({"createFields", "createViews", "createEvents", "loadDataSource", "viewDidLoad:设置",
                                "willAppear", "didAppear"}));
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("设置"));
    log.clear();
    // The log is checked only after the slide and the deferred deletes have run. It must then hold
    // the disappear pair and then the destroy hooks, in the reverse of their creation: events,
    // views, fields.
    nav->popViewControllerAnimated(true);
    clock.advance(NavigationController::SlideMs);
    flushDeletes();
    EXPECT_EQ(log, QStringList({"willDisappear", "didDisappear", "destroyEvents", "destroyViews", "destroyFields"}));
}

TEST_F(BaseScreensTest, SmallScreenGeometry)
{
    // The guard's destructor resets the screen size however the test leaves, so later cases get
    // the default size.
    struct Restore {
        ~Restore() { Screen::setSize(Screen::Default); }
    } restore;
    Screen::setSize(Screen::Small);
    auto *screen = new BaseTableViewController;
    AppWindow::instance()->setRootViewController(screen);
    EXPECT_EQ(AppWindow::instance()->size(), QSize(320, 568));
    EXPECT_EQ(screen->view()->size(), QSize(320, 568));
    // The right button sits 49 from the right edge (320 − 49 = 271) and is 44 wide, which leaves a
    // 5-point margin. The table begins at 60 and fills the rest: 568 − 60 = 508 high.
    EXPECT_EQ(screen->rightBtn()->geometry(), QRect(320 - 49, 25, 44, 34));
    EXPECT_EQ(screen->tableView()->geometry(), QRect(0, 60, 320, 568 - 60));
}

TEST_F(BaseScreensTest, OwnBarGeometryOnThe64PointBar)
{
    auto *screen = new JovNavigationController;
    QWidget *v = screen->view();
    const int w = v->width();
    // The bar is 64 high. The title sits at y 24 and is 34 high, the left button is 5 in from the
    // left and the right button 49 in from the right.
    EXPECT_EQ(screen->navigationView()->geometry(), QRect(0, 0, w, 64));
    EXPECT_EQ(screen->titleLabel()->geometry(), QRect(0, 24, w, 34));
    EXPECT_EQ(screen->leftBtn()->geometry(), QRect(5, 20, 44, 34));
    EXPECT_EQ(screen->rightBtn()->geometry(), QRect(w - 49, 25, 44, 34));
    EXPECT_EQ(v->palette().color(QPalette::Window), QColor(204, 204, 204));

    // Giving the buttons images changes their frames to 44 × 44 squares at y 20, flush with the
    // bar's sides; the right one starts at w − 44.
    const QPixmap arrow = Images::filled(Qt::black, QSize(12, 20));
    screen->setLeftBtnImage(arrow);
    screen->setRightBtnImage(arrow);
    EXPECT_EQ(screen->leftBtn()->geometry(), QRect(0, 20, 44, 44));
    EXPECT_EQ(screen->rightBtn()->geometry(), QRect(w - 44, 20, 44, 44));

    // A view set on the bar goes on top of it; the bar stays.
    auto *extra = new QWidget;
    // setNavigationView adds the widget as the bar's newest child instead of replacing the bar, so
    // the widget is stacked on top.
    screen->setNavigationView(extra);
    EXPECT_EQ(extra->parentWidget(), screen->navigationView());
    EXPECT_EQ(screen->navigationView()->children().last(), extra);

    // Hiding the bar hides both buttons as well.
    screen->setNavHidden(true);
    EXPECT_TRUE(screen->navigationView()->isHidden());
    EXPECT_TRUE(screen->leftBtn()->isHidden());
    EXPECT_TRUE(screen->rightBtn()->isHidden());
    // No window owns this screen, so it is released with deleteLater, which runs when TearDown
    // flushes the deferred deletes.
    screen->deleteLater();
}

TEST_F(BaseScreensTest, TitleStyleKeepsWhatIsNotGiven)
{
    JovNavigationController screen;
    screen.view();
    screen.setNavTitle(QStringLiteral("个人中心")); // after load: shown at once
    EXPECT_EQ(screen.titleLabel()->text(), QStringLiteral("个人中心"));
    const QFont big = Fonts::boldSystem(20);
    // Each setTitleStyle call changes only the part it is given, and nullopt keeps the current
    // font or colour. After both calls the label has the bold 20 px font and the red colour, and
    // the later change to a 15 px font still keeps the red.
    screen.setTitleStyle(big, std::nullopt);
    screen.setTitleStyle(std::nullopt, QColor(231, 0, 18));
    EXPECT_EQ(screen.titleLabel()->font().pixelSize(), 20);
    EXPECT_TRUE(screen.titleLabel()->font().bold());
    EXPECT_EQ(screen.titleLabel()->textColor(), QColor(231, 0, 18));
    screen.setTitleStyle(Fonts::system(15), std::nullopt);
    EXPECT_EQ(screen.titleLabel()->textColor(), QColor(231, 0, 18));
    screen.dispose();
}

TEST_F(BaseScreensTest, ButtonsCallTheOverridableActions)
{
    // The counters show that a button click reaches leftAction or rightAction through the virtual
    // call, so a subclass only needs to override them.
    struct Screen : JovNavigationController {
        int left = 0, right = 0;
        void leftAction() override { ++left; }
        void rightAction() override { ++right; }
    } screen;
    screen.view();
    screen.leftBtn()->click();
    screen.rightBtn()->click();
    screen.rightBtn()->click();
    EXPECT_EQ(screen.left, 1);
    EXPECT_EQ(screen.right, 2);
    screen.dispose();
}

// A list screen with the bar shown or hidden (hidden before the view is built).
class ListScreen : public BaseTableViewController
{
public:
    explicit ListScreen(bool hideBar) : m_hide(hideBar) {}
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = BaseTableViewController::cellForRow(table, ip);
        cell->textLabel()->setText(dataSource().value(ip.row).toString());
        return cell;
    }

protected:
    // createFields runs before createViews, so hiding the bar here decides the table's frame when
    // the table is first built.
    void createFields() override { setNavHidden(m_hide); }

private:
    bool m_hide;
};

TEST_F(BaseScreensTest, TableFrameFollowsTheBar)
{
    ListScreen shown(false);
    const QRect bounds = shown.view()->rect();
    // With the bar shown, the table starts at y 60, which is 4 above the 64-point bar's bottom,
    // and reaches the view's bottom (height h − 60). With the bar hidden, it starts at 0 and is h
    // − 64 high.
    EXPECT_EQ(shown.tableView()->geometry(), QRect(0, 60, bounds.width(), bounds.height() - 64 + 4));
    EXPECT_EQ(shown.tableView()->parentWidget(), shown.view());
    // Under the bar in stacking order, so the bar stays on top.
    const auto kids = shown.view()->children();
    // Stacking follows the order of children, so the table must be added before the bar.
    EXPECT_LT(kids.indexOf(shown.tableView()), kids.indexOf(shown.navigationView()));

    ListScreen hidden(true);
    EXPECT_EQ(hidden.tableView()->geometry(), QRect(0, 0, bounds.width(), bounds.height() - 64));
    shown.dispose();
    hidden.dispose();
}

TEST_F(BaseScreensTest, DataSourceCountIsTheRowCount)
{
    ListScreen screen(false);
    screen.view();
    screen.tableView()->reloadData();
    // With an empty data source the table has no rows.
    EXPECT_EQ(screen.tableView()->numberOfRows(0), 0);
    screen.setDataSource({QStringLiteral("甲"), QStringLiteral("乙")});
    screen.tableView()->reloadData();
    // The row count is the data source's count, and row 1 shows 乙 through ListScreen's cellForRow.
    ASSERT_EQ(screen.tableView()->numberOfRows(0), 2);
    EXPECT_EQ(screen.tableView()->cellForRow({0, 1})->textLabel()->text(), QStringLiteral("乙"));
    screen.dispose();
    // dispose also empties the data source.
    EXPECT_TRUE(screen.dataSource().isEmpty());
}

TEST_F(BaseScreensTest, TopClickScrollsOnlyWhileShown)
{
    auto *screen = new ListScreen(false);
    QVariantList rows;
    for (int i = 0; i < 50; ++i)
        rows << QString::number(i);
    screen->setDataSource(rows);
    // As the window's root the screen is shown, so the TopClick notification scrolls its table
    // from 800 back to 0 within the second the clock is moved.
    AppWindow::instance()->setRootViewController(screen);
    TableView *table = screen->tableView();
    table->reloadData();
    table->setContentOffset(QPoint(0, 800));
    NotificationCenter::instance().post(QStringLiteral("TopClick"));
    clock.advance(1000);
    EXPECT_EQ(table->contentOffset().y(), 0);

    // A finished transition to hidden marks the screen as not shown. After that, the same
    // notification leaves the offset at 800.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    table->setContentOffset(QPoint(0, 800));
    NotificationCenter::instance().post(QStringLiteral("TopClick"));
    clock.advance(1000);
    EXPECT_EQ(table->contentOffset().y(), 800);
}

} // namespace

namespace {
// Asking for the table before the view is loaded must build the view with that table inside it,
// and loading the view later must not add a second table.
TEST_F(BaseScreensTest, AskingForTheTableFirstBuildsOneTable)
{
    ListScreen screen(false);
    TableView *table = screen.tableView(); // before the view exists
    EXPECT_EQ(table->parentWidget(), screen.view());
    EXPECT_EQ(screen.view()->findChildren<TableView *>().size(), 1);
    screen.dispose();
}
} // namespace
