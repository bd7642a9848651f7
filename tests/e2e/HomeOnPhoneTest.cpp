// The news home as a reader touches it in the narrow and in the wide phone window, against the
// stand-in server: what the first-run hint dims, the city button of the local-news banner after a
// city is chosen, what an empty city column says when pulled, and a list pulled at its top coming
// back to rest whatever happens while it is held. Screenshots go to build/test-output, one per
// window width.
#include "home/CzMapViewController.h"
#include "home/HomeViewController.h"
#include "home/MapButton.h"
#include "home/NewsVController.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "support/PhoneSized.h"
#include "support/QtPrinters.h"
#include "support/ToastTexts.h"
#include "ui/CycleScrollView.h"
#include "ui/LandscapeTableView.h"
#include "ui/QelTitleButton.h"
#include "ui/SegmentTableView.h"

namespace {

class HomeOnPhone : public PhoneSized<AppTest>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        startServer();
        Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    QWidget *window() const { return delegate->getWindow(); }
    QString shot(const char *name) const
    {
        return QStringLiteral("%1-%2.png").arg(QLatin1String(name)).arg(Screen::width());
    }
    // Time passes as it would between a reader's steps: frames, timers and replies.
    void pause(int ms = 700)
    {
        for (int at = 0; at < ms; at += 50) {
            clock.advance(50);
            Dispatch::drain();
            QCoreApplication::processEvents();
        }
        settleWithPictures();
    }
    void tapCentre(const QWidget *w)
    {
        ASSERT_TRUE(w);
        Finger(window()).tap(w->rect().center(), w);
        pause();
    }
    // On the city picker in front, the reader taps the city; the picker closes.
    void chooseOnMap(const QString &city)
    {
        auto *picker = qobject_cast<CzMapViewController *>(rootNav()->topViewController());
        ASSERT_TRUE(picker);
        for (MapButton *b : picker->cityButtons())
            if (b->currentTitle() == city)
                tapCentre(b);
        pause(1000);
    }
    int columnIndex(const QString &title) const { return int(home()->segmentTable()->cellDataSource().indexOf(title)); }
    void showColumn(const QString &title)
    {
        const int index = columnIndex(title);
        ASSERT_GE(index, 0) << title.toStdString();
        home()->segmentTable()->selectIndex(index); // brings the title into the bar
        tapCentre(home()->segmentTable()->titleLabel(index));
    }
    NewsVController *shownList() const
    {
        return qobject_cast<NewsVController *>(home()->controllerArray().value(home()->segmentTable()->lastIndex()));
    }
    void startHome()
    {
        launchToMainScreen();
        settleWithPictures();
        shownWindow();
        ASSERT_TRUE(home());
        ASSERT_TRUE(home()->segmentTable());
    }
};

// The city button stays at the banner's right whichever city the local-news column shows.
TEST_P(HomeOnPhone, TheCityButtonStaysAtTheBannersRightAfterACityIsChosen)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    startHome();
    showColumn(QStringLiteral("汐城"));
    NewsVController *local = shownList();
    ASSERT_TRUE(local && local->locationBtn());
    const int x = Screen::width() - 70;
    EXPECT_EQ(local->locationBtn()->geometry(), QRect(x, 30, 68, 24));

    // A finger a little above the small button still reaches it.
    const QRect button = local->locationBtn()->geometry();
    Finger(window()).tap(QPoint(button.center().x(), button.top() - 8), local->mbanner());
    pause(1000);
    chooseOnMap(QStringLiteral("梧陂"));
    showColumn(QStringLiteral("梧陂"));
    local = shownList();
    ASSERT_TRUE(local && local->locationBtn());
    EXPECT_EQ(local->locationBtn()->geometry(), QRect(x, 30, 68, 24));
    EXPECT_EQ(local->locationBtn()->currentTitle(), QStringLiteral("梧陂"));
    pause(5000);
    EXPECT_EQ(local->locationBtn()->geometry(), QRect(x, 30, 68, 24));
    shoot(shot("home-city-column-after-choice"));

    // Then a city of three characters: its banner comes, and the button with it.
    tapCentre(local->locationBtn());
    pause(1000);
    chooseOnMap(QStringLiteral("雁岭关"));
    showColumn(QStringLiteral("雁岭关"));
    local = shownList();
    ASSERT_TRUE(local && local->locationBtn());
    EXPECT_FALSE(local->foucusData().isEmpty());
    EXPECT_TRUE(local->locationBtn()->isVisibleTo(local->view()));
    EXPECT_EQ(local->locationBtn()->geometry(), QRect(x, 30, 68, 24));
    EXPECT_EQ(local->locationBtn()->currentTitle(), QStringLiteral("雁岭关"));
    shoot(shot("home-city-column-three-characters"));
}

