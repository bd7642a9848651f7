// Every main screen in the default 320 x 568 window against the stand-in server: nothing it
// lays out runs past the right edge of what holds it (rows, tags, the tab bar, the buttons).
// Screenshots go to build/test-output for a look.
#include "account/AccountTest.h"
#include "account/ZorvDL.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableViewCell.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "shell/MainTabViewController.h"

#include <QLabel>

#include <functional>

namespace {

// Starts each test on the shown news home, with both first-login preferences marked. Holds the
// overflow check and helpers that push or present a screen by its registered class name.
class MainScreensFitTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Both preferences are written before launchToMainScreen, so the launch already sees them.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("isDetailFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
        settleWithPictures();
    }

    // What a widget shows, in its parent's coordinates: a label's text where its alignment puts
    // it, a button's picture and title, anything else its whole frame.
    static QRect shownPart(const QWidget *w)
    {
        const QRect frame = w->geometry();
        if (auto *label = qobject_cast<const QLabel *>(w)) {
            // A label with no text counts as its whole frame only if it holds a pixmap; otherwise
            // the empty rect makes callers skip it.
            if (label->text().isEmpty())
                return label->pixmap().isNull() ? QRect() : frame;
            // The widest line, measured with the label's font and capped at the frame width. With
            // a frame at x 10 and width 100 and text 60 wide, right alignment gives x = 109 + 1 −
            // 60 = 50 (50..109), and centring gives 10 + 40 / 2 = 30 (30..89).
            int textWidth = 0;
            for (const QString &line : label->text().split(u'\n'))
                textWidth = qMax(textWidth, label->fontMetrics().horizontalAdvance(line));
            textWidth = qMin(textWidth, frame.width());
            const Qt::Alignment a = label->alignment();
            const int x = a & Qt::AlignRight     ? frame.right() + 1 - textWidth
                          : a & Qt::AlignHCenter ? frame.x() + (frame.width() - textWidth) / 2
                                                 : frame.x();
            return QRect(x, frame.y(), textWidth, frame.height());
        }
        if (auto *button = qobject_cast<const Button *>(w)) {
            // Content, image and title rects are in the button's own coordinates. The image and
            // title for the current state are united, then shifted by the frame's top-left into
            // the parent's coordinates. A button showing neither counts as its whole frame.
            const QRect content = button->contentRectForBounds(button->rect());
            QRect shown;
            if (!button->image(Button::State(button->currentState())).isNull())
                shown |= button->imageRectForContentRect(content);
            if (!button->title(Button::State(button->currentState())).isEmpty())
                shown |= button->titleRectForContentRect(content);
            return shown.isEmpty() ? frame : shown.translated(frame.topLeft());
        }
        return frame;
    }

