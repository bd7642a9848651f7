/*
 * Builds the main tab controller in a shown window, with every tab root class registered as a
 * ColourScreen. It checks the bar's layout at several screen sizes, the tab pictures, the
 * analytics events, selection by tap, and keyboard focus with accessibility. Each test calls
 * build, which sets the screen size, makes the controller the window's root and attaches a Finger
 * for taps. TearDown removes the registrations, detaches the analytics recorder and restores the
 * default screen size. selectedButtons reports the view tags of the buttons marked selected, which
 * the bar test shows are their indexes.
 */
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "shell/ClassRegistry.h"
#include "shell/MainTabViewController.h"
#include "shell/ShellPictures.h"
#include "ShellTestSupport.h"
#include "support/UiTest.h"

namespace {

class MainTabTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Events go to the fixture's recorder, which TearDown detaches before the fixture is
        // destroyed.
        Analytics::setCurrent(&analytics);
        for (const QString &name : MainTabViewController::tabRootClassNames())
            ClassRegistry::add(name, [] { return new ColourScreen; });
    }
    void TearDown() override
    {
        UiTest::TearDown();
        for (const QString &name : MainTabViewController::tabRootClassNames())
            ClassRegistry::remove(name);
        Analytics::setCurrent(nullptr);
        Screen::setSize(Screen::Default);
    }
    void build(QSize screen = Screen::Default)
    {
        Screen::setSize(screen);
        window = shownWindow();
        tabs = new MainTabViewController;
        window->setRootViewController(tabs);
        // A Finger can only be made once the window exists, hence the optional.
        finger.emplace(window);
    }
    QList<int> selectedButtons() const
    {
        QList<int> on;
        for (Button *b : tabs->tabButtons())
            if (b->isSelected())
                on << ViewTag::of(b);
        return on;
    }

    Analytics analytics;
    AppWindow *window = nullptr;
    MainTabViewController *tabs = nullptr;
    std::optional<Finger> finger;
};

class MainTabBar : public MainTabTest, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(MainTabBar, SitsAtTheBottomWithFourButtonsSharingTheWidth)
{
    const QSize screen = GetParam();
    build(screen);
    // The controller reports its tab bar as hidden, while tabbarView lies as a 49-high strip along
    // the bottom.
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(tabs->tabbarView()->geometry(), QRect(0, screen.height() - 49, screen.width(), 49));
    const QList<Button *> buttons = tabs->tabButtons();
    ASSERT_EQ(buttons.size(), 4);
    // Side by side from edge to edge: no gap, nothing beyond the right edge.
    const int w = screen.width();
    for (Button *b : buttons) {
        const int i = ViewTag::of(b);
        // Each edge is w*i/4 rounded down, so widths can differ by one but always add up to w; for
        // example, w = 375 gives edges 0, 93, 187, 281, 375.
        EXPECT_EQ(b->geometry(), QRect(w * i / 4, 0, w * (i + 1) / 4 - w * i / 4, 49)) << i;
        const QString n = QString::number(i + 1);
        // The normal state shows the tabbarhighlight picture and the selected state the
        // tabbarnormal one, both numbered from 1.
        EXPECT_EQ(b->image(Button::Normal).toImage(),
                  ShellPictures::named(QStringLiteral("tabbarhighlight-") + n).toImage());
        EXPECT_EQ(b->image(Button::Selected).toImage(),
                  ShellPictures::named(QStringLiteral("tabbarnormal-") + n).toImage());
    }
    EXPECT_EQ(tabs->button(), buttons.last());
    EXPECT_EQ(selectedButtons(), QList<int>{0});
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->viewControllers().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainTabBar, ::testing::Values(Screen::Default, Screen::Medium, Screen::Large),
                         [](const auto &info) {
                             // Cases are named H followed by the screen height.
                             return "H" + std::to_string(info.param.height());
                         });

// Each tab picture, chosen or not, draws its icon above its label with a clear band of at least
// two rows between them; the bar is shot at both phone sizes for a look.
TEST_F(MainTabTest, TabIconsStandClearAboveTheirLabels)
{
    for (const char *state : {"tabbarhighlight-", "tabbarnormal-"}) {
        for (int n = 1; n <= 4; ++n) {
            const QString name = QString::fromLatin1(state) + QString::number(n);
            SCOPED_TRACE(name.toStdString());
            // Converted to ARGB32 so that each pixel's alpha can be read.
            const QImage picture = ShellPictures::named(name).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(picture.isNull());
            // One flag per row, true when any pixel in that row has alpha above zero.
            QList<bool> inked;
            for (int y = 0; y < picture.height(); ++y) {
                bool any = false;
                for (int x = 0; x < picture.width() && !any; ++x)
                    any = qAlpha(picture.pixel(x, y)) > 0;
                inked << any;
            }
            const qsizetype first = inked.indexOf(true), last = inked.lastIndexOf(true);
            ASSERT_GE(first, 0);
            int widestGap = 0;
            // Measures the longest run of blank rows between the first and last inked rows; a run
            // of two or more separates the icon from its label.
            for (qsizetype y = first, gap = 0; y <= last; ++y) {
                gap = inked.at(y) ? 0 : gap + 1;
                widestGap = std::max(widestGap, int(gap));
            }
            EXPECT_GE(widestGap, 2);
        }
    }
    for (const QSize screen : {Screen::Small, Screen::Large}) {
        build(screen);
        EXPECT_TRUE(tabs->tabbarView()->grab().save(testOutputPath(QStringLiteral("main-tab-bar-%1.png").arg(screen.width()))));
    }
}