// The first-run hint dims the home alone: a screen pushed over the home is not dimmed, and the
// hint is still there when the home shows again before it is put away.
TEST_P(HomeOnPhone, TheFirstRunHintBelongsToTheHome)
{
    startHome();
    ASSERT_TRUE(home()->hintOverlay());
    const QPoint middle(Screen::width() / 2, Screen::height() / 2);
    const auto hintOnTop = [&] {
        QWidget *hint = home()->hintOverlay();
        QWidget *top = window()->childAt(middle);
        return hint && (top == hint || hint->isAncestorOf(top));
    };
    EXPECT_TRUE(hintOnTop());
    shoot(shot("home-first-run-hint"));

    auto *pushed = new ViewController;
    pushed->view()->setAutoFillBackground(true);
    pushed->view()->setPalette(QPalette(Qt::white));
    rootNav()->pushViewController(pushed, false);
    pause(300);
    QWidget *under = window()->childAt(middle);
    EXPECT_TRUE(under == pushed->view() || pushed->view()->isAncestorOf(under));
    const QImage over = shoot(shot("home-hint-under-a-pushed-screen"));
    EXPECT_EQ(over.pixelColor(middle), QColor(Qt::white)); // not dimmed

    rootNav()->popViewControllerAnimated(false);
    pause(300);
    ASSERT_TRUE(home()->hintOverlay());
    EXPECT_TRUE(home()->hintOverlay()->isVisible());
    EXPECT_TRUE(hintOnTop());
    shoot(shot("home-first-run-hint-again"));
    clock.advance(HomeViewController::HintMs);
    EXPECT_FALSE(home()->hintOverlay());
}

// The first-run hint points at the search field of the list it lies over, and the field is there
// to see: the list keeps it in sight after its first rows while the hint shows (and slides it away
// once the hint is gone), nothing drawn of the hint lies over the field, and its arrow's tip stands
// just under the field.
TEST_P(HomeOnPhone, TheFirstRunHintPointsAtTheSearchField)
{
    startHome();
    pause(); // the first rows have come and the list is at rest
    ASSERT_TRUE(home()->hintOverlay());
    NewsVController *list = shownList();
    ASSERT_TRUE(list && list->searchButton());
    ASSERT_FALSE(list->newsItemFrames().isEmpty());
    const QRect field(list->searchButton()->mapTo(window(), QPoint(0, 0)), list->searchButton()->size());
    const QRect seen(list->table_view()->mapTo(window(), QPoint(0, 0)), list->table_view()->size());
    EXPECT_TRUE(seen.contains(field)) << "the field at " << field.top() << ".." << field.bottom()
                                      << ", the list's sight from " << seen.top();
    auto *hint = home()->hintOverlay()->findChild<Button *>();
    ASSERT_TRUE(hint);
    const QImage picture = hint->image().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint origin = hint->mapTo(window(), QPoint(0, 0));
    QList<QPoint> over;
    QPoint tip(-1, -1);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 0)
                continue;
            const QPoint at = origin + QPoint(x, y);
            if (field.contains(at))
                over << at;
            if (tip.y() < 0)
                tip = at;
        }
    EXPECT_EQ(over.size(), 0) << "first at " << (over.isEmpty() ? 0 : over.first().x()) << ","
                              << (over.isEmpty() ? 0 : over.first().y());
    EXPECT_GT(tip.y(), field.bottom());
    EXPECT_LE(tip.y(), field.bottom() + 8);
    EXPECT_GT(tip.x(), field.left() + 20);
    EXPECT_LT(tip.x(), field.left() + 300);
    shoot(shot("home-first-run-hint-at-rest"));

    // The hint gone, the list slides the field away as after any refresh.
    clock.advance(HomeViewController::HintMs);
    pause();
    EXPECT_FALSE(home()->hintOverlay());
    EXPECT_EQ(list->table_view()->contentOffset().y(), NewsVController::SearchHeaderHeight);
}

