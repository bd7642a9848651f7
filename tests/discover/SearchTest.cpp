// News and board search against the stand-in server: the keyword histories, the page each
// request asks for, replies that come too late, where a result leads and the red mark.
#include "DiscoverTestSupport.h"

#include "DBHelper/KeywordHistory.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "discover/SearchManager.h"
#include "discover/SearchTableViewController.h"
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/core/Reachability.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "shell/ClassRegistry.h"

#include <QSemaphore>

#include <memory>

namespace {

// Maps each stored item to its keyword, in the list's order, with an absent keyword read as an
// empty string; the tests compare these lists by position, so order is part of every check.
QStringList keywords(const QList<KeywordItem> &items)
{
    QStringList out;
    for (const KeywordItem &k : items)
        out << k.keyword.value_or(QString());
    return out;
}

class SearchTest : public DiscoverAreaTest
{
protected:
    // Launched to the main screen, its replies in: the news home.
    HomeViewController *launchedHome()
    {
        // Tab 0's navigation root is taken as the news home; the drain afterwards lets its queued
        // replies land before the test looks at it.
        launchToMainScreen();
        auto *home = qobject_cast<HomeViewController *>(
            qobject_cast<NavigationController *>(tabs()->viewControllers().value(0))->viewControllers().value(0));
        Dispatch::drain();
        return home;
    }
    void TearDown() override
    {
        // The offline probe is put back before the base teardown, so a test that went offline
        // leaves the next one online.
        Reachability::setProbe({});
        DiscoverAreaTest::TearDown();
    }
    // Results "<word>-<page>-<n>" for every page but those in `failing` (refused); page `gate`
    // waits at the server until released.
    void servePages(const QString &op = QStringLiteral("get_news_search"))
    {
        // The handler holds its own copy of the shared pointer, so the State it reads stays alive
        // as long as the server keeps the handler.
        auto state = m_state;
        auto handler = [state](const RecordedRequest &r) {
            // A request without a "page" field reads as page 0.
            const int page = r.form.value(QStringLiteral("page")).toInt();
            // gatePage starts at -1, which no request asks for. The semaphore starts empty, so the
            // gated request waits until the test calls release(); each release lets one waiting
            // request through.
            if (state->gatePage == page)
                state->gate.acquire();
            if (state->failing.contains(page))
                return StandInReply::refused(QStringLiteral("失败"));
            // News search sends the word as "word", board search as "keyword"; the lookup tries
            // "word" first and falls back to "keyword".
            const QString word = r.form.value(QStringLiteral("word"), r.form.value(QStringLiteral("keyword")));
            QJsonArray list;
            // Two results per page, with the same text in ID, id and title: word "港" on page 1
            // gives "港-1-1" and "港-1-2". That lets resultIds read either list.
            for (int n = 1; n <= 2; ++n)
                list.append(QJsonObject{{"ID", QStringLiteral("%1-%2-%3").arg(word).arg(page).arg(n)},
                                        {"id", QStringLiteral("%1-%2-%3").arg(word).arg(page).arg(n)},
                                        {"title", QStringLiteral("%1-%2-%3").arg(word).arg(page).arg(n)},
                                        {"isNews", "1"}, {"IsAtlas", "0"}});
            // A board request carries an "op" field and gets its list directly under "data"; a
            // news request gets the list under "data"."value".
            const bool board = r.form.contains(QStringLiteral("op"));
            return StandInReply::json(QJsonObject{
                {"statecode", 1}, {"data", board ? QJsonValue(list) : QJsonValue(QJsonObject{{"value", list}})}});
        };
        // "search" is a board operation; any other name is served as a news action.
        if (op == u"search")
            server->onBoardOp(op, handler);
        else
            server->onAction(op, handler);
    }
    // comeFrom is set only when given; "tipoff" opens the board search. The drain lets the pushed
    // screen finish its own setup.
    SearchTableViewController *open(const QString &comeFrom = QString())
    {
        launchToMainScreen();
        auto *screen = new SearchTableViewController;
        if (!comeFrom.isEmpty())
            screen->setProperty("comeFrom", comeFrom);
        slider()->navigationController()->pushViewController(screen, false);
        Dispatch::drain();
        return screen;
    }
    void search(SearchTableViewController *screen, const QString &text)
    {
        // The text goes in before the button press, which reads the field; the drain delivers the
        // reply before the test checks results.
        screen->searchBar()->setText(text);
        screen->searchButtonClicked();
        Dispatch::drain();
    }
    // Board results are read by id and news results by title; servePages makes both equal to the
    // "<word>-<page>-<n>" text.
    QStringList resultIds(SearchTableViewController *screen) const
    {
        QStringList out;
        if (screen->boardMode())
            for (const PoliticsItem &i : screen->boardResults())
                out << i.id.value_or(QString());
        else
            for (const IndexNewsItemModel &i : screen->newsResults())
                out << i.title.value_or(QString());
        return out;
    }
    // Pages in the order the server received the requests, a missing page counting as 0.
    QList<int> pagesAsked(const QString &op) const
    {
        QList<int> pages;
        for (const RecordedRequest &r : server->requestsFor(op))
            pages << r.form.value(QStringLiteral("page")).toInt();
        return pages;
    }
    // failing lists the pages refused; gatePage is the one page held at the gate.
    struct State {
        int gatePage = -1;
        QSemaphore gate;
        QList<int> failing;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Seven searches with "二" twice: six distinct words, of which the five newest stay, newest first,
// so "一" drops out. The repeated "二" keeps its first place behind "三" rather than moving to the
// front.
TEST_F(SearchTest, HistoryKeepsFiveNewestFirstAndRepeatsKeepTheirPlace)
{
    servePages();
    SearchTableViewController *screen = open();
    for (const char *word : {"一", "二", "三", "四", "五", "二", "六"})
        search(screen, QString::fromUtf8(word));
    // An empty field brings back the history table in place of the results.
    screen->searchBar()->clear(); // back to the history, read anew
    EXPECT_FALSE(screen->resultsTable()->isVisible());
    EXPECT_TRUE(screen->tableView()->isVisible());
    EXPECT_EQ(keywords(screen->historyRows()), (QStringList{"六", "五", "四", "三", "二"}));
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 5);

