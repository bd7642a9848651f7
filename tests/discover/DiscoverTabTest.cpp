// The discover tab against the stand-in server: which card page each load asks for, when the
// table has rows, the banner's strip, which entries open a page, and replies that come too late.
#include "DiscoverTestSupport.h"

#include "discover/BusinessViewController.h"
#include "discover/DiscoverScrollCell.h"
#include "discover/DiscoverViewController.h"
#include "net/SignInState.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ZaravevViewController.h"

#include <QSemaphore>

#include <memory>

namespace {

// Builds one discover entry as the server sends it: title "条目" plus the id, an empty picture, and
// by default an address on the local machine.
QJsonObject entry(const QString &id, const QString &url = QStringLiteral("http://127.0.0.1:9/p"))
{
    return {{"ID", id}, {"Title", "条目" + id}, {"PicUrl", ""}, {"Url", url}};
}

// Numbers entries from 1, so entries("c2-", 2) gives ids "c2-1" and "c2-2"; an n of zero or less
// gives an empty array.
QJsonArray entries(const QString &prefix, int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(entry(prefix + QString::number(i)));
    return out;
}

// The block's type also serves as its ID, and "len" stays "3" whatever the content holds. In these
// tests type "1" is the banner, "2" the icons and "3" the cards.
QJsonObject block(const char *type, const QJsonArray &content)
{
    return {{"ID", type}, {"name", "块"}, {"PicUrl", ""}, {"type", type}, {"len", "3"}, {"content", content}};
}

// An item without an id adds an empty string, so the list stays as long as the items and a missing
// id still shows in a comparison.
QStringList ids(const QList<DiscoverItem> &items)
{
    QStringList out;
    for (const DiscoverItem &i : items)
        out << i.itemId.value_or(QString());
    return out;
}

class DiscoverTabTest : public DiscoverAreaTest
{
protected:
    // The discover page with the given blocks; card pages "c<page>-1" .. of `perPage` entries
    // until page `lastPage`, empty after it.
    void serve(const QJsonArray &blocks, int perPage = 3, int lastPage = 5)
    {
        server->onAction(QStringLiteral("get_faxian_list"), [blocks](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", blocks}});
        });
        // The handler keeps its own reference to the gate through the shared pointer, so it does
        // not depend on the fixture object.
        auto gate = m_gate;
        server->onAction(QStringLiteral("get_faxian_more"), [perPage, lastPage, gate](const RecordedRequest &r) {
            const int page = r.form.value(QStringLiteral("page")).toInt();
            // A request for the gated page waits on the semaphore until the test releases it. With
            // page at -1 no request matches, so none is held.
            if (gate->page == page)
                gate->open.acquire();
            // Pages past lastPage come back empty. For example, with lastPage 1 a request for page
            // 2 gets no entries, which is how the screen learns the cards have run out.
            const QJsonArray list = page <= lastPage ? entries(QStringLiteral("c%1-").arg(page), perPage) : QJsonArray();
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", list}});
        });
    }
    DiscoverViewController *open()
    {
        // Tab 3 is the discover tab. Draining lets its first load, the discover list and card page
        // 0, finish before the test looks at it.
        launchToMainScreen();
        DiscoverViewController *screen = tab<DiscoverViewController>(3);
        Dispatch::drain();
        return screen;
    }
    QList<int> pagesAsked() const
    {
        QList<int> pages;
        // Pages are listed in the order the server recorded them, and repeats are kept.
        for (const RecordedRequest &r : server->requestsFor(QStringLiteral("get_faxian_more")))
            pages << r.form.value(QStringLiteral("page")).toInt();
        return pages;
    }
    struct Gate {
        int page = -1;
        QSemaphore open;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();