// Pulling a city column that has no news yet says so once, readably.
TEST_P(HomeOnPhone, PullingAnEmptyCityColumnSaysSoReadably)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    // The server has no news for 砚江 yet: its rows and its banner come empty.
    const StandInReply none = StandInReply::json(
        QJsonObject{{"statecode", 1}, {"message", ""}, {"data", QJsonObject{{"value", QJsonArray()}, {"totalpages", 0}}}});
    for (const char *column : {"2393", "2723"})
        server->setBehaviourWhere(QString::fromLatin1(StandInServer::kContentScript), QStringLiteral("classid"),
                                  QString::fromLatin1(column), Behaviour::fixed(none));
    startHome();
    showColumn(QStringLiteral("汐城"));
    ASSERT_TRUE(shownList() && shownList()->locationBtn());
    tapCentre(shownList()->locationBtn());
    pause(1000);
    chooseOnMap(QStringLiteral("砚江"));
    showColumn(QStringLiteral("砚江"));
    NewsVController *empty = shownList();
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->newsItemFrames().isEmpty());
    clock.advance(3000); // what the first load said has gone
    pause(300);
    ASSERT_TRUE(toastTexts(empty->view()).isEmpty());

    TableView *list = empty->table_view();
    Finger finger(window());
    finger.press(QPoint(list->width() / 2, 80), list);
    finger.moveBy(QPoint(0, 150), 10);
    finger.release();
    for (int at = 0; at < 400; at += 50) {
        clock.advance(50);
        Dispatch::drain();
        QCoreApplication::processEvents();
    }
    const QStringList said = toastTexts(empty->view());
    shoot(shot("home-empty-city-column-pulled"));
    EXPECT_EQ(said, QStringList{NewsVController::EmptyColumnText});
}

// The first column's list pulled at its top, its banner under the finger, comes back to rest when
// let go, its pull words out of sight, whatever happens while it is held: the banner turning to its
// next picture, the answer of a refresh under way replacing the banner's pictures; and a list
// flicked back to its top while a pull's refresh is under way, answered while it still glides.
TEST_P(HomeOnPhone, APulledListComesBackToRestWhateverHappensWhileItIsHeld)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    startHome();
    pause(1000);
    NewsVController *first = shownList();
    ASSERT_TRUE(first && first->mbanner());
    TableView *list = first->table_view();
    RefreshHeader *header = first->refreshHeader();
    const int bannerMs = int(NewsVController::BannerIntervalSeconds * 1000);

    const struct {
        const char *name;
        bool refreshing;   // a pull's refresh under way first, its answers held back by the server
        int scrolledTo;    // where the reader scrolled the list meanwhile; 0: left at its top
        bool onBanner;     // the finger lands on the banner, else on the rows
        int dy, steps, stepMs, holdMs;
        bool answerWhileHeld;
        int answerAfterMs; // after the release, when not while held
    } cases[] = {
        {"short of the threshold, held while the banner turns", false, 0, true, 120, 8, 16, bannerMs + 400, false, 0},
        {"past the threshold, held while the banner turns", false, 0, true, 200, 8, 16, bannerMs + 400, false, 0},
        {"pulled while refreshing, its answer comes while held", true, 0, true, 120, 8, 16, 300, true, 0},
        {"flicked to the top from the rows, answered while gliding", true, 300, false, 100, 3, 1, 0, false, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pause(2000);
        ASSERT_FALSE(header->isRefreshing());
        // At its top as after a refresh: the search field slid away, the banner first.
        list->setContentOffset(QPoint(0, NewsVController::SearchHeaderHeight));
        Finger finger(window());
        const auto drag = [&](QPoint from, const QWidget *in, int dy, int steps, int stepMs) {
            finger.press(from, in);
            for (int i = 0; i < steps; ++i) {
                clock.advance(stepMs);
                finger.moveBy(QPoint(0, dy / steps), 1, stepMs);
            }
        };
        if (c.refreshing) {
            server->setBehaviour(QString::fromLatin1(StandInServer::kContentScript), Behaviour::delay(300));
            drag(QPoint(list->width() / 2, 250), list, 200, 8, 16);
            finger.release();
            clock.advance(1000);
            ASSERT_TRUE(header->isRefreshing());
            if (c.scrolledTo)
                list->setContentOffset(QPoint(0, c.scrolledTo));
        }
        if (c.onBanner)
            drag(QPoint(first->mbanner()->width() / 2, 60), first->mbanner(), c.dy, c.steps, c.stepMs);
        else
            drag(QPoint(list->width() / 2, 200), list, c.dy, c.steps, c.stepMs);
        clock.advance(c.holdMs / 2);
        if (c.answerWhileHeld)
            Dispatch::drain();
        clock.advance(c.holdMs - c.holdMs / 2);
        finger.release();
        clock.advance(c.answerAfterMs);
        Dispatch::drain();
        server->clearBehaviours();
        pause(2000);

        EXPECT_FALSE(list->isDragging());
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_EQ(pullWordsInSight(window()), QStringList());
        EXPECT_GE(list->contentOffset().y(), 0);
    }
}