    // The board's history is its own.
    EXPECT_TRUE(TipoffSearchDao::getAllKeywordItemFromDB().isEmpty());

    // Clearing empties the shown rows and the news store and hides the clear button; the next
    // search shows it again.
    screen->clearAction();
    EXPECT_TRUE(screen->historyRows().isEmpty());
    EXPECT_TRUE(screen->clearButton()->isHidden());
    EXPECT_TRUE(SearchDao::getAllKeywordItemFromDB().isEmpty());
    search(screen, QStringLiteral("七"));
    EXPECT_FALSE(screen->clearButton()->isHidden());
}

// A long keyword in the history ends in "…"; a tapped history keyword fills the search field,
// whose clear button then shows and empties it again. At the small and the large phone's width.
class SearchFieldTest : public SearchTest, public ::testing::WithParamInterface<QSize>
{
protected:
    // The phone size is set back after the base teardown, so tests after this suite run at the
    // default size.
    void TearDown() override
    {
        SearchTest::TearDown();
        Screen::setSize(Screen::Default);
    }
};

TEST_P(SearchFieldTest, LongKeywordsAreElidedAndAHistoryKeywordCanBeCleared)
{
    const QSize size = GetParam();
    // The size is set before the screen opens, so its layout is made at that width.
    Screen::setSize(size);
    servePages();
    SearchTableViewController *screen = open();
    AppWindow *window = delegate->getWindow();
    window->show();
    const QString longWord = QStringLiteral("汐城新区三条公交线路今日起调整运营时间和站点安排请市民留意");
    search(screen, QStringLiteral("台风"));
    search(screen, longWord);
    screen->searchBar()->clear();
    ASSERT_TRUE(screen->tableView()->isVisible());
    EXPECT_TRUE(screen->clearTextButton()->isHidden()); // nothing to clear

    // Newest first: row 0 is the long keyword, row 1 is "台风".
    TableViewCell *longRow = screen->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(longRow);
    Label *shown = longRow->textLabel();
    EXPECT_EQ(shown->text(), longWord);
    // The label keeps the whole text while its shown text ends in "…" (U+2026) and fits the
    // label's width.
    EXPECT_TRUE(shown->shownText().endsWith(QChar(0x2026))) << shown->shownText().toStdString();
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->shownText()), shown->contentsRect().width());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(testOutputPath(QStringLiteral("search-history-%1.png").arg(size.width()))));

    // The second row, "台风", tapped: the field shows it with its clear button.
    TableViewCell *row = screen->tableView()->cellForRow({0, 1});
    ASSERT_TRUE(row);
    // Tapping a history row fills the field; the drain lets the screen act on the tap.
    Finger(window).tap(row->rect().center(), row);
    Dispatch::drain();
    EXPECT_EQ(screen->searchBar()->text(), QStringLiteral("台风"));
    Button *clear = screen->clearTextButton();
    ASSERT_TRUE(clear->isVisibleTo(window));
    EXPECT_FALSE(clear->currentImage().isNull());
    EXPECT_TRUE(screen->searchBar()->geometry().contains(clear->geometry())); // over the field's end
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(testOutputPath(QStringLiteral("search-history-keyword-%1.png").arg(size.width()))));

    // The clear button empties the field, hides itself and returns to the history table.
    Finger(window).tap(clear->rect().center(), clear);
    EXPECT_TRUE(screen->searchBar()->text().isEmpty());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_TRUE(screen->tableView()->isVisible());
    EXPECT_FALSE(screen->resultsTable()->isVisible());
}