    // Shown widgets on the screen whose content runs past the left or right edge of what holds
    // them. Containers are judged by what they hold; content that a scroller moves is clipped by
    // it on purpose and is left out.
    static QStringList overflowing(QWidget *window)
    {
        QStringList found;
        // Each descendant is visited. Widgets with no parent, hidden from the window, of zero size
        // or that are windows themselves are skipped.
        for (QWidget *w : window->findChildren<QWidget *>()) {
            QWidget *parent = w->parentWidget();
            if (!parent || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0 || w->isWindow())
                continue;
            const QRect onScreen(w->mapTo(window, QPoint(0, 0)), w->size());
            // A widget lying wholly outside the window is not judged.
            if (!onScreen.intersects(window->rect()))
                continue;
            bool holds = false;
            // Any visible direct child makes the widget a container. Its children are visited in
            // their own right, so only leaves are measured.
            for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                holds = holds || child->isVisibleTo(w);
            // A parent or grandparent that is a ScrollView means a viewport moves and clips this
            // content, so running past the edge is expected.
            if (holds || qobject_cast<ScrollView *>(parent) || qobject_cast<ScrollView *>(parent->parentWidget()))
                continue;
            const QRect shown = shownPart(w);
            if (shown.isEmpty())
                continue;
            // In the parent's coordinates. With a parent 320 wide, a right edge of 319 passes and
            // 320 is reported.
            if (shown.left() < 0 || shown.right() > parent->width() - 1)
                found << QStringLiteral("%1 \"%2\" shows (%3 .. %4) in %5 of width %6")
                             .arg(QString::fromLatin1(w->metaObject()->className()))
                             .arg(qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : QString())
                             .arg(shown.left())
                             .arg(shown.right())
                             .arg(QString::fromLatin1(parent->metaObject()->className()))
                             .arg(parent->width());
        }
        return found;
    }
    void push(const QString &className, const QVariantMap &properties = {})
    {
        // An ASSERT in this void helper ends only the helper; the case that called it goes on.
        ViewController *screen = ClassRegistry::create(className);
        ASSERT_TRUE(screen) << className.toStdString();
        // Each map entry becomes a dynamic property named by its key, set before the push.
        for (auto it = properties.begin(); it != properties.end(); ++it)
            screen->setProperty(it.key().toUtf8().constData(), it.value());
        rootNav()->pushViewController(screen, false);
        settleWithPictures();
    }
    void present(const QString &className)
    {
        ViewController *screen = ClassRegistry::create(className);
        ASSERT_TRUE(screen) << className.toStdString();
        // The screen is wrapped in its own navigation controller and presented from the slider,
        // where topPresented() later finds it.
        slider()->presentViewController(new NavigationController(screen), false);
        settleWithPictures();
    }
    void everyMainScreenStaysInsideTheWindow(QSize size, const QString &suffix);
};

// The same at the large phone's size.
class MainScreensFitLargeTest : public MainScreensFitTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp launches the app, so the window is built at the large size.
        Screen::setSize(Screen::Large);
        MainScreensFitTest::SetUp();
    }
    void TearDown() override
    {
        MainScreensFitTest::TearDown();
        Screen::setSize(Screen::Default);
    }
};

// Each case starts from the news home. It shows its screen, lets it settle for a second, takes a
// screenshot, optionally checks which screen is on top, checks for overflow, then returns home for
// the next case.
void MainScreensFitTest::everyMainScreenStaysInsideTheWindow(QSize size, const QString &suffix)
{
    AppWindow *window = delegate->getWindow();
    // Confirms that Screen::setSize took effect before any case runs.
    ASSERT_EQ(window->size(), size);
    struct Case {
        const char *name;
        std::function<void()> show;
        // Left null, the on-top check is skipped for that case.
        const char *shownScreen = nullptr; // the screen the reader must see, where it matters
    };
    const Case cases[] = {
        {"news-home", [] {}},
        {"left-menu", [this] {
             // The extra second lets the menu slide in.
             slider()->showLeftViewController();
             clock.advance(1000);
         }},
        {"discover", [this] { tabs()->selectedIndex(3); }},
        {"personal-centre", [this] { push(QStringLiteral("RightViewController")); }},
        {"recommend", [this] { push(QStringLiteral("RecommendViewController")); }},
        {"settings", [this] { push(QStringLiteral("ZorvSZ")); }},
        {"sign-in", [this] { present(QStringLiteral("ZorvDL")); }, "ZorvDL"},
        {"registration", [this] {
             // The sign-in screen's own "注册" button pushes the registration screen.
             present(QStringLiteral("ZorvDL"));
             // present() wraps ZorvDL in a navigation controller, so its top controller is the
             // sign-in screen.
             auto *nav = qobject_cast<NavigationController *>(topPresented());
             ASSERT_TRUE(nav);
             auto *signIn = qobject_cast<ZorvDL *>(nav->topViewController());
             ASSERT_TRUE(signIn);
             signIn->registerButton()->click();
             // Lets the registration push finish sliding before the case's checks run.
             clock.advance(NavigationController::SlideMs);
         }, "ZorvZC"},
        {"about", [this] { present(QStringLiteral("ZorvSZAboutUs")); }},
        {"push-history", [this] { push(QStringLiteral("PushInfoViewController")); }},
        {"web-page", [this] {
             push(QStringLiteral("ZaravevViewController"),
                  {{"urllink", server->baseUrl() + QStringLiteral("/demo/advert/festival.html")},
                   {"titleName", QStringLiteral("鹭洲海鲜节")}});
         }},
        {"article", [this] {
             push(QStringLiteral("GeneralNewsDetailsController"),
                  {{"newsid", QStringLiteral("2361001")}, {"classid", QStringLiteral("2361")}});
         }},
        {"comment-list", [this] {
             push(QStringLiteral("Zorvzixunpinglun"),
                  {{"Titlename", QStringLiteral("汐城新区三条公交线路今日起调整")}, {"Id", QStringLiteral("5001")},
                   {"classid", QStringLiteral("12")}, {"clickFrom", QStringLiteral("comment")},
                   {"newsType", QStringLiteral("200")}, {"pushType", QStringLiteral("2")}});
         }},
    };
    for (const Case &c : cases) {
        // Failures are tagged with the case name.
        SCOPED_TRACE(c.name);
        c.show();
        clock.advance(1000);
        settleWithPictures();
        shoot(QStringLiteral("main-screen-%1%2.png").arg(QLatin1String(c.name), suffix));
        if (c.shownScreen) {
            // What lies under the middle of the window belongs to that screen's view.
            ViewController *presented = topPresented();
            // A presented stack covers the root one, so it is checked first.
            auto *nav = qobject_cast<NavigationController *>(presented ? presented : rootNav());
            ASSERT_TRUE(nav);
            ViewController *shown = nav->topViewController();
            ASSERT_TRUE(shown);
            EXPECT_STREQ(shown->metaObject()->className(), c.shownScreen);
            // The widget at the window's centre must be the expected screen's view or lie inside
            // it; anything else means another layer covers it.
            QWidget *under = window->childAt(window->rect().center());
            EXPECT_TRUE(under && (under == shown->view() || shown->view()->isAncestorOf(under)))
                << (under ? under->metaObject()->className() : "nothing");
        }
        const QStringList outside = overflowing(window);
        EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral("\n")).toStdString();
        // Undoing each case keeps the next one starting from the same home.
        backToNewsHome();
    }
}

