// Every screen, at the small and the large phone's size against the stand-in server: each shown,
// enabled button has a place to tap of at least 44 x 44 points inside the window, and no label or
// other widget lying over it takes its taps; a button a list shows only in part is scrolled into
// sight first. The screens are those a developer opens by class name (as the crash hunt does),
// those pushed rather than registered, the main tabs and the side menu. Screenshots go to
// build/test-output for a look.
#include "account/AccountTest.h"
#include "account/ZorvDL.h"
#include "affairs/TipOffViewController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/ZihaoChooseView.h"
#include "home/ColumnViewController.h"
#include "home/TopicListViewController.h"
#include "participation/PublishPhotographController.h"
#include "net/models/PickerImage.h"
#include "ui/ImagePickerCCell.h"
#include "ui/ImagesPickerCell.h"
#include "viewers/UqPhotoPagesController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "shell/MainTabViewController.h"
#include "support/TapPlaces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <functional>

namespace {

using WindowSize = std::pair<int, int>;

class EveryButtonTapPlace : public AccountTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        Screen::setSize(QSize(GetParam().first, GetParam().second));
        AccountTest::SetUp();
        // First-run hints would lie over every screen.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("isDetailFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        shownWindow();
        settleAll();
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    void settleAll()
    {
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
        clock.advance(3000);
        settleWithPictures();
    }
    void push(ViewController *screen)
    {
        ASSERT_TRUE(screen);
        rootNav()->pushViewController(screen, false);
        settleAll();
    }
    void backToHome()
    {
        backToNewsHome();
        settleAll();
        flushDeletes();
    }

    // Controls that cannot have a full place without taking a neighbour's taps, by screen ("" for
    // any) and object name.
    static bool isException(const QString &screen, const QWidget *control)
    {
        static const struct {
            const char *screen;
            const char *name;
            bool onlyBesideThePill = false;
        } exceptions[] = {
            // The shades over the ends of the column strip: a finger-sized place would take the
            // taps of the strip's first and last titles; the menu and add buttons beside them,
            // which act alike, have full places.
            {"", "leftShade"},
            {"", "rightShade"},
            // A background under the whole form that closes the keyboard: the fields lie on it.
            {"ComplainsViewController", "keyboardBackground"},
            // The search field's left end lies over the back button's last 4 points, and the
            // button is at the window's edge.
            {"SearchTableViewController", "leftButton"},
            // The red-star article's top bar: the share (30) and the favourite (26), 10 points
            // from the edge and from each other and 6 from the text size, have 82 points between
            // the text size and the edge, short of two fingers: they split the gap between them
            // so that both go without alike (41 each).
            {"VadOvovNewsDetailsController", "share"},
            {"VadOvovNewsDetailsController", "favourite"},
            // The live room's share (24) lies 5 points from the edge and 10 from the favourite,
            // whose star fills its frame: it takes the whole gap (the favourite finds its full
            // place on its other side), 39 points.
            {"PhotoLiveViewController", "share"},
            // The red-star article's top bar: the share (30) and the favourite (26) with 10-point
            // gaps between them and the edge leave 76 points, short of two fingers; each takes
            // what it lacks as far as the other leaves it.
            // The live room's share (24) lies 5 points from the edge and 10 from the favourite.
            // A photo's comment mark (20) lies against its like button, 10 points from the edge.
            // The board list's search strip: between the places of the bar's controls and the
            // type choosers' own frames there are 43 points.
            {"TipOffListViewController", "search"},
            // The column editor's delete badge on the first row's last chip lies diagonally
            // below the "排序|删除" pill: each place is full alone, but their corners meet and the
            // nearer control takes the presses there.
            // A picture tile's delete disc (20) on the tile's corner: at 320 the tile is 65 with
            // 10-point gaps and the place row's button just above, so no 44 x 44 about the disc
            // spares the tile's middle, which opens the picture.
            {"form-with-picture", "deletePicture"},
            {"column-editor-sorting", "deleteBadge", true},
            {"column-editor-sorting", "排序|删除", true},
        };
        for (const auto &e : exceptions)
            if ((!*e.screen || screen == QLatin1String(e.screen)) && namedAs(control, QString::fromUtf8(e.name))
                && (!e.onlyBesideThePill || besidePill(control)))
                return true;
        return false;
    }