// Each instance is named by its phone width.
INSTANTIATE_TEST_SUITE_P(PhoneWidths, SearchFieldTest, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });

// With the content script failing with status 500, the keyword is still recorded, the results
// table shows empty with the no-result text. An empty keyword then shows a HUD with its own text
// and duration.
TEST_F(SearchTest, OfflineSearchIsRecordedAndEndsWithTheNoResultText)
{
    server->setBehaviour(StandInServer::kContentScript, Behaviour::status500());
    SearchTableViewController *screen = open();
    search(screen, QStringLiteral("台风"));
    EXPECT_EQ(keywords(SearchDao::getAllKeywordItemFromDB()), QStringList{"台风"});
    EXPECT_TRUE(screen->newsResults().isEmpty());
    EXPECT_TRUE(screen->resultsTable()->isVisible());
    EXPECT_EQ(overlayText(screen->view()), SearchTableViewController::NoResultsText);

    search(screen, QString());
    ASSERT_FALSE(HudOverlay::overlaysOn(screen->view()).isEmpty());
    EXPECT_EQ(HudOverlay::overlaysOn(screen->view()).last()->text(), SearchTableViewController::EmptyKeywordText);
    EXPECT_EQ(HudOverlay::overlaysOn(screen->view()).last()->durationMs(), SearchTableViewController::EmptyKeywordMs);
}

// Keywords are stored through SearchManager without a screen. Each must be stored and found
// verbatim, including quotes, percent signs and SQL-like text.
TEST_F(SearchTest, KeywordsWithQuotesAndPercentSignsAreStoredAndFoundExactly)
{
    const QStringList tricky{QStringLiteral("it's"), QStringLiteral("100%"), QStringLiteral("\"引号\""),
                             QStringLiteral("%"), QStringLiteral("a_b'; DROP TABLE search_keyword; --")};
    for (const QString &word : tricky) {
        SearchManager::fetchSearchData(word, 0, 10);
        ASSERT_TRUE(SearchDao::getKeywordItemByObject(word)) << word.toStdString();
        EXPECT_EQ(SearchDao::getKeywordItemByObject(word)->keyword, word);
    }
    // "%" is not a pattern: it finds only itself, not "100%".
    EXPECT_FALSE(SearchDao::getKeywordItemByObject(QStringLiteral("1%")));
    // "1%" and "it_s" would match as LIKE patterns; finding neither shows the lookup compares
    // exactly.
    EXPECT_FALSE(SearchDao::getKeywordItemByObject(QStringLiteral("it_s")));
    EXPECT_EQ(keywords(SearchDao::getAllKeywordItemFromDB()).size(), 5);
    // Searching one again adds nothing.
    SearchManager::fetchSearchData(QStringLiteral("100%"), 0, 10);
    // Newest first, and the repeated "100%" keeps its place as tricky[1] rather than moving to the
    // front.
    EXPECT_EQ(keywords(SearchDao::getAllKeywordItemFromDB()),
              (QStringList{tricky[4], tricky[3], tricky[2], tricky[1], tricky[0]}));
}