TEST_F(MainScreensFitTest, EveryMainScreenStaysInsideTheWindow)
{
    everyMainScreenStaysInsideTheWindow(Screen::Default, QString());
}

TEST_F(MainScreensFitLargeTest, EveryMainScreenStaysInsideTheWindow)
{
    // The suffix keeps the large-size screenshots from overwriting the default ones.
    everyMainScreenStaysInsideTheWindow(Screen::Large, QStringLiteral("-414"));
}

// The news home's rows: every shown row, its tag and its count lie inside the window.
TEST_F(MainScreensFitTest, NewsRowsAndTheirTagsLieInsideTheWindow)
{
    auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
    ASSERT_TRUE(nav);
    auto *home = qobject_cast<HomeViewController *>(nav->viewControllers().value(0));
    ASSERT_TRUE(home);
    auto *page = qobject_cast<NewsVController *>(home->controllerArray().value(0));
    ASSERT_TRUE(page);
    // The default window size is used here, which is what this fixture runs at.
    const QRect window(QPoint(0, 0), Screen::Default);
    int rows = 0;
    // Every visible cell of the first column's page, nested at any depth under its view.
    for (QWidget *cell : page->view()->findChildren<TableViewCell *>()) {
        if (!cell->isVisibleTo(page->view()))
            continue;
        ++rows;
        for (QWidget *part : cell->findChildren<QWidget *>()) {
            if (!part->isVisibleTo(cell) || part->width() <= 0)
                continue;
            const QRect shown = shownPart(part);
            if (shown.isEmpty())
                continue;
            // `shown` is in the part's parent coordinates; adding the parent's offset within the
            // cell gives cell coordinates, which are compared with the window's width.
            const QRect at = shown.translated(part->parentWidget()->mapTo(cell, QPoint(0, 0)));
            EXPECT_GE(at.left(), 0) << part->metaObject()->className();
            EXPECT_LE(at.right(), window.width() - 1) << part->metaObject()->className();
        }
    }
    // At least one visible row is required, so the checks cannot pass on an empty list.
    EXPECT_GT(rows, 0);
}

} // namespace