    static bool namedAs(const QWidget *control, const QString &name)
    {
        const auto *button = qobject_cast<const Button *>(control);
        return control->objectName() == name || (button && button->title() == name);
    }
    // Whether the column editor's "排序|删除" pill and a delete badge lie within a finger of each
    // other, `control` being one of them.
    static bool besidePill(const QWidget *control)
    {
        QWidget *window = control->window();
        const QRect near = QRect(control->mapTo(window, QPoint(0, 0)), control->size())
                               .adjusted(-HitArea::MinimumSide, -HitArea::MinimumSide, HitArea::MinimumSide,
                                         HitArea::MinimumSide);
        // The badge looks for the pill, the pill for a badge.
        const QString other = namedAs(control, QStringLiteral("deleteBadge")) ? QStringLiteral("排序|删除")
                                                                              : QStringLiteral("deleteBadge");
        for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (namedAs(b, other) && b->isVisible() && near.intersects(QRect(b->mapTo(window, QPoint(0, 0)), b->size())))
                return true;
        return false;
    }

    // The shown, enabled buttons (and other controls) of the window whose place to tap is short
    // or taken.
    QStringList offenders(const QString &screen, QWidget *judged)
    {
        QWidget *window = delegate->getWindow();
        QStringList found;
        QList<QPointer<QWidget>> controls;
        for (QWidget *b : judged->findChildren<QWidget *>())
            if (qobject_cast<QAbstractButton *>(b) || b->property("qiyu_control").toBool())
                controls << b;
        for (const QPointer<QWidget> &b : controls) {
            // A list scrolled to show another control may have put this one away.
            if (!b || !b->isVisibleTo(window) || !b->isEnabled() || b->testAttribute(Qt::WA_TransparentForMouseEvents)
                || b->width() <= 0 || b->height() <= 0)
                continue;
            // A button that a list has scrolled partly away is judged where the reader scrolls it
            // to; one wholly out of sight (on another page) is not judged.
            const QRect frame = scrolledIntoSight(b, window);
            if (frame.isEmpty())
                continue;
            const QString fault = tapPlaceFault(b);
            if (fault.isEmpty() || isException(screen, b))
                continue;
            found << QStringLiteral("%1: %2 %3x%4 at %5,%6 in %7: %8")
                         .arg(screen, tapPlaceName(b))
                         .arg(b->width())
                         .arg(b->height())
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(QString::fromLatin1(b->parentWidget()->metaObject()->className()), fault);
        }
        return found;
    }
    // The part of `control`'s frame (in the window) that the widgets holding it leave in sight.
    static QRect seenOf(QWidget *control, QWidget *window)
    {
        QRect seen(control->mapTo(window, QPoint(0, 0)), control->size());
        for (QWidget *p = control->parentWidget(); p; p = p->parentWidget())
            seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        return seen;
    }
    // Scrolls the lists holding `control` until it is wholly in sight, as a reader does before
    // tapping it, and answers its frame in the window; empty when it stays partly or wholly hidden.
    static QRect scrolledIntoSight(QWidget *control, QWidget *window)
    {
        const auto frame = [&] { return QRect(control->mapTo(window, QPoint(0, 0)), control->size()); };
        if (seenOf(control, window).isEmpty())
            return {};
        for (QWidget *p = control->parentWidget(); p && seenOf(control, window) != frame(); p = p->parentWidget())
            if (auto *list = qobject_cast<ScrollView *>(p); list && list->contentWidget()->isAncestorOf(control))
                list->scrollRectToVisible(QRect(control->mapTo(list->contentWidget(), QPoint(0, 0)), control->size()),
                                          false);
        return seenOf(control, window) == frame() ? frame() : QRect();
    }
    // `judged`: the part of the window the reader can reach (by default all of it).
    void check(const QString &name, QWidget *judged = nullptr)
    {
        shoot(QStringLiteral("tap-places-%1-%2.png").arg(name).arg(GetParam().first));
        const QStringList found = offenders(name, judged ? judged : delegate->getWindow());
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
    }
};

TEST_P(EveryButtonTapPlace, RegisteredScreens)
{
    for (const QString &name : ClassRegistry::classNames()) {
        SCOPED_TRACE(name.toStdString());
        push(ClassRegistry::create(name));
        check(name);
        backToHome();
    }
}

