// With the keys alone on screens a reader met trouble on, at both phone sizes: Escape on the
// text-size guide closes the guide only; Escape in the comment box gives the focus back to 写评论;
// back from a search result the focus is on it; the settings' second stop is their first row; the
// sign-in form opened by a click takes what is typed in its first field; the ring around an
// alert's foot button rounds with the alert; → on the news banner turns the banner, not the
// columns; an article's video, ended by itself or closed, gives the focus back to what played it;
// the city switch's 忽略 leaves the focus on the column the reader chose; the settings keep their
// rows when they show again.
#include "account/AccountTest.h"
#include "account/RightViewController.h"
#include "account/ZorvDL.h"
#include "detail/ArticleCommentBar.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/VideoPlayerViewController.h"
#include "discover/SearchTableViewController.h"
#include "e2e/EveryScreenWalk.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/controllers/AlertView.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/WebView.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MoviePlayerControls.h"
#include "platform/widgets/Screen.h"
#include "support/NewsRows.h"
#include "support/ProcessWatch.h"
#include "ui/CycleScrollView.h"
#include "ui/LandscapeTableView.h"
#include "ui/SegmentTableView.h"
#include "ui/UIMessageInputView.h"

#include <unistd.h>

namespace {

// A player of the test's own in place of the video process: it plays what it is told to.
class ToldPlayer : public MoviePlayer
{
public:
    using MoviePlayer::MoviePlayer;
    void play(int video, QSize) override
    {
        if (video >= 0)
            ::close(video);
        playing = true;
    }
    // The video opened and its first picture, as the process tells them.
    void showFirstPicture()
    {
        tellOpened(4000);
        QImage picture(16, 9, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        tellPicture(picture);
    }
    // Its end.
    void playToItsEnd()
    {
        tellPosition(4000);
        tellEnded();
    }
    bool playing = false;
};

class ScreenKeys : public KeysAtPhoneSize
{
protected:
    void beforeLaunch() override
    {
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    }
    QString heard() const { return Accessible::nameOf(window->focusWidget()); }
    // What the first `n` presses of Tab come to on a screen just opened, as a reader hears them.
    QStringList firstStops(int n)
    {
        window->setFocus(Qt::OtherFocusReason);
        QStringList stops;
        for (int i = 0; i < n; ++i) {
            key(Qt::Key_Tab);
            stops << heard();
        }
        return stops;
    }
    HomeViewController *newsHome() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    // The news home's first article, opened by Return on its row as a reader opens it.
    GeneralNewsDetailsController *openFirstArticleByKeys()
    {
        HomeViewController *home = newsHome();
        auto *column = home ? qobject_cast<NewsVController *>(home->controllerArray().value(0)) : nullptr;
        TableViewCell *row = column ? column->table_view()->cellForRow({0, 1}) : nullptr;
        if (!row)
            return nullptr;
        KeyFocus::focusByKeyboard(row);
        key(Qt::Key_Return);
        settled();
        return qobject_cast<GeneralNewsDetailsController *>(rootNav()->topViewController());
    }
    // The first column's article `id`, opened by Return on its row.
    GeneralNewsDetailsController *openArticleByKeys(const QString &id)
    {
        HomeViewController *home = newsHome();
        auto *column = home ? qobject_cast<NewsVController *>(home->controllerArray().value(0)) : nullptr;
        if (!column)
            return nullptr;
        const auto frames = column->newsItemFrames();
        for (int row = 0; row < frames.size(); ++row) {
            const std::shared_ptr<IndexNewsItemModel> item = newsItemOfRow(frames.at(row).get());
            if (!item || item->ID.value_or(QString()) != id)
                continue;
            column->table_view()->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
            TableViewCell *cell = column->table_view()->cellForRow({0, row});
            if (!cell)
                return nullptr;
            KeyFocus::focusByKeyboard(cell);
            key(Qt::Key_Return);
            settled();
            return qobject_cast<GeneralNewsDetailsController *>(rootNav()->topViewController());
        }
        return nullptr;
    }
};

// Over an article a reader opened with Enter on its row, the first-use guide: Escape closes the
// guide, and the article stays in front with the focus on it.
TEST_P(ScreenKeys, EscapeOnTheTextSizeGuideClosesTheGuideOnly)
{
    Preferences::instance().remove(GeneralNewsDetailsController::GuideKey);
    GeneralNewsDetailsController *article = openFirstArticleByKeys();
    ASSERT_TRUE(article);
    QPointer<QWidget> guide = article->guideBackdrop();
    ASSERT_TRUE(guide && guide->isVisible());
    key(Qt::Key_Escape);
    settled();
    EXPECT_TRUE(!guide || !guide->isVisible()) << "the guide stayed";
    EXPECT_EQ(rootNav()->topViewController(), article) << "Escape closed the article under the guide";
    key(Qt::Key_Escape);
    settled();
    EXPECT_NE(rootNav()->topViewController(), article) << "the next Escape is the article's";
}

// The comment box closed by Escape, wherever its focus is (its field, its send button), gives the
// focus back to 写评论, which opened it: a focus left in the box would go to the window as it hides.
TEST_P(ScreenKeys, EscapeInTheCommentBoxGivesTheFocusBackToWhatOpenedIt)
{
    GeneralNewsDetailsController *article = openFirstArticleByKeys();
    ASSERT_TRUE(article);
    Button *entry = article->commentEntryButton();
    ASSERT_TRUE(entry && entry->isVisible());
    for (const int tabs : {0, 1, 2}) {
        SCOPED_TRACE(tabs);
        KeyFocus::focusByKeyboard(entry);
        key(Qt::Key_Return);
        settled();
        ASSERT_TRUE(article->commentBar() && article->commentBar()->isOpen());
        UIMessageInputView *box = article->commentBar()->bar();
        for (int i = 0; i < tabs; ++i)
            key(Qt::Key_Tab);
        ASSERT_TRUE(box->isAncestorOf(window->focusWidget())) << heard().toStdString();
        const QString inBox = heard();
        key(Qt::Key_Escape);
        settled();
        EXPECT_FALSE(article->commentBar()->isOpen());
        EXPECT_EQ(window->focusWidget(), entry) << "from " << inBox.toStdString() << " to " << heard().toStdString();
    }
}

// Search by keys: "/" on the news home, a word, Return; Return on the first result opens it, and
// Escape from there comes back with the focus on that result, not in the search field.
TEST_P(ScreenKeys, BackFromASearchResultTheFocusIsOnThatResult)
{
    HomeViewController *home = newsHome();
    ASSERT_TRUE(home);
    auto *column = qobject_cast<NewsVController *>(home->controllerArray().value(0));
    ASSERT_TRUE(column);
    KeyFocus::focusByKeyboard(column->table_view()->cellForRow({0, 1}));
    key(Qt::Key_Slash);
    settled();
    auto *search = qobject_cast<SearchTableViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(search);
    ASSERT_EQ(window->focusWidget(), search->searchBar());
    search->searchBar()->insert(QStringLiteral("马拉松")); // (QTest types Latin letters only)
    key(Qt::Key_Return);
    Dispatch::drain();
    settled();
    TableViewCell *first = search->resultsTable()->cellForRow({0, 0});
    ASSERT_TRUE(first);
    ASSERT_EQ(window->focusWidget(), first) << heard().toStdString();
    key(Qt::Key_Return);
    settled();
    ASSERT_NE(rootNav()->topViewController(), search) << "Return on the result opened nothing";
    key(Qt::Key_Escape);
    settled();
    ASSERT_EQ(rootNav()->topViewController(), search);
    EXPECT_EQ(window->focusWidget(), search->resultsTable()->cellForRow({0, 0})) << heard().toStdString();
}

// The forms go field by field, in the order they show: the feedback form's contact field before
// its 提交; the older tip-off form stop by stop (no stop over the whole form); the settings from
// their way back to their first row (no empty place of the bar between).
TEST_P(ScreenKeys, TheSettingsSecondStopIsTheirFirstRow)
{
    // The settings as the side menu opens them: on the menu's stack, their own bar shown.
    ViewController *settings = ClassRegistry::create(QStringLiteral("ZorvSZ"));
    ASSERT_TRUE(settings);
    slider()->navigationController()->pushViewController(settings, false);
    settled();
    const QStringList stops = firstStops(2);
    EXPECT_EQ(stops.value(0), QStringLiteral("返回"));
    EXPECT_TRUE(stops.value(1).startsWith(QStringLiteral("清空缓存"))) << stops.join(u'|').toStdString();
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(window->focusWidget());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->state().invisible);
}

// Back in the settings from what a row opened (应用推荐), the focus is on that row's own cell, the
// one a screen reader had: the rows are not made anew each time the settings show again, and what
// changed meanwhile (the push state) shows in them.
TEST_P(ScreenKeys, TheSettingsKeepTheirRowsWhenTheyShowAgain)
{
    ViewController *settings = ClassRegistry::create(QStringLiteral("ZorvSZ"));
    ASSERT_TRUE(settings);
    slider()->navigationController()->pushViewController(settings, false);
    settled();
    window->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 8 && !heard().startsWith(QStringLiteral("应用推荐")); ++i)
        key(Qt::Key_Tab);
    ASSERT_TRUE(heard().startsWith(QStringLiteral("应用推荐"))) << heard().toStdString();
    const QPointer<QWidget> row = window->focusWidget();
    Preferences::instance().setString(QStringLiteral("deviceToken"), QStringLiteral("a1b2c3"));
    key(Qt::Key_Return);
    settled();
    ASSERT_TRUE(topPresented()) << "应用推荐 did not open";
    key(Qt::Key_Escape);
    settled();
    ASSERT_FALSE(topPresented());
    EXPECT_TRUE(row) << "the row's cell went";
    EXPECT_EQ(window->focusWidget(), row.data()) << heard().toStdString();
    const QList<QWidget *> stops = KeyFocus::chain(settings->view());
    const bool pushShown = std::any_of(stops.begin(), stops.end(), [](QWidget *stop) {
        return Accessible::nameOf(stop).contains(QStringLiteral("已开启"));
    });
    EXPECT_TRUE(pushShown) << "the push row does not show the state it came to";
}