TEST_F(SearchTest, PagesPerModeAndFailedLoadMoreDoesNotAdvance)
{
    // News paging starts at page 0, board paging at page 1.
    const struct { const char *comeFrom; const char *op; int first; } modes[] = {
        {"", "get_news_search", 0},
        {"tipoff", "search", 1},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.op);
        const QString op = QString::fromLatin1(m.op);
        servePages(op);
        SearchTableViewController *screen = open(QString::fromLatin1(m.comeFrom));
        search(screen, QStringLiteral("港"));
        EXPECT_EQ(screen->currentPage(), m.first);
        screen->loadMore();
        Dispatch::drain();
        // Traced for news (first 0): the search asked 0 and loadMore 1; page 2 is now refused, so
        // the next loadMore leaves currentPage at 1 and the one after asks 2 again, giving 0, 1,
        // 2, 2 and three pages of two results.
        m_state->failing = {m.first + 2};
        screen->loadMore(); // refused: the page stays
        Dispatch::drain();
        EXPECT_EQ(screen->currentPage(), m.first + 1);
        m_state->failing.clear();
        screen->loadMore();
        Dispatch::drain();
        EXPECT_EQ(pagesAsked(op), (QList<int>{m.first, m.first + 1, m.first + 2, m.first + 2}));
        EXPECT_EQ(resultIds(screen).size(), 6);
        EXPECT_EQ(resultIds(screen).last(), QStringLiteral("港-%1-2").arg(m.first + 2));

        // A history row starts again at the first page.
        screen->searchBar()->clear();
        // Emptied so that only the history row's request is counted.
        server->clearRequests();
        // Row 0 holds "港"; picking it refills the field and replaces the six results with the
        // first page's two.
        screen->didSelectRow(screen->tableView(), {0, 0});
        Dispatch::drain();
        EXPECT_EQ(pagesAsked(op), QList<int>{m.first});
        EXPECT_EQ(screen->searchBar()->text(), QStringLiteral("港"));
        EXPECT_EQ(resultIds(screen), (QStringList{QStringLiteral("港-%1-1").arg(m.first), QStringLiteral("港-%1-2").arg(m.first)}));
        // Teardown and setup between modes renew the server, store and shell; m_state stays the
        // same object, so failing was cleared above.
        TearDown();
        SetUp();
    }
}

// A loadMore held at the server must not add its page to a newer search's results.
TEST_F(SearchTest, LateLoadMoreDoesNotLandInANewSearch)
{
    servePages();
    SearchTableViewController *screen = open();
    search(screen, QStringLiteral("旧"));
    m_state->gatePage = 1;
    screen->loadMore();
    EXPECT_TRUE(screen->isLoading());
    // While the first loadMore is pending this one sends nothing; the single page 1 in the
    // requests shows it.
    screen->loadMore(); // one at a time
    screen->searchBar()->setText(QStringLiteral("新"));
    screen->searchButtonClicked();
    // Releasing lets the old word's page 1 reply arrive after the new search started; only "新"
    // page 0 results remain.
    m_state->gate.release();
    Dispatch::drain();
    EXPECT_EQ(resultIds(screen), (QStringList{"新-0-1", "新-0-2"}));
    EXPECT_EQ(screen->currentPage(), 0);
    EXPECT_FALSE(screen->isLoading());
    QList<int> asked = pagesAsked(QStringLiteral("get_news_search"));
    // Sorted because the held request and the new search may reach the server in either order: two
    // page 0 requests (one per word) and one page 1.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<int>{0, 0, 1}));

    // While the first page of a search is still under way there is nothing to page through.
    server->clearRequests();
    // Now the first page itself is held, so a loadMore during it has no page to follow and sends
    // nothing.
    m_state->gatePage = 0;
    screen->searchBar()->setText(QStringLiteral("再"));
    screen->searchButtonClicked();
    screen->loadMore();
    m_state->gate.release();
    Dispatch::drain();
    EXPECT_EQ(pagesAsked(QStringLiteral("get_news_search")), QList<int>{0});
    EXPECT_EQ(resultIds(screen), (QStringList{"再-0-1", "再-0-2"}));
}