    // The full layout: a banner of three, four icons and a block of two cards.
    const QJsonArray kAllBlocks{block("1", entries("b", 3)), block("2", entries("i", 4)), block("3", entries("k", 2))};
};

TEST_F(DiscoverTabTest, PagingFollowsWhatTheFirstPageBrought)
{
    const struct {
        const char *name;
        QJsonArray blocks;
        int lastPage;
        QList<int> asked;      // pages asked after one refresh and two load-mores
        QStringList shown;     // card ids at the end
        bool noMoreOverlay;
    } cases[] = {
        {"banner and cards", kAllBlocks, 5, {0, 1, 2}, {"c0-1", "c0-2", "c1-1", "c1-2", "c2-1", "c2-2"}, false},
        // Without a banner the first page still counts: the next one is page 1, not page 0 again.
        {"no banner", QJsonArray{block("2", entries("i", 2)), block("3", entries("k", 1))}, 5, {0, 1, 2},
         {"c0-1", "c0-2", "c1-1", "c1-2", "c2-1", "c2-2"}, false},
        // No card block: the first page shows, later pages are not added.
        {"no card block", QJsonArray{block("1", entries("b", 1))}, 5, {0, 1, 1}, {"c0-1", "c0-2"}, true},
        {"pages run out", kAllBlocks, 1, {0, 1, 2, 2}, {"c0-1", "c0-2", "c1-1", "c1-2"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.blocks, 2, c.lastPage);
        DiscoverViewController *screen = open();
        ASSERT_TRUE(screen);
        // The refresh on opening asks for the first page, so one fewer load-more is needed than
        // there are pages in `asked`. "no card block" expects {0, 1, 1}: page 1 is asked twice
        // because it is never added, and "pages run out" asks for the empty page 2 twice.
        for (int i = 0; i < c.asked.size() - 1; ++i) {
            screen->loadMore();
            Dispatch::drain();
        }
        EXPECT_EQ(pagesAsked(), c.asked);
        EXPECT_EQ(ids(screen->cardArray()), c.shown);
        // The extra row is row 0, which holds the icon strip. Cards start at row 1.
        EXPECT_EQ(screen->table()->numberOfRows(0), c.shown.size() + 1);
        EXPECT_EQ(overlayText(screen->view()) == DiscoverViewController::NoMoreText, c.noMoreOverlay);
        if (c.noMoreOverlay) {
            HudOverlay *shown = HudOverlay::overlaysOn(screen->view()).last();
            EXPECT_EQ(shown->durationMs(), DiscoverViewController::NoMoreMs);
            EXPECT_EQ(shown->margin(), 10);
            EXPECT_EQ(shown->yOffset(), 150);
        }
        // Each case needs a fresh server and screen, so the fixture is torn down and set up again
        // inside the loop.
        TearDown();
        SetUp();
    }
}

TEST_F(DiscoverTabTest, NoRowsWithoutCardsEvenWithIcons)
{
    // With lastPage -1 every card page is empty. The icons block is present, yet the table shows
    // no rows and the page does not advance from 0.
    serve(kAllBlocks, 2, -1);
    DiscoverViewController *screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->discoverData() && screen->discoverData()->scrollsModel);
    EXPECT_EQ(screen->table()->numberOfRows(0), 0);
    EXPECT_EQ(screen->currentPage(), 0);
}

TEST_F(DiscoverTabTest, BannerStripCutsLongTitlesAndWrapsOnlyWithSeveralEntries)
{
    const struct { const char *title; const char *shown; } titles[] = {
        {"短标题", "  短标题"},
        {"一二三四五六七八九十一二三四五六七八", "  一二三四五六七八九十一二三四五六七八"},
        {"一二三四五六七八九十一二三四五六七八九", "  一二三四五六七八九十一二三四五六七八..."},
        {"", "  "},
    };
    for (const auto &t : titles)
        EXPECT_EQ(DiscoverViewController::bannerTitle(QString::fromUtf8(t.title)), QString::fromUtf8(t.shown));
    // Only a strip of two or more entries wraps and scrolls.
    EXPECT_FALSE(DiscoverViewController::bannerWraps(1));
    EXPECT_TRUE(DiscoverViewController::bannerWraps(2));

    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        QJsonArray banner = entries("b", count);
        QJsonObject first = banner.at(0).toObject();
        first.insert("Title", "汐城湾畔骑行道全线贯通，周末约上家人去兜风");
        banner.replace(0, first);
        serve(QJsonArray{block("1", banner), block("3", entries("k", 1))});
        DiscoverViewController *screen = open();
        ASSERT_TRUE(screen && screen->focusView());
        EXPECT_EQ(screen->focusView()->totalPageCount(), count);
        EXPECT_EQ(screen->focusView()->scrollView()->isScrollEnabled(), count > 1);
        // The 21-character title is cut after its 18th character, "人", whatever the entry count.
        EXPECT_EQ(screen->bannerTitleLabel()->text(), QStringLiteral("  汐城湾畔骑行道全线贯通，周末约上家人..."));
        EXPECT_EQ(screen->bannerPositionLabel()->text(), QStringLiteral("1"));
        EXPECT_EQ(screen->bannerCountLabel()->text(), QStringLiteral("/ %1").arg(count));
        TearDown();
        SetUp();
    }
}

TEST_F(DiscoverTabTest, WhichEntriesOpenAPage)
{
    const struct { const char *where; const char *url; bool opens; } cases[] = {
        {"banner", "http://127.0.0.1:9/b", true},
        {"banner", "", true}, // the banner opens even an entry without an address
        {"icon", "http://127.0.0.1:9/i", true},
        {"icon", "", false},
        {"card", "http://127.0.0.1:9/k", true},
        {"card", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.url);
        const QString url = QString::fromUtf8(c.url);
        const QJsonArray one{entry(QStringLiteral("x"), url)};
        serve(QJsonArray{block("1", one), block("2", one), block("3", one)});
        // Replaces the card-page handler so every page returns the same single entry, which makes
        // a card row at {0, 1}.
        server->onAction(QStringLiteral("get_faxian_more"), [one](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"data", one}});
        });
        DiscoverViewController *screen = open();
        ASSERT_TRUE(screen);
        ViewController *before = top();
        if (QLatin1String(c.where) == "banner") {
            screen->tapBanner(0);
        } else if (QLatin1String(c.where) == "icon") {
            auto *row = qobject_cast<DiscoverScrollCell *>(screen->table()->cellForRow({0, 0}));
            ASSERT_TRUE(row);
            ASSERT_EQ(row->icons().size(), 1);
            emit row->icons().at(0)->tapped();
        } else {
            screen->didSelectRow(screen->table(), {0, 1});
        }
        // Advancing the clock 400 ms lets any push finish before the top screen is checked.
        clock.advance(400);
        auto *page = qobject_cast<ZaravevViewController *>(top());
        // A banner entry with no address still opens a page. Icons and cards with an empty address
        // open nothing.
        EXPECT_EQ(page != nullptr && top() != before, c.opens);
        if (page)
            EXPECT_EQ(page->urllink, url);
        TearDown();
        SetUp();
    }
}

