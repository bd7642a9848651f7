// The news list page against the stand-in server: cache first, refresh, paging, caches, the
// banner caption and the location button, taps, and the reappear and city reloads.
#include "DBHelper/FocusNewsListDao.h"
#include "DBHelper/IndexNewsListDao.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/NewsVController.h"
#include "HomeTestSupport.h"
#include "net/HttpTransport.h"
#include "PaintedText.h"
#include "platform/core/Analytics.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ViewTag.h"
#include "ui/CycleScrollView.h"
#include "ui/QelTitleButton.h"

#include <QElapsedTimer>
#include <QLabel>

#include <memory>

namespace {

// Builds a row for column 2361 in the plain layout; extra fields overwrite the defaults key by
// key, which is how cases choose big-picture, atlas or other kinds.
QJsonObject item(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"ID", id}, {"ClassID", "2361"}, {"title", "缓存稿件" + id}, {"IsAtlas", "0"}, {"IsBigPic", 0},
                  {"pic", ""}, {"show", "12"}, {"PublishTime", "1700000000"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The id of the item a row shows.
QString rowItemId(const std::shared_ptr<BaseNewsItemFrame> &frame)
{
    // A frame of another layout, or a model with no ID, gives an empty id.
    if (auto f = std::dynamic_pointer_cast<IndexNewsItemFrame>(frame))
        return f->newsItemModel()->ID.value_or(QString());
    if (auto f = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frame))
        return f->newsItemModel()->ID.value_or(QString());
    if (auto f = std::dynamic_pointer_cast<AtlasNewsItemFrame>(frame))
        return f->newsItemModel()->ID.value_or(QString());
    return {};
}

// Whether a cell shows `text` in one of its labels.
bool shows(const TableViewCell *cell, const QString &text)
{
    if (!cell)
        return false;
    // Only labels visible within the cell count, and a substring match is enough, so a title cut
    // short in the cell still matches its start.
    for (const QLabel *label : cell->findChildren<QLabel *>())
        if (label->isVisibleTo(cell) && label->text().contains(text))
            return true;
    return false;
}

class NewsVControllerTest : public HomeServerTest
{
public: // the cases' steps use the helpers
    using HomeServerTest::server;
    void TearDown() override
    {
        // The page is released before the base teardown destroys the window and unsets the clock.
        page.reset();
        HomeServerTest::TearDown();
        Screen::setSize(Screen::Default); // also after a case that stopped short
    }
    NewsVController *open(const QString &classid, const QString &lunboid = QString())
    {
        // Replacing the pointer disposes of any previous page.
        page.reset(new NewsVController);
        page->classid = classid;
        page->cloumnName = QStringLiteral("栏目");
        page->lunboid = lunboid;
        // Builds the page's view; the first case shows cached rows already on it after this call,
        // before any reply.
        page->view();
        return page.get();
    }
    // The 要闻 page with its banner from the cache, in a window of `size`: its caption band.
    QWidget *bannerCaptionAt(QSize size)
    {
        // The size is set before the page is built, so its layout uses it.
        Screen::setSize(size);
        open(QStringLiteral("2361"), QStringLiteral("2691"));
        Dispatch::drain();
        return page->captionBand();
    }
    ScreenPtr<NewsVController> page;
};

TEST_F(NewsVControllerTest, CachedRowsShowBeforeTheReplyThenPageZeroReplacesThemAndTheCache)
{
    // Three cached rows: c1 big-picture, c2 atlas and c3 plain, so that each is checked for its
    // own layout.
    IndexNewsListDao::saveNewsList({item("c1", {{"IsBigPic", 1}, {"IsAtlas", "1"}}), item("c2", {{"IsAtlas", "1"}}),
                                    item("c3")},
                                   QStringLiteral("2361"));
    // The delay holds the replies back, so the cached state can be checked first.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(300));
    open(QStringLiteral("2361"), QStringLiteral("2691"));

    // Shown at once, each row in the layout of its kind.
    ASSERT_EQ(page->newsItemFrames().size(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<BigPictureNewsItemFrame>(page->newsItemFrames()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<AtlasNewsItemFrame>(page->newsItemFrames()[1]));
    EXPECT_EQ(page->table_view()->numberOfRows(0), 3);
    EXPECT_TRUE(page->refreshHeader()->isRefreshing());
    EXPECT_TRUE(UserMgrInfo::instance()->advSend);

    // Draining delivers the replies: page zero gives ten rows, the banner five items, and the page
    // moves to 1 of 3.
    Dispatch::drain();
    EXPECT_EQ(page->newsItemFrames().size(), 10);
    EXPECT_EQ(page->foucusData().size(), 5);
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(page->totalpages(), 3);
    EXPECT_FALSE(page->rtime().isEmpty());
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    // Not the first column: both caches are replaced at once.
    EXPECT_EQ(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361")).size(), 10);
    // Five banner items are shown, but four are cached under lunboid 2691.
    EXPECT_EQ(FocusNewsListDao::getFocusNewsListByLunboid(QStringLiteral("2691")).size(), 4);

    const auto pages = pageRequests();
    ASSERT_EQ(pages.size(), 1u);
    // The first page request sends an empty rtime, udid and token.
    const QMap<QString, QString> expected{{"action", "get_news_list"}, {"classid", "2361"}, {"page", "0"},
                                          {"limit", "10"}, {"rtime", ""}, {"version", "3.9"},
                                          {"udid", ""}, {"mt", "1"}, {"oauth_token", ""}};
    EXPECT_EQ(pages[0].form, expected);
    // Two list requests in all: one page and one banner, told apart by the page field.
    EXPECT_EQ(newsListRequests().size(), 2u);
    const auto banners = bannerRequests();
    ASSERT_EQ(banners.size(), 1u);
    const QMap<QString, QString> banner{{"action", "get_news_list"}, {"classid", "2691"}, {"version", "3.9"},
                                        {"udid", ""}, {"mt", "1"}};
    EXPECT_EQ(banners[0].form, banner);
}

// A banner that never answers holds back neither the rows' request nor their rows: both are
// asked for at once and each is shown as it comes.
TEST_F(NewsVControllerTest, AStalledBannerDelaysNeitherTheRowsRequestNorTheirRows)
{
    const struct {
        const char *name;
        const char *column;     // the column whose rows come
        const char *banner;     // its banner, which stalls
        // Opens or reloads the page under test once the stall is in place.
        std::function<void(NewsVControllerTest &)> start;
    } cases[] = {
        // First: its page's own first load is waited for, which a stalled banner would hold up.
        {"a city reload", "2391", "2721",
         [](NewsVControllerTest &t) {
             t.open("2388", "2718");
             Dispatch::drain();
             t.server().clearRequests();
             t.page->reloadTableData(CzCity::initWithName("梧陂", "2391", "2721"));
         }},
        {"the first refresh", "2361", "2691", [](NewsVControllerTest &t) { t.open("2361", "2691"); }},
    };
    IndexNewsListDao::saveNewsList({item("c1"), item("c2")}, QStringLiteral("2361"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        const QString banner = QString::fromLatin1(c.banner);
        // Only requests whose classid is the banner id stall; the rows request is answered.
        server().setBehaviourWhere(StandInServer::kContentScript, "classid", banner, Behaviour::stall());
        // Cleared after the stall is set, so the counts below cover this case only.
        server().clearRequests();
        c.start(*this);

        // The expected first id comes from the server's own content file for the column, so the
        // check follows whatever that file holds.
        const QString firstId = server().content().file(QStringLiteral("news/%1.json").arg(column)).toObject()
                                    ["items"].toArray().first()["ID"].toString();
        // The banner has been asked for and the rows of the reply are in.
        const auto rowsShown = [&] {
            const auto &rows = page->newsItemFrames();
            return !bannerRequests().empty() && !rows.isEmpty() && rowItemId(rows.first()) == firstId;
        };
        // Replies are delivered as they come; the stalled one is never waited for: the rows
        // show before its idle limit could have ended it.
        QElapsedTimer waited;
        waited.start();
        // Events are pumped in 20 ms slices up to the transport's idle limit. If the rows waited
        // on the banner, the loop would run out that limit and the assert below would fail.
        while (!rowsShown() && waited.elapsed() < HttpTransport::defaultIdleTimeoutMs())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(rowsShown());
        EXPECT_EQ(page->table_view()->numberOfRows(0), page->newsItemFrames().size());
        const QString firstTitle = server().content().file(QStringLiteral("news/%1.json").arg(column)).toObject()
                                       ["items"].toArray().first()["title"].toString();
        // Only the first ten characters are matched, since the cell may cut a long title.
        EXPECT_TRUE(shows(page->table_view()->cellForRow({0, 0}), firstTitle.left(10)));
        EXPECT_FALSE(page->refreshHeader()->isRefreshing());

        const auto banners = bannerRequests();
        const auto rows = pageRequests();
        ASSERT_EQ(banners.size(), 1u);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(banners[0].form.value("classid"), banner);
        EXPECT_EQ(rows[0].form.value("classid"), column);
    }
    server().stop(); // the stalled banners end
    Dispatch::drain();
}

// The banner travels on its own, and one that a newer load overtook is dropped when it comes.
TEST_F(NewsVControllerTest, ABannerOfAnOlderLoadIsDropped)
{
    open(QStringLiteral("2388"), QStringLiteral("2718"));
    Dispatch::drain();
    // Only the city's banner 2721 is slowed, so it arrives after the refresh's own banner.
    server().setBehaviourWhere(StandInServer::kContentScript, "classid", "2721", Behaviour::delay(600));
    page->reloadTableData(CzCity::initWithName("梧陂", "2391", "2721"));
    page->refresh(); // the page's own ids again, while the city's banner is still on its way
    Dispatch::drain();
    // Three banners: the first load's, the city's and the refresh's.
    ASSERT_EQ(bannerRequests().size(), 3u);
    EXPECT_EQ(page->foucusData().size(), 5); // the capital's, not the city's two
    // The rows, too, are the page's own column's and not the city's.
    EXPECT_EQ(rowItemId(page->newsItemFrames().first()),
              server().content().file(QStringLiteral("news/2388.json")).toObject()["items"].toArray().first()["ID"].toString());
}

TEST_F(NewsVControllerTest, FirstShownColumnWritesItsCachesLater)
{
    // Naming 2361 as the first column makes its cache writes wait instead of happening at once.
    setPref("firstclassId", QStringLiteral("2361"));
    setPref("firstfoucusId", QStringLiteral("2691"));
    IndexNewsListDao::saveNewsList({item("old")}, QStringLiteral("2361"));
    open(QStringLiteral("2361"), QStringLiteral("2691"));
    Dispatch::drain();
    ASSERT_EQ(page->newsItemFrames().size(), 10);

    // Right after the reply, the old row is still the only cached one and the banner cache is
    // empty.
    EXPECT_EQ(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361")).size(), 1);
    EXPECT_TRUE(FocusNewsListDao::getFocusNewsListByLunboid(QStringLiteral("2691")).isEmpty());
    // At FirstBannerCacheDelayMs only the banner cache is written. The rows wait for
    // FirstRowsCacheDelayMs, counted from the same start, which is why only the difference is
    // advanced next.
    clock.advance(NewsVController::FirstBannerCacheDelayMs);
    Dispatch::drain(); // the writes go off the main thread
    EXPECT_EQ(FocusNewsListDao::getFocusNewsListByLunboid(QStringLiteral("2691")).size(), 4);
    EXPECT_EQ(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361")).size(), 1);
    clock.advance(NewsVController::FirstRowsCacheDelayMs - NewsVController::FirstBannerCacheDelayMs);
    Dispatch::drain();
    EXPECT_EQ(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361")).size(), 10);
}

TEST_F(NewsVControllerTest, PagingAdvancesWhileBelowTheLastPageWithOneRequestAtATime)
{
    open(QStringLiteral("2361"));
    Dispatch::drain();
    server().clearRequests();

    page->loadMore();
    page->loadMore(); // a second trigger while the first runs
    Dispatch::drain();
    ASSERT_EQ(pageRequests().size(), 1u);
    // The first load-more asks for page 1 with the rtime from page zero's reply; each page adds
    // ten rows.
    EXPECT_EQ(pageRequests()[0].form.value("page"), "1");
    EXPECT_EQ(pageRequests()[0].form.value("rtime"), page->rtime());
    EXPECT_EQ(page->newsItemFrames().size(), 20);
    EXPECT_EQ(page->currentPage(), 2);
    EXPECT_FALSE(page->loadMoreFooter()->isRefreshing());

    // This third page brings currentPage to totalpages, 3.
    page->loadMore();
    Dispatch::drain();
    EXPECT_EQ(page->newsItemFrames().size(), 30);
    EXPECT_EQ(page->currentPage(), 3);

    // The last page was read: no request, only the toast.
    page->loadMore();
    Dispatch::drain();
    EXPECT_EQ(pageRequests().size(), 2u);
    EXPECT_TRUE(toasts(page->view()).contains(NewsVController::NoMoreText));
    EXPECT_EQ(page->newsItemFrames().size(), 30);
}

TEST_F(NewsVControllerTest, FailedOrEmptyRepliesKeepRowsCachesAndPage)
{
    // Each reply fails its own way: a refusal, a non-JSON error status, an empty body, and a valid
    // reply with no items.
    const struct {
        const char *name;
        StandInReply reply;
    } cases[] = {
        {"refused", StandInReply::refused(QStringLiteral("稍后再试"))},
        {"status 500 not JSON", StandInReply::raw("<html>oops</html>", "text/html", 500)},
        {"empty body", StandInReply::raw("", "application/json")},
        {"no items", StandInReply::json(QJsonObject{{"statecode", "1"},
                                                    {"data", QJsonObject{{"value", QJsonArray{}}, {"totalpages", 3}}}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Behaviours are cleared so the page opens on good replies before the failing one is set.
        server().clearBehaviours();
        open(QStringLiteral("2361"), QStringLiteral("2691"));
        Dispatch::drain();
        ASSERT_EQ(page->newsItemFrames().size(), 10);
        const auto firstRows = page->newsItemFrames();

        server().setBehaviour(StandInServer::kContentScript, Behaviour::fixed(c.reply));
        page->refresh();
        Dispatch::drain();
        // The list holds the very same frame pointers as before, so the old rows stay in place.
        EXPECT_EQ(page->newsItemFrames(), firstRows);
        EXPECT_EQ(page->foucusData().size(), 5);
        EXPECT_EQ(page->currentPage(), 0); // the refresh started over and nothing moved it on
        EXPECT_EQ(IndexNewsListDao::getNewsListByClassid(QStringLiteral("2361")).size(), 10);
        EXPECT_EQ(FocusNewsListDao::getFocusNewsListByLunboid(QStringLiteral("2691")).size(), 4);

        // A load-more after the failure leaves the rows unchanged too.
        page->loadMore();
        Dispatch::drain();
        EXPECT_EQ(page->newsItemFrames(), firstRows);
    }
}

TEST_F(NewsVControllerTest, OfflineAndEmptyColumnToasts)
{
    // Online, a column with no rows says it is being built; its footer asks for nothing more
    // and says nothing over that.
    open(QStringLiteral("2999"));
    Dispatch::drain();
    EXPECT_EQ(toasts(page->view()), QStringList{NewsVController::EmptyColumnText});
    // An empty column reports zero pages, so load-more has nothing to ask for.
    EXPECT_EQ(page->totalpages(), 0);
    server().clearRequests();
    page->loadMore();
    Dispatch::drain();
    // The toasts are unchanged after load-more: no second empty-column toast and no no-more toast.
    EXPECT_EQ(toasts(page->view()), QStringList{NewsVController::EmptyColumnText});
    EXPECT_TRUE(pageRequests().empty());
    EXPECT_FALSE(page->loadMoreFooter()->isRefreshing());

    // Offline, refresh and load-more say so, ask nothing and keep the cached rows.
    IndexNewsListDao::saveNewsList({item("c1"), item("c2")}, QStringLiteral("2361"));
    goOffline();
    server().clearRequests();
    open(QStringLiteral("2361"));
    Dispatch::drain();
    EXPECT_EQ(toasts(page->view()), QStringList{NewsVController::OfflineText});
    page->loadMore();
    Dispatch::drain();
    // Each offline action adds its own toast.
    EXPECT_EQ(toasts(page->view()), (QStringList{NewsVController::OfflineText, NewsVController::OfflineText}));
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(page->newsItemFrames().size(), 2);
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    EXPECT_FALSE(page->loadMoreFooter()->isRefreshing());
    Reachability::setProbe({}); // online again

    // With rows, the last page read says there is no more.
    open(QStringLiteral("2390")); // one page
    Dispatch::drain();
    ASSERT_FALSE(page->newsItemFrames().isEmpty());
    // The first load already reads the last page, so load-more can only toast.
    ASSERT_EQ(page->currentPage(), page->totalpages());
    page->loadMore();
    Dispatch::drain();
    EXPECT_EQ(toasts(page->view()), QStringList{NewsVController::NoMoreText});
}

TEST_F(NewsVControllerTest, RowLayoutsByKindAndPage)
{
    const struct {
        const char *classid;
        QJsonObject extra;
        const char *layout;
        int kind;
    } cases[] = {
        {"2361", {{"IsBigPic", 1}, {"IsAtlas", "1"}}, "big", 0},
        {"2361", {{"IsBigPic", 1}, {"IsAtlas", "7"}}, "big", 0},
        {"2361", {{"IsAtlas", "7"}}, "advert", -1},
        {"2361", {{"flag", 3}}, "standard", 5},
        {"2373", {{"flag", 3}}, "standard", 4},
        {"2373", {{"flag", 3}, {"IsBigPic", 1}}, "big", 4},
    };
    for (const auto &c : cases) {
        // The page's classid alone steers the mapping from items to frames; the page is never
        // shown.
        NewsVController list;
        list.classid = QString::fromLatin1(c.classid);
        const auto items = ModelMapper::listFromJson<IndexNewsItemModel>(QJsonArray{item("x", c.extra)});
        // value(0) gives a null pointer when no frame comes back, which ends as layout "other" and
        // kind -1.
        const auto frame = list.newsItemFramesWithNewsItems(items).value(0);
        const QString layout = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frame) ? "big"
                             : std::dynamic_pointer_cast<AdvertNewsItemFrame>(frame) ? "advert"
                             : std::dynamic_pointer_cast<IndexNewsItemFrame>(frame)  ? "standard"
                                                                                      : "other";
        EXPECT_EQ(layout, QString::fromLatin1(c.layout)) << c.classid;
        int kind = -1;
        if (auto big = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frame))
            kind = big->newsItemType();
        if (auto standard = std::dynamic_pointer_cast<IndexNewsItemFrame>(frame))
            kind = standard->newsItemType();
        EXPECT_EQ(kind, c.kind) << c.classid;
    }
    // Banner items are standard layouts of kind 2; the partner channel's are marked as its own.
    NewsVController partner;
    partner.classid = QStringLiteral("2847");
    const auto banners = partner.foucusItemFramesWithFoucusItems(
        ModelMapper::listFromJson<IndexNewsItemModel>(QJsonArray{item("b", {{"IsBigPic", 1}})}));
    ASSERT_EQ(banners.size(), 1);
    EXPECT_EQ(banners[0]->newsItemType(), 2);
    EXPECT_EQ(banners[0]->newsItemModel()->ParentID, QStringLiteral("2847"));
}

TEST_F(NewsVControllerTest, BannerCaptionByKind)
{
    // Titles of up to 18 characters are kept; at 19 the title becomes its first 18 plus an
    // ellipsis.
    EXPECT_EQ(NewsVController::bannerCaptionTitle(QString(18, u'鹭')), QString(18, u'鹭'));
    EXPECT_EQ(NewsVController::bannerCaptionTitle(QString(19, u'鹭')), QString(18, u'鹭') + "...");

    // Four banner items: direct, atlas 1, atlas 2 and atlas 9. Offline, the page shows them from
    // the cache.
    FocusNewsListDao::saveFocusNewsList({item("d", {{"IsDirect", "1"}, {"IsAtlas", "0"}}), item("p", {{"IsAtlas", "1"}}),
                                         item("t", {{"IsAtlas", "2"}}), item("v", {{"IsAtlas", "9"}})},
                                        QStringLiteral("2691"), QStringLiteral("2361"));
    goOffline();
    open(QStringLiteral("2361"), QStringLiteral("2691"));
    Dispatch::drain();
    ASSERT_TRUE(page->mbanner());
    QWidget *band = page->captionBand();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->geometry(), QRect(0, 125, Screen::width(), 25));
    auto *kind = qobject_cast<QLabel *>(ViewTag::find(band, NewsVController::KindTag));
    auto *title = qobject_cast<QLabel *>(ViewTag::find(band, NewsVController::TitleTag));
    QWidget *tuji = ViewTag::find(band, NewsVController::TujiTag);
    const auto text = [&](int tag) { return qobject_cast<QLabel *>(ViewTag::find(band, tag))->text(); };

    const struct {
        int index;
        bool kindShown;
        const char *kindText;
        bool tujiShown;
        int titleX;
        // With a kind badge the title starts at x 25; atlas 1 hides the badge, shows the picture
        // mark and starts at x 10. Only the live item's title is as wide as width - 30; the rest
        // get width - 55.
        int titleWidth;
    } cases[] = {
        {0, true, "直播", false, 25, Screen::width() - 30}, // live goes before the item kind
        {1, false, "", true, 10, Screen::width() - 55},
        {2, true, "专题", false, 25, Screen::width() - 55},
        {3, true, "互动", false, 25, Screen::width() - 55},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        page->showCaption(c.index);
        EXPECT_EQ(kind->isVisibleTo(band), c.kindShown);
        if (c.kindShown)
            EXPECT_EQ(kind->text(), QString::fromUtf8(c.kindText));
        EXPECT_EQ(tuji->isVisibleTo(band), c.tujiShown);
        EXPECT_EQ(title->geometry(), QRect(c.titleX, 0, c.titleWidth, 25));
        // The position is one-based, and the count reads "/ 4" for four items.
        EXPECT_EQ(text(NewsVController::PositionTag), QString::number(c.index + 1));
        EXPECT_EQ(text(NewsVController::CountTag), "/ 4");
    }
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // The title is plain text, with two leading spaces before the cached title.
    EXPECT_TRUE(title->text().startsWith("  缓存稿件"));
}

// The caption's title, cut to the Part's length, shows whole between the item's mark and the page
// number, in the narrow and in the wide window.
TEST_F(NewsVControllerTest, BannerCaptionTitleKeepsClearOfItsMarkAndThePageNumber)
{
    // A long title makes the cut and the room around it matter.
    const QString longTitle = QStringLiteral("汐城港区两个新泊位今日投入运营年通过能力");
    FocusNewsListDao::saveFocusNewsList(
        {item("d", {{"IsDirect", "1"}, {"IsAtlas", "0"}, {"title", longTitle}}),
         item("p", {{"IsAtlas", "1"}, {"title", longTitle}}), item("t", {{"IsAtlas", "2"}, {"title", longTitle}}),
         item("n", {{"IsAtlas", "0"}, {"title", longTitle}})},
        QStringLiteral("2691"), QStringLiteral("2361"));
    goOffline();
    // Each size rebuilds the page, so the band is read afresh for each one.
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        QWidget *band = bannerCaptionAt(size);
        ASSERT_TRUE(band);
        auto *title = qobject_cast<FittedLabel *>(ViewTag::find(band, NewsVController::TitleTag));
        ASSERT_TRUE(title);
        const QRect number = ViewTag::find(band, NewsVController::PositionTag)->geometry();
        const QRect count = ViewTag::find(band, NewsVController::CountTag)->geometry();
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(index);
            page->showCaption(index);
            const QRect text = paintedTextRect(title);
            EXPECT_TRUE(showsWholeText(title)) << title->displayedLines().join(u'|').toStdString();
            // At least three pixels must separate the painted title from the position number, and
            // each visible mark from the title.
            EXPECT_LE(text.right() + 3, number.left()) << ::testing::PrintToString(text);
            EXPECT_FALSE(text.intersects(count));
            for (const int mark : {int(NewsVController::KindTag), int(NewsVController::TujiTag)}) {
                QWidget *shown = ViewTag::find(band, mark);
                if (shown->isVisibleTo(band))
                    EXPECT_LE(shown->geometry().right() + 3, text.left()) << ::testing::PrintToString(text);
            }
            // Index 1 is grabbed to a file for a person to look at; only the save itself is
            // checked.
            if (index == 1) {
                EXPECT_TRUE(page->mbanner()->grab().save(
                    testOutputPath(QStringLiteral("banner-caption-%1.png").arg(size.width()))));
            }
        }
    }
    // Restored here as well as in TearDown.
    Screen::setSize(Screen::Default);
}

// The caption's kind badge shows its words whole in its 24 x 15 frame, in the pixel font of 10
// and shrunk only where the words need it, in the narrow and in the wide window.
TEST_F(NewsVControllerTest, BannerKindBadgeShowsItsWordsWhole)
{
    FocusNewsListDao::saveFocusNewsList({item("d", {{"IsDirect", "1"}, {"IsAtlas", "0"}}), item("t", {{"IsAtlas", "2"}}),
                                         item("v", {{"IsAtlas", "9"}})},
                                        QStringLiteral("2691"), QStringLiteral("2361"));
    goOffline();
    const char *const words[] = {"直播", "专题", "互动"};
    for (const QSize size : {Screen::Small, Screen::Large}) {
        QWidget *band = bannerCaptionAt(size);
        ASSERT_TRUE(band);
        auto *kind = qobject_cast<Label *>(ViewTag::find(band, NewsVController::KindTag));
        ASSERT_TRUE(kind);
        // The badge frame is fixed at 24 x 15 at (5, 5), whatever the window size.
        EXPECT_EQ(kind->geometry(), QRect(5, 5, 24, 15));
        // The font must be set in pixels; when it is not, the message shows the point size it has
        // instead.
        EXPECT_EQ(kind->font().pixelSize(), 10) << "points: " << kind->font().pointSizeF();
        auto *fitted = qobject_cast<FittedLabel *>(kind);
        EXPECT_TRUE(fitted && fitted->adjustsFontSizeToFitWidth()) << "the badge does not shrink to fit";
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(testing::Message() << size.width() << " " << words[index]);
            page->showCaption(index);
            ASSERT_TRUE(kind->isVisibleTo(band));
            EXPECT_EQ(kind->text(), QString::fromUtf8(words[index]));
            EXPECT_EQ(kind->shownText(), QString::fromUtf8(words[index]));
            // Without a fitted label the shrink checks cannot run; the expectation above has
            // already failed.
            if (!fitted)
                continue;
            // Shrinking may reach 8 but never go above 10, and the painted text must stay inside
            // the badge's frame.
            EXPECT_LE(fitted->displayedFontSize(), 10);
            EXPECT_GE(fitted->displayedFontSize(), 8);
            const QRect text = paintedTextRect(fitted);
            EXPECT_TRUE(kind->geometry().contains(text)) << ::testing::PrintToString(text);
        }
        if (size == Screen::Large) {
            page->showCaption(1);
            EXPECT_TRUE(page->mbanner()->grab().save(testOutputPath(QStringLiteral("banner-kind-badge.png"))));
        }
    }
}

TEST_F(NewsVControllerTest, LocationButtonOnlyOnTheCitiesColumns)
{
    goOffline();
    const struct {
        const char *classid;
        const char *cityName;
        const char *title;
    } cases[] = {
        {"2388", nullptr, "汐城"}, {"2401", "梧陂", "梧陂"}, {"2387", nullptr, nullptr},
        {"2402", nullptr, nullptr}, {"2373", "梧陂", nullptr}, {"2361", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.classid);
        if (c.cityName)
            setPref("cityName", QString::fromUtf8(c.cityName));
        else
            Preferences::instance().remove(QStringLiteral("cityName"));
        // A cached banner lets the banner be built while offline.
        FocusNewsListDao::saveFocusNewsList({item("b")}, QStringLiteral("2718"), QString::fromLatin1(c.classid));
        open(QString::fromLatin1(c.classid), QStringLiteral("2718"));
        ASSERT_TRUE(page->mbanner());
        EXPECT_EQ(bool(page->locationBtn()), c.title != nullptr);
        if (c.title)
            EXPECT_EQ(page->locationBtn()->currentTitle(), QString::fromUtf8(c.title));
    }
}

TEST_F(NewsVControllerTest, ViewCountAfterATap)
{
    const struct {
        const char *show;
        // Below 9999 the count goes up by one; 9999 and above, non-numbers, empty and negative
        // values stay as they are.
        const char *after;
    } cases[] = {{"0", "1"}, {"9998", "9999"}, {"9999", "9999"}, {"12000", "12000"}, {"12a", "12a"}, {"", ""},
                 {"-3", "-3"}};
    for (const auto &c : cases)
        EXPECT_EQ(NewsVController::bumpedViewCount(QString::fromLatin1(c.show)), QString::fromLatin1(c.after)) << c.show;

    goOffline();
    IndexNewsListDao::saveNewsList({item("c1", {{"show", "41"}})}, QStringLiteral("2361"));
    open(QStringLiteral("2361"));
    // Tapping the cached row raises its model's show from 41 to 42 in place.
    page->didSelectRow(page->table_view(), IndexPath{0, 0});
    const auto frame = std::dynamic_pointer_cast<IndexNewsItemFrame>(page->newsItemFrames()[0]);
    EXPECT_EQ(frame->newsItemModel()->show, QStringLiteral("42"));
}

TEST_F(NewsVControllerTest, LocalNewsPageReadsAndWritesItsCachesUnderTheChosenCity)
{
    // The chosen city's ids take the place of the page's own 2373 and 2718 in both requests.
    setPref("realClassid", QStringLiteral("2390"));
    setPref("realFocusid", QStringLiteral("2720"));
    open(QStringLiteral("2373"), QStringLiteral("2718"));
    Dispatch::drain();
    ASSERT_EQ(pageRequests().size(), 1u);
    EXPECT_EQ(pageRequests()[0].form.value("classid"), "2390");
    ASSERT_EQ(bannerRequests().size(), 1u);
    EXPECT_EQ(bannerRequests()[0].form.value("classid"), "2720");
    EXPECT_EQ(page->newsItemFrames().size(), 10);
    // Every row of the local page is of kind 4, whatever its layout.
    for (const auto &frame : page->newsItemFrames()) {
        if (auto standard = std::dynamic_pointer_cast<IndexNewsItemFrame>(frame))
            EXPECT_EQ(standard->newsItemType(), 4);
        if (auto big = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(frame))
            EXPECT_EQ(big->newsItemType(), 4);
    }

    // The next start shows what this one stored.
    goOffline();
    // Reopened offline, the page shows the ten rows and two banner items stored under the chosen
    // city's ids.
    open(QStringLiteral("2373"), QStringLiteral("2718"));
    EXPECT_EQ(page->newsItemFrames().size(), 10);
    EXPECT_EQ(page->foucusData().size(), 2);
}

TEST_F(NewsVControllerTest, ReappearingPagesRestartTheirCarouselAndOnlyTheLocalPageTakesTheCityFlag)
{
    open(QStringLiteral("2361"), QStringLiteral("2691"));
    Dispatch::drain();
    ASSERT_TRUE(page->mbanner());
    // Appearance transitions are driven by hand: disappearing stops the carousel timer, and
    // appearing again restarts it.
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    // Set before the 2361 page disappears and reappears; that page leaves it set.
    UserMgrInfo::instance()->reloadTableData = true;
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_FALSE(page->mbanner()->isTimerRunning());
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_TRUE(page->mbanner()->isTimerRunning());
    EXPECT_TRUE(UserMgrInfo::instance()->reloadTableData);

    // The chosen city's local-news page clears the flag and loads again.
    setPref("realClassid", QStringLiteral("2390"));
    setPref("realFocusid", QStringLiteral("2720"));
    // The city model and realClassid both point at 2390.
    UserMgrInfo::instance()->cityModel = CzCity::initWithName("岚溪", "2390", "2720");
    // A local Analytics is installed only around the reappear and removed before the checks.
    Analytics analytics;
    Analytics::setCurrent(&analytics);
    open(QStringLiteral("2373"), QStringLiteral("2718"));
    Dispatch::drain();
    // Cleared after the first load, so only the reappear's reload is counted.
    server().clearRequests();
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    Dispatch::drain();
    Analytics::setCurrent(nullptr);
    // The reappear clears the flag and the city model, logs the column click under the city's name
    // and reloads with the city's class id.
    EXPECT_FALSE(UserMgrInfo::instance()->reloadTableData);
    EXPECT_FALSE(UserMgrInfo::instance()->cityModel);
    EXPECT_EQ(analytics.labelledEvents(), QStringList{"ClickNavColumn:岚溪"});
    ASSERT_EQ(pageRequests().size(), 1u);
    EXPECT_EQ(pageRequests()[0].form.value("classid"), "2390");
    EXPECT_TRUE(page->mbanner()->isTimerRunning());
}

TEST_F(NewsVControllerTest, CityReloadActsOnTheCapitalsPageOnly)
{
    const CzCity city = CzCity::initWithName("梧陂", "2391", "2721");
    open(QStringLiteral("2361"), QStringLiteral("2691"));
    Dispatch::drain();
    server().clearRequests();
    // The 2361 page takes no action on the city reload.
    page->reloadTableData(city);
    Dispatch::drain();
    EXPECT_TRUE(newsListRequests().empty()); // pictures of the rows may still be on their way

    open(QStringLiteral("2388"), QStringLiteral("2718"));
    Dispatch::drain();
    server().clearRequests();
    // On 2388 the reload asks for the city's rows and banner but keeps the page's own classid.
    page->reloadTableData(city);
    Dispatch::drain();
    ASSERT_EQ(pageRequests().size(), 1u);
    EXPECT_EQ(pageRequests()[0].form.value("classid"), "2391");
    ASSERT_EQ(bannerRequests().size(), 1u);
    EXPECT_EQ(bannerRequests()[0].form.value("classid"), "2721");
    EXPECT_EQ(page->foucusData().size(), 2);
    EXPECT_EQ(page->classid, "2388");
    EXPECT_TRUE(page->mbanner()->isTimerRunning());
}

} // namespace