TEST_F(MainTabTest, TheFourTabEventsGoOutOnceAtBuildAndNeverOnATap)
{
    build();
    const QStringList expected{QStringLiteral("ClickNewsTab"), QStringLiteral("ClickPaperTab"),
                               QStringLiteral("ClickServiceTab"), QStringLiteral("ClickDiscoveryTab")};
    // Building alone records the four events in bar order, and tapping each button adds none.
    EXPECT_EQ(analytics.events(), expected);
    for (Button *b : tabs->tabButtons())
        finger->tap(QPoint(40, 25), b);
    EXPECT_EQ(analytics.events(), expected);
}

TEST_F(MainTabTest, SelectingATabShowsItsScreenAndMarksOnlyItsButton)
{
    build();
    tabs->selectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(selectedButtons(), QList<int>{2});
    for (int i = 0; i < 4; ++i) {
        ViewController *tab = tabs->viewControllers()[i];
        EXPECT_EQ(tab->isViewLoaded() && tab->view()->isVisible(), i == 2) << i;
    }
    EXPECT_TRUE(tabs->tabbarView()->isVisible());

    // Tapping the selected button again changes nothing; another one moves the selection.
    Button *two = tabs->tabButtons()[2];
    // Tapping the button that is already selected keeps the selection as it is.
    finger->tap(QPoint(40, 25), two);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(selectedButtons(), QList<int>{2});
    finger->tap(QPoint(40, 25), tabs->tabButtons()[1]);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(selectedButtons(), QList<int>{1});
    // The bar stays over the screen of the tab just shown.
    const QWidget *atBar = window->childAt(QPoint(200, window->height() - 10));
    EXPECT_TRUE(atBar == tabs->tabbarView() || tabs->tabbarView()->isAncestorOf(atBar));
}

class MainTabKeys : public MainTabTest, public ::testing::WithParamInterface<QSize>
{
};

// A tab chosen by keys opens as a screen does: its screen takes the focus from the bar and is read
// as a pane named by its title, Tab goes on to its first control; a tab whose screen has no title
// gives the focus to its first control. ← and → along the bar choose nothing; with the mouse in
// hand the focus is left alone.
TEST_P(MainTabKeys, ATabChosenByKeysTakesTheFocusAndIsReadByItsTitle)
{
    const QStringList titles = {QString(), QStringLiteral("电子报"), QStringLiteral("服务"), QStringLiteral("发现")};
    // Tab 0's screen gets an empty title, and the other three get titles to be read out.
    for (int i = 0; i < 4; ++i)
        ClassRegistry::add(MainTabViewController::tabRootClassNames()[i], [title = titles[i]] {
            auto *screen = new ColourScreen;
            screen->setTitle(title);
            return screen;
        });
    Accessible::install(); // as the app does before its window
    build(GetParam());
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->setFocus();
    const auto press = [&](int key) {
        QTest::keyClick(window->windowHandle(), Qt::Key(key));
        QCoreApplication::processEvents();
    };
    const auto root = [&](int i) {
        return qobject_cast<ColourScreen *>(qobject_cast<NavigationController *>(tabs->viewControllers()[i])->topViewController());
    };
    const QList<Button *> buttons = tabs->tabButtons();
    // Takes at most 12 Tab presses to reach the second bar button.
    for (int i = 0; i < 12 && QApplication::focusWidget() != buttons[1]; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons[1]);
    // The right arrow moves focus along the bar without changing the selected tab.
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), buttons[2]);
    EXPECT_EQ(tabs->selectedIndex(), 0) << "an arrow chose a tab";

    for (const int i : {2, 3, 1}) {
        SCOPED_TRACE(i);
        // Focus is given with a tab reason, as keyboard navigation would give it, and Return then
        // selects that button's tab.
        buttons[i]->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        ASSERT_EQ(tabs->selectedIndex(), i);
        QWidget *screen = root(i)->view();
        EXPECT_EQ(QApplication::focusWidget(), screen);
        // The screen is exposed as a pane whose name is its title.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(screen);
        EXPECT_EQ(iface->role(), QAccessible::Pane);
        EXPECT_EQ(iface->text(QAccessible::Name), titles[i]);
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), root(i)->button);
    }
    // The news tab has no title: its first control.
    buttons[0]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), root(0)->button);

    // The mouse in hand.
    buttons[3]->setFocus(Qt::TabFocusReason);
    // A mouse tap selects the tab but leaves the focus on its button.
    finger->tap(QPoint(40, 25), buttons[3]);
    ASSERT_EQ(tabs->selectedIndex(), 3);
    EXPECT_EQ(QApplication::focusWidget(), buttons[3]);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainTabKeys, ::testing::Values(Screen::Default, Screen::Large),
                         [](const auto &info) { return "W" + std::to_string(info.param.width()); });

} // namespace