// The city picker opened the first time shows its guide over the map until it goes by itself; it
// is a stop too (a tap puts it away), and named by its words, as every other stop there.
TEST_P(ScreenKeys, TheCityPickersGuideIsANamedStop)
{
    ASSERT_FALSE(Preferences::instance().boolean(QStringLiteral("ismapFirstLogin")));
    ViewController *picker = ClassRegistry::create(QStringLiteral("CzMapViewController"));
    ASSERT_TRUE(picker);
    rootNav()->pushViewController(picker, false);
    settled();
    ASSERT_TRUE(Preferences::instance().boolean(QStringLiteral("ismapFirstLogin"))) << "the guide did not show";
    const QList<QWidget *> stops = KeyFocus::chain(picker->view());
    ASSERT_GT(stops.size(), 2);
    for (QWidget *stop : stops)
        EXPECT_FALSE(Accessible::nameOf(stop).trimmed().isEmpty()) << "an unnamed stop: " << stop->metaObject()->className();
}

// The sign-in form opened by a click (the personal centre's invitation): what the reader types
// goes into its first field.
TEST_P(ScreenKeys, SignInOpenedByAClickTakesTypingInItsFirstField)
{
    auto *centre = pushRegistered<RightViewController>(QStringLiteral("RightViewController"));
    ASSERT_TRUE(centre);
    settled();
    Button *invitation = centre->nameButton();
    ASSERT_TRUE(invitation && invitation->isVisible());
    Finger(window).tap(invitation->rect().center(), invitation);
    settled();
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    auto *signIn = nav ? qobject_cast<ZorvDL *>(nav->topViewController()) : nullptr;
    ASSERT_TRUE(signIn);
    EXPECT_EQ(window->focusWidget(), signIn->nameField());
    QTest::keyClicks(window->focusWidget(), QStringLiteral("qiyu"));
    EXPECT_EQ(signIn->nameField()->text(), QStringLiteral("qiyu"));
}