TEST_F(SearchTest, OfflinePullAndLoadMoreKeepResultsAndSayWhy)
{
    servePages();
    SearchTableViewController *screen = open();
    search(screen, QStringLiteral("港"));
    // The probe reports offline, so refresh and loadMore must answer without a request.
    Reachability::setProbe([] { return false; });
    server->clearRequests();
    for (auto action : {&SearchTableViewController::refresh, &SearchTableViewController::loadMore}) {
        // Earlier toasts are removed so overlayText reads the one this action shows.
        qDeleteAll(screen->view()->findChildren<ToastOverlay *>()); // each action says it itself
        (screen->*action)();
        Dispatch::drain();
        EXPECT_EQ(overlayText(screen->view()), SearchTableViewController::OfflineText);
        EXPECT_EQ(resultIds(screen), (QStringList{"港-0-1", "港-0-2"}));
    }
    EXPECT_TRUE(server->requestsFor(QStringLiteral("get_news_search")).empty());
    // Page stays 0 and results stay the first page's two after both actions.
    EXPECT_EQ(screen->currentPage(), 0);
}

// Only the first occurrence is wrapped in a red span ("港港" marks the first "港"); no match or an
// empty mark leaves the title as is; HTML characters are escaped inside and outside the span.
TEST(SearchMark, MarksTheFirstOccurrenceAndEscapesTheRest)
{
    const struct { const char *title, *mark, *html; } cases[] = {
        {"栖屿新港码头", "新港", "栖屿<span style=\"color:#ff0000\">新港</span>码头"},
        {"港港", "港", "<span style=\"color:#ff0000\">港</span>港"},
        {"栖屿新港码头", "机场", "栖屿新港码头"},
        {"栖屿新港码头", "", "栖屿新港码头"},
        {"<b>a&b</b>", "a&b", "&lt;b&gt;<span style=\"color:#ff0000\">a&amp;b</span>&lt;/b&gt;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchTableViewController::markedTitle(QString::fromUtf8(c.title), QString::fromUtf8(c.mark)),
                  QString::fromUtf8(c.html))
            << c.title << " / " << c.mark;
}

TEST_F(SearchTest, ResultsReachTheRouterAsTheirRowKindAndBoardItemsTheirDetail)
{
    // The stand-in server's own sample results, reached from the news list's search button.
    HomeViewController *home = launchedHome();
    ASSERT_TRUE(home);
    NewsVController *list = home->findChild<NewsVController *>();
    if (list)
        list->rightAction();
    else
        slider()->navigationController()->pushViewController(ClassRegistry::create(QStringLiteral("SearchTableViewController")), false);
    // Advancing the clock lets the push transition end so top() is the search screen.
    clock.advance(400);
    auto *screen = qobject_cast<SearchTableViewController *>(top());
    ASSERT_TRUE(screen);
    Dispatch::drain();
    search(screen, QStringLiteral("栖屿"));
    ASSERT_GE(screen->newsResults().size(), 3);
    // The third sample result is an atlas ("IsAtlas" "1"), which the row loop below relies on.
    EXPECT_EQ(screen->newsResults().at(2).IsAtlas.value_or(QString()), QStringLiteral("1"));
    settleWithPictures();
    shoot(QStringLiteral("search-results.png"));

    // Paging through the sample runs out without losing what came.
    screen->loadMore();
    Dispatch::drain();
    // One more page brings the sample to twelve results, the earlier ones kept.
    EXPECT_EQ(screen->newsResults().size(), 12);

    // Row 0, a plain news item, opens the column detail; row 2, the atlas, opens the photo pages;
    // each is popped before the next.
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        screen->didSelectRow(screen->resultsTable(), {0, row});
        clock.advance(400);
        ViewController *opened = top();
        ASSERT_NE(opened, screen);
        EXPECT_STREQ(opened->metaObject()->className(),
                     row == 2 ? "UqPhotoPagesController" : "ColumnNewsDetailsController");
        slider()->navigationController()->popViewControllerAnimated(false);
        clock.advance(400);
    }
}