// The first column's banner turns under a drag (touch or mouse) either way, around its ends: to the
// right on its first picture it shows the last, to the left on the last the first; the column
// stays and no menu opens.
TEST_P(HomeOnPhone, TheBannerTurnsEitherWayAroundItsEnds)
{
    startHome();
    auto *first = qobject_cast<NewsVController *>(home()->controllerArray().value(0));
    ASSERT_TRUE(first && first->mbanner());
    CycleScrollView *banner = first->mbanner();
    banner->pauseTimer();
    clock.advance(HomeViewController::HintMs); // the first-run hint lies over the banner till then
    ASSERT_FALSE(home()->hintOverlay());
    const int pages = banner->totalPageCount();
    ASSERT_GT(pages, 2);
    ASSERT_EQ(banner->currentPageIndex(), 0);
    const int w = banner->width();
    const struct {
        const char *name;
        int by;
        int shown;
    } drags[] = {
        {"right on the first picture", w / 2, pages - 1},
        {"left on the last picture", -w / 2, 0},
        {"left", -w / 2, 1},
        {"right", w / 2, 0},
    };
    for (const Finger::Kind kind : {Finger::Touch, Finger::Mouse})
    for (const auto &d : drags) {
        SCOPED_TRACE(std::string(d.name) + (kind == Finger::Mouse ? " with the mouse" : " by touch"));
        Finger finger(window(), kind);
        finger.press(QPoint(d.by > 0 ? w / 4 : w * 3 / 4, banner->height() / 2), banner);
        finger.moveBy(QPoint(d.by, 0), 10, 30);
        finger.release();
        pause(ScrollView::SettleMs + 100);
        banner->pauseTimer();
        EXPECT_EQ(banner->currentPageIndex(), d.shown);
        EXPECT_EQ(home()->segmentTable()->lastIndex(), 0) << "the drag turned the column";
        EXPECT_FALSE(slider()->showingLeft()) << "the drag opened the menu";
    }
}

// The chosen column's title stands whole in the strip, before the "+", whether the reader tapped
// the part of it in sight at the strip's right end (at 414 points it rests so) or swiped the
// pages to its column.
TEST_P(HomeOnPhone, TheChosenColumnsTitleStandsWholeInTheStrip)
{
    startHome();
    clock.advance(HomeViewController::HintMs);
    SegmentTableView *strip = home()->segmentTable();
    const QString title = QStringLiteral("政声");
    const int index = columnIndex(title);
    ASSERT_GE(index, 0);
    QWidget *root = home()->view();
    const QRect shown = strip->geometry();
    const struct {
        const char *how;
        const char *shot;
        std::function<void()> choose;
    } ways[] = {
        {"tapped where it shows", "column-strip-tapped", [&] {
             // The strip as far along as leaves no more than the title's left end in sight.
             const int start = index * SegmentTableView::ItemWidth;
             strip->tableView()->setContentOffset(QPoint(qMax(0, start - (shown.width() - 40)), 0));
             pause();
             Label *label = strip->titleLabel(index);
             ASSERT_TRUE(label);
             const QPoint at = label->mapTo(root, QPoint(label->width() / 4, label->height() / 2));
             ASSERT_LT(at.x(), shown.right()) << "no part of the title shows";
             Finger(window()).tap(at, root);
             pause();
         }},
        {"its page swiped to", "column-strip-swiped", [&] {
             for (int i = 1; i <= index; ++i)
                 home()->contentSelectedIndexChanged(i);
             pause();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        home()->contentSelectedIndexChanged(0);
        strip->tableView()->setContentOffset(QPoint(0, 0));
        pause();
        way.choose();
        ASSERT_EQ(strip->lastIndex(), index);
        Label *label = strip->titleLabel(index);
        ASSERT_TRUE(label);
        shoot(shot(way.shot));
        // Where its words stand: centred in their label.
        const int wide = QFontMetrics(label->font()).horizontalAdvance(title);
        const QPoint centre = label->mapTo(root, label->rect().center());
        EXPECT_GE(centre.x() - wide / 2, shown.left()) << "cut at the strip's left end";
        EXPECT_LE(centre.x() + wide / 2, shown.right()) << "cut at the strip's right end, before the \"+\"";
    }
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, HomeOnPhone, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

} // namespace