// The ring around an alert's 否 and 是 rounds where the button meets the alert's rounded corner
// and stays square where the button meets the other.
TEST_P(ScreenKeys, TheRingRoundsWithTheAlertsCorners)
{
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("放弃编辑？"), QStringLiteral("否"), {QStringLiteral("是")});
    alert->show(rootNav()->view());
    settled();
    const struct {
        const char *button;
        bool leftRounded;
        bool rightRounded;
    } cases[] = {{"否", true, false}, {"是", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        int presses = 0;
        do
            key(Qt::Key_Tab);
        while (heard() != QString::fromUtf8(c.button) && ++presses < 4);
        ASSERT_EQ(heard(), QString::fromUtf8(c.button));
        QWidget *ring = KeyFocus::ring();
        ASSERT_TRUE(ring);
        const QImage drawn = ring->grab().toImage();
        const int h = drawn.height() - 1, w = drawn.width() - 1;
        // The band along the foot is drawn; each bottom corner is drawn only where it is square.
        EXPECT_GT(qAlpha(drawn.pixel(w / 2, h)), 200);
        EXPECT_EQ(qAlpha(drawn.pixel(0, h)) == 0, c.leftRounded);
        EXPECT_EQ(qAlpha(drawn.pixel(w, h)) == 0, c.rightRounded);
        // The top corners meet no corner of the alert.
        EXPECT_GT(qAlpha(drawn.pixel(0, 0)), 200);
        EXPECT_GT(qAlpha(drawn.pixel(w, 0)), 200);
    }
    alert->dismissWithClickedButtonIndex(0);
    flushDeletes();
}