// Search opened from the news list's button takes the reader's typing at once: its field has
// the focus, and Return searches.
TEST_F(SearchTest, TheFieldHasTheFocusAsSearchOpens)
{
    servePages();
    HomeViewController *home = launchedHome();
    ASSERT_TRUE(home);
    NewsVController *list = home->findChild<NewsVController *>();
    ASSERT_TRUE(list);
    QWidget *window = delegate->getWindow();
    // Only the button is tapped; the typed keys go to the window, so the text reaching the field
    // shows it already had the focus.
    Finger(window).tap(list->searchButton()->rect().center(), list->searchButton());
    clock.advance(400);
    auto *screen = qobject_cast<SearchTableViewController *>(top());
    ASSERT_TRUE(screen);
    for (char c : QByteArrayLiteral("ferry"))
        if (c)
            QTest::keyClick(window->windowHandle(), c);
    EXPECT_EQ(screen->searchBar()->text(), QStringLiteral("ferry"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    Dispatch::drain();
    EXPECT_EQ(resultIds(screen).value(0), QStringLiteral("ferry-0-1"));
}

// A reader's search: each result is read by its title, not by its red marking; once the results
// came the first has the focus (with the ring when the keys started the search), so that the
// reader hears them arrive; with none, the notice says so and the field has the focus again for
// one who types with the keys.
TEST_F(SearchTest, TheFirstResultTakesTheFocusAndIsReadByItsTitle)
{
    servePages();
    SearchTableViewController *screen = open();
    AppWindow *window = delegate->getWindow();
    window->show();
    QApplication::setActiveWindow(window);
    const struct {
        const char *how;
        const char *word;
        bool byKeys;
        bool found;
    } cases[] = {{"by the keys, found", "ferry", true, true},
                 {"by the keys, nothing", "tide", true, false},
                 {"by the mouse, found", "lamp", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Refusing page 0 leaves the search with no results.
        m_state->failing = c.found ? QList<int>{} : QList<int>{0};
        QLineEdit *field = screen->searchBar();
        field->clear();
        // focusByKeyboard gives the field focus as the keys would, which the focus ring check
        // below depends on.
        if (c.byKeys)
            KeyFocus::focusByKeyboard(field);
        else
            Finger(window).tap(field->rect().center(), field);
        QTest::keyClicks(field, QString::fromLatin1(c.word));
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        Dispatch::drain();
        QCoreApplication::processEvents();
        QWidget *focus = window->focusWidget();
        if (c.found) {
            TableViewCell *first = screen->resultsTable()->cellForRow({0, 0});
            ASSERT_TRUE(first);
            EXPECT_EQ(focus, first) << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
            const QString title = QStringLiteral("%1-0-1").arg(QString::fromLatin1(c.word));
            // The accessible name is the plain title, not the marked HTML.
            EXPECT_EQ(Accessible::nameOf(first), title);
            // The ring shows only when the keys started the search.
            EXPECT_EQ(KeyFocus::ring() != nullptr, c.byKeys);
        } else {
            EXPECT_EQ(overlayText(screen->view()), SearchTableViewController::NoResultsText);
            // With nothing found, focus returns to the field for further typing.
            EXPECT_EQ(focus, field);
        }
    }
}

TEST_F(SearchTest, BoardResultOpensItsDetail)
{
    // Board results are served and the screen opens in board mode.
    servePages(QStringLiteral("search"));
    SearchTableViewController *screen = open(QStringLiteral("tipoff"));
    EXPECT_EQ(screen->searchBar()->placeholderText(), QStringLiteral("搜索岑问热门新闻"));
    search(screen, QStringLiteral("路灯"));
    // Row 1 is the second item of board page 1, "路灯-1-2", which the detail must receive with
    // isNews "1".
    screen->didSelectRow(screen->resultsTable(), {0, 1});
    clock.advance(400);
    auto *detail = qobject_cast<ComplainsNewsDetailsController *>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->newsid, QStringLiteral("路灯-1-2"));
    EXPECT_EQ(detail->isNews, std::optional<QString>(QStringLiteral("1")));
    // The keyword goes to the board's history only; the news history stays empty.
    EXPECT_EQ(keywords(TipoffSearchDao::getAllKeywordItemFromDB()), QStringList{"路灯"});
    EXPECT_TRUE(SearchDao::getAllKeywordItemFromDB().isEmpty());
}

}