TEST_F(DiscoverTabTest, LateLoadMoreIsDroppedAndTwoAtOnceAskOnce)
{
    serve(kAllBlocks, 2);
    DiscoverViewController *screen = open();
    ASSERT_TRUE(screen);
    // Opening already loaded card page 0, so the next load-more asks for page 1.
    ASSERT_EQ(screen->currentPage(), 1);

    // Page 1 hangs at the server while the reader pulls the list down again.
    m_gate->page = 1;
    screen->loadMore();
    // The second load-more comes while the first is in flight and asks nothing, so page 1 appears
    // once in the requests.
    screen->loadMore();
    EXPECT_TRUE(screen->isLoading());
    // The refresh starts while page 1 is still held at the server. Its reply then comes after the
    // refresh and is dropped: the cards stay at page 0 and currentPage at 1.
    screen->refresh();
    m_gate->open.release();
    Dispatch::drain();

    QList<int> asked = pagesAsked(); // the held page may be logged after the refresh's
    // The refresh's page 0 and the held page 1 may be recorded in either order, so the list is
    // sorted before comparing.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<int>{0, 0, 1}));
    EXPECT_EQ(ids(screen->cardArray()), (QStringList{"c0-1", "c0-2"}));
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_FALSE(screen->isLoading());
    m_gate->page = -1;
    // With nothing gated, a load-more adds page 1 after the kept page 0.
    screen->loadMore();
    Dispatch::drain();
    EXPECT_EQ(ids(screen->cardArray()), (QStringList{"c0-1", "c0-2", "c1-1", "c1-2"}));

    // A load-more while a refresh is under way waits for it: it would ask for a page of the old list.
    server->clearRequests();
    screen->refresh();
    // This load-more comes during the refresh and asks nothing, so only page 0 is requested and
    // the list holds just that page.
    screen->loadMore();
    Dispatch::drain();
    EXPECT_EQ(pagesAsked(), QList<int>{0});
    EXPECT_EQ(ids(screen->cardArray()), (QStringList{"c0-1", "c0-2"}));
}