// → and ← on the news banner turn the banner, which says the page it came to; the column pager
// and the column strip stay on the first column.
TEST_P(ScreenKeys, TheArrowsOnTheBannerTurnTheBannerNotTheColumns)
{
    HomeViewController *home = newsHome();
    ASSERT_TRUE(home);
    auto *column = qobject_cast<NewsVController *>(home->controllerArray().value(0));
    ASSERT_TRUE(column);
    CycleScrollView *banner = column->mbanner();
    ASSERT_TRUE(banner);
    ASSERT_GT(banner->totalPageCount(), 2);
    window->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 20 && window->focusWidget() != banner; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), banner);
    const QString total = QString::number(banner->totalPageCount());
    EXPECT_TRUE(heard().endsWith(QStringLiteral("第 1 张，共 %1 张").arg(total))) << heard().toStdString();
    const struct {
        int key;
        int page;
    } turns[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}};
    for (const auto &t : turns) {
        SCOPED_TRACE(t.page);
        key(t.key);
        clock.advance(ScrollView::SettleMs + 50);
        QCoreApplication::processEvents();
        EXPECT_EQ(banner->currentPageIndex(), t.page);
        EXPECT_EQ(window->focusWidget(), banner);
        EXPECT_TRUE(heard().endsWith(QStringLiteral("第 %1 张，共 %2 张").arg(t.page + 1).arg(total))) << heard().toStdString();
        EXPECT_EQ(home->segmentTable()->lastIndex(), 0) << "the column strip moved";
        EXPECT_EQ(home->currentIndex(), 0) << "the columns turned";
        EXPECT_EQ(home->contentTable()->tableView()->contentOffset(), QPoint(0, 0)) << "the column pager moved";
    }
    // Resting on the banner, the reader reads the page they came to: it stands still.
    clock.advance(int(NewsVController::BannerIntervalSeconds * 1000) * 3);
    EXPECT_EQ(banner->currentPageIndex(), 1);
}