TEST_P(EveryButtonTapPlace, MainTabsSideMenuAndPushedScreens)
{
    struct Case {
        const char *name;
        std::function<void()> show;
        std::function<QWidget *()> judged = [] { return nullptr; };
    };
    const Case cases[] = {
        {"tab-news", [] {}},
        {"tab-paper", [this] { tabs()->selectedIndex(1); }},
        {"tab-services", [this] { tabs()->selectedIndex(2); }},
        {"tab-discover", [this] { tabs()->selectedIndex(3); }},
        // The main screen beside the open menu only closes it.
        {"side-menu", [this] { slider()->showLeftViewController(); }, [this] { return slider()->LeftVC()->view(); }},
        {"registration", [this] {
             // The sign-in screen's own "注册" button pushes the registration screen.
             slider()->presentViewController(new NavigationController(ClassRegistry::create(QStringLiteral("ZorvDL"))),
                                             false);
             settleAll();
             auto *nav = qobject_cast<NavigationController *>(topPresented());
             ASSERT_TRUE(nav);
             auto *signIn = qobject_cast<ZorvDL *>(nav->topViewController());
             ASSERT_TRUE(signIn);
             signIn->registerButton()->click();
             clock.advance(NavigationController::SlideMs);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        settleAll();
        check(QString::fromLatin1(c.name), c.judged());
        backToHome();
    }
}

// States a screen reaches only once the reader acts or its content has come: the sweep of the
// screens as they open does not see their controls.
TEST_P(EveryButtonTapPlace, ScreensInLaterStates)
{
    struct Case {
        const char *name;
        std::function<void()> show;
        std::function<QWidget *()> judged = [] { return nullptr; };
        std::function<void()> alsoCheck = [] {};
    };
    const Case cases[] = {
        {"text-size-chooser", [this] {
             auto *article = qobject_cast<GeneralNewsDetailsController *>(
                 ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
             push(article);
             ASSERT_TRUE(article);
             article->showZihao();
         }, [this] { return delegate->getWindow()->findChild<ZihaoChooseView *>(); }},
        {"column-editor-sorting", [this] {
             auto *editor = qobject_cast<ColumnViewController *>(ClassRegistry::create(QStringLiteral("ColumnViewController")));
             push(editor);
             ASSERT_TRUE(editor);
             editor->setSort(true);
         }},
        {"form-with-picture", [this] {
             auto *form = qobject_cast<PublishPhotographController *>(
                 ClassRegistry::create(QStringLiteral("PublishPhotographController")));
             push(form);
             ASSERT_TRUE(form);
             QImage picture(400, 300, QImage::Format_RGB32);
             picture.fill(Qt::darkGreen);
             form->curTipOff()->pickerImages << PickerImage::pickerImageWithImage(picture)
                                              << PickerImage::pickerImageWithImage(picture);
             form->picturesCell()->setCurTipOff(form->curTipOff());
         }, [] { return nullptr; }, [this] {
             // The disc's place reaches out of the tile, but the tile's middle still opens the picture.
             QWidget *window = delegate->getWindow();
             for (ImagePickerCCell *tile : window->findChildren<ImagePickerCCell *>()) {
                 if (!tile->isVisible() || !tile->deleteBtn() || !tile->deleteBtn()->isVisible())
                     continue;
                 const QPoint middle = tile->mapTo(window, tile->rect().center());
                 EXPECT_NE(HitArea::reached(window, middle), tile->deleteBtn()) << middle.x() << "," << middle.y();
             }
         }},
        {"topic-with-sections", [this] {
             auto *topic = qobject_cast<TopicListViewController *>(
                 ClassRegistry::create(QStringLiteral("TopicListViewController")));
             ASSERT_TRUE(topic);
             topic->tid = QStringLiteral("88");
             topic->titlename = QStringLiteral("专题");
             push(topic);
         }},
        {"board-at-its-footer", [this] {
             auto *board = qobject_cast<TipOffViewController *>(ClassRegistry::create(QStringLiteral("TipOffViewController")));
             push(board);
             ASSERT_TRUE(board);
             board->table_view()->setContentOffset(board->table_view()->maximumContentOffset());
         }},
        {"photo-set-with-bars", [this] {
             IndexNewsItemModel set;
             set.ID = QStringLiteral("2003");
             set.ClassID = QStringLiteral("2");
             set.ParentID = QStringLiteral("0");
             set.IsAtlas = QStringLiteral("1");
             set.title = QStringLiteral("组图");
             for (qint64 id = 1; id <= 2; ++id) {
                 IndexAtlasItemModel p;
                 p.ID = id;
                 p.ImageUrl = QStringLiteral("http://127.0.0.1:1/%1.jpg").arg(id);
                 p.Content = QStringLiteral("图片说明");
                 set.tuji << p;
             }
             push(new UqPhotoPagesController(set));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        settleAll();
        check(QString::fromLatin1(c.name), c.judged());
        c.alsoCheck();
        for (ZihaoChooseView *chooser : delegate->getWindow()->findChildren<ZihaoChooseView *>())
            delete chooser;
        backToHome();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryButtonTapPlace,
                         ::testing::Values(WindowSize{Screen::Small.width(), Screen::Small.height()},
                                           WindowSize{Screen::Large.width(), Screen::Large.height()}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             return "W" + std::to_string(info.param.first);
                         });

} // namespace