TEST_F(DiscoverTabTest, AvatarFollowsSignInAndBusinessPageOpens)
{
    DiscoverViewController *screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->avatarButton()->showsAvatar());
    ASSERT_TRUE(SignInState::write({QStringLiteral("10001"), QStringLiteral("13812345678"), QStringLiteral("dG9r"),
                                    server->baseUrl() + QStringLiteral("/demo/pictures/discover/icon1.png"),
                                    QStringLiteral("13812345678"), QStringLiteral("ua")}));
    // Selecting another tab and coming back makes the discover screen read the sign-in state
    // again. Without the switch the avatar would not change.
    tabs()->selectedIndex(0);
    tabs()->selectedIndex(3);
    EXPECT_TRUE(screen->avatarButton()->showsAvatar());
    EXPECT_TRUE(screen->avatarButton()->avatarUrl().endsWith(QStringLiteral("icon1.png")));
    SignInState::clear();
    tabs()->selectedIndex(0);
    tabs()->selectedIndex(3);
    EXPECT_FALSE(screen->avatarButton()->showsAvatar());

    // The right button presents the business page inside a navigation controller. The test waits
    // PresentMs for it to arrive.
    screen->rightBtn()->click();
    clock.advance(ViewController::PresentMs);
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(nav);
    auto *business = qobject_cast<BusinessViewController *>(nav->topViewController());
    ASSERT_TRUE(business);
    auto *web = qobject_cast<FakeWebView *>(business->web());
    ASSERT_TRUE(web && !web->loadedUrls().isEmpty());
    EXPECT_EQ(web->loadedUrls().last().path(), QStringLiteral("/zorv/open.html"));
    // Opening the business page counts one ClickDisBusiness event.
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickDisBusiness")), 1);
    // Going back dismisses the presented controller, so after PresentMs nothing stays presented.
    business->back();
    clock.advance(ViewController::PresentMs);
    EXPECT_FALSE(topPresented());
}

TEST_F(DiscoverTabTest, SampleContentOnScreen)
{
    DiscoverViewController *screen = open(); // the stand-in server's own discover page
    ASSERT_TRUE(screen);
    settleWithPictures();
    // The sample page brings cards, so the table has rows beyond the icon strip.
    EXPECT_GT(screen->table()->numberOfRows(0), 1);
    // The sample banner title is longer than 18 characters and shows cut, with "...".
    EXPECT_EQ(screen->bannerTitleLabel()->text(), QStringLiteral("  鹭洲晨刊读者开放日：走进印刷车间看一..."));
    const QImage shot = shoot(QStringLiteral("discover.png"));
    EXPECT_FALSE(shot.isNull());
}

}