// The video article's poster pressed by keys plays the video full screen; whether the video ends
// by itself or the reader closes it, the focus is back on the page that played it (the poster
// within it), never left with the window.
TEST_P(ScreenKeys, TheVideoGivesTheFocusBackToWhatPlayedItHoweverItEnds)
{
    QPointer<ToldPlayer> movie;
    VideoPlayerViewController::setPlayerMaker([&movie](QObject *parent) { return movie = new ToldPlayer(parent); });
    struct Reset
    {
        ~Reset() { VideoPlayerViewController::setPlayerMaker({}); }
    } reset;
    GeneralNewsDetailsController *article = openArticleByKeys(QStringLiteral("2361004"));
    ASSERT_TRUE(article);
    WebView *page = article->web();
    ASSERT_TRUE(page);
    for (const bool byItself : {true, false}) {
        SCOPED_TRACE(byItself ? "ended by itself" : "closed by Escape");
        KeyFocus::focusByKeyboard(page);
        ASSERT_EQ(window->focusWidget(), page);
        article->showPicture(0); // what the page's poster asks for as Return presses it
        settled();
        VideoPlayerViewController *player = article->videoPlayer();
        ASSERT_TRUE(player);
        ASSERT_TRUE(QTest::qWaitFor([&] { return movie && movie->playing; }, ProcessWatch::PatienceMs)) << "the video never came to play";
        movie->showFirstPicture();
        // It plays a while: its controls hide, as they do while a video plays untouched.
        clock.advance(MoviePlayerControls::HideAfterMs + 1000);
        QCoreApplication::processEvents();
        if (byItself)
            movie->playToItsEnd();
        else
            key(Qt::Key_Escape);
        settled();
        EXPECT_FALSE(article->videoPlayer());
        EXPECT_EQ(window->focusWidget(), page) << heard().toStdString();
        EXPECT_EQ(rootNav()->topViewController(), article);
    }
}

// The city switch's alert, raised by choosing the local column by keys: every button of it is
// named, and 忽略 (Escape) leaves the focus on the column's tab the reader chose, not on an
// unnamed control nor the window.
class CityAlertKeys : public ScreenKeys
{
protected:
    void beforeLaunch() override
    {
        ScreenKeys::beforeLaunch();
        // Located in another city of the province than the one chosen: the local column offers it.
        Preferences::instance().setString(QStringLiteral("city"), QStringLiteral("梧陂市"));
        Preferences::instance().setString(QStringLiteral("cityChannge"), QStringLiteral("channge"));
    }
};

TEST_P(CityAlertKeys, IgnoringTheCitySwitchLeavesTheFocusOnTheColumnChosen)
{
    HomeViewController *home = newsHome();
    ASSERT_TRUE(home);
    SegmentTableView *strip = home->segmentTable();
    ASSERT_TRUE(strip);
    const int city = int(strip->cellDataSource().indexOf(QStringLiteral("汐城")));
    ASSERT_GT(city, 0);
    KeyFocus::focusByKeyboard(strip->tableView()->cellForRow({0, 0}));
    for (int i = 0; i < city; ++i)
        key(Qt::Key_Right);
    ASSERT_TRUE(heard().startsWith(QStringLiteral("汐城"))) << heard().toStdString();
    key(Qt::Key_Return);
    settled();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_TRUE(alert->isAncestorOf(window->focusWidget()));
    int buttons = 0;
    for (Button *b : alert->findChildren<Button *>()) {
        if (!b->isVisible())
            continue;
        ++buttons;
        EXPECT_FALSE(Accessible::nameOf(b).trimmed().isEmpty()) << "a button of the alert has no name";
    }
    EXPECT_EQ(buttons, 2);
    key(Qt::Key_Escape);
    settled();
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    QWidget *focus = window->focusWidget();
    ASSERT_TRUE(focus && focus != window) << "the focus was left with the window";
    EXPECT_TRUE(strip->isAncestorOf(focus)) << heard().toStdString();
    EXPECT_TRUE(heard().startsWith(QStringLiteral("汐城"))) << heard().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenKeys, everyScreenWalkSizes(), everyScreenWalkSizeName);
INSTANTIATE_TEST_SUITE_P(Windows, CityAlertKeys, everyScreenWalkSizes(), everyScreenWalkSizeName);

}
