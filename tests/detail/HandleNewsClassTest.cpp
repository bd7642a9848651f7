// The list-item router: the three tables (row class × IsDirect × IsAtlas × ParentID → screen, what
// is set on it, analytics event, board notification), the click report, and the screens it makes.
#include "detail/ColumnNewsDetailsController.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "detail/PhotographNewsDetailsController.h"
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/ComplainsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "home/TopicListViewController.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/core/Analytics.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "shell/ClassRegistry.h"
#include "shell/ZaravevViewController.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "viewers/InteractionViewController.h"
#include "viewers/UqPhotoPagesController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Row kinds that layout() turns into list frames. NoItem is a standard frame with no model, and
// Complaint ignores the news item entirely.
enum class Row { Standard, BigPicture, PhotoSet, Advert, Complaint, NoItem };

// The default address. It is http, so web-page and advert routes accept it.
constexpr const char *kUrl = "http://web.example/page.html";
// Passing kUnset for a field leaves that optional field empty, which is not the same as an empty
// string.
constexpr const char *kUnset = nullptr;

// Maps a null pointer to nullopt and any other text to a set value, so the tables can tell
// "missing" apart from "".
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Builds the news item every route test uses. ID 501, ClassID 2361 and the title are fixed, and
// the flags that choose the route come from the arguments.
std::shared_ptr<IndexNewsItemModel> newsItem(const char *isDirect, const char *isAtlas, const char *parentId,
                                             const char *url = kUrl, const char *clktracker = kUnset)
{
    auto item = std::make_shared<IndexNewsItemModel>();
    item->ID = QStringLiteral("501");
    item->ClassID = QStringLiteral("2361");
    item->title = QStringLiteral("汐城港区新泊位投入运营");
    item->IsDirect = opt(isDirect);
    item->IsAtlas = opt(isAtlas);
    item->ParentID = opt(parentId);
    item->Url = opt(url);
    item->clktracker = opt(clktracker);
    return item;
}

// Wraps the item in the frame class for the row, as a list would. Advert and complaint frames take
// no newsItemType, and the complaint frame gets its own model with ID c77.
std::shared_ptr<BaseNewsItemFrame> layout(Row row, std::shared_ptr<IndexNewsItemModel> item, qint32 newsItemType = 1)
{
    const RowMetrics metrics;
    switch (row) {
    case Row::Standard: {
        auto f = std::make_shared<IndexNewsItemFrame>();
        f->setNewsItemModel(item, metrics);
        f->setNewsItemType(newsItemType);
        return f;
    }
    case Row::BigPicture: {
        auto f = std::make_shared<BigPictureNewsItemFrame>();
        f->setNewsItemModel(item, metrics);
        f->setNewsItemType(newsItemType);
        return f;
    }
    case Row::PhotoSet: {
        auto f = std::make_shared<AtlasNewsItemFrame>();
        f->setNewsItemModel(item, metrics);
        f->setNewsItemType(newsItemType);
        return f;
    }
    case Row::Advert: {
        auto f = std::make_shared<AdvertNewsItemFrame>();
        f->setNewsItemModel(item, metrics);
        return f;
    }
    case Row::Complaint: {
        auto complaint = std::make_shared<ComplainsItemModel>();
        complaint->ID = QStringLiteral("c77");
        complaint->title = QStringLiteral("小区路灯不亮");
        auto f = std::make_shared<ComplainsItemFrame>();
        f->setComplainsItemModel(complaint, metrics);
        return f;
    }
    case Row::NoItem: {
        auto f = std::make_shared<IndexNewsItemFrame>();
        f->setNewsItemModel(nullptr, metrics);
        return f;
    }
    }
    // Reached only for a value outside the enum, and gives an empty frame pointer.
    return {};
}

// What a screen of each kind gets from the item above.
enum class Set { Nothing, Article, PhotoPages, Topic, Web, Vote, Live, Complaint };

// The property map a route is expected to set for each screen kind. It is built from the same
// item, so missing optional fields read as empty strings, as the router is expected to read them.
QVariantMap expectedProperties(Set set, const IndexNewsItemModel &item, qint32 newsItemType)
{
    const QString id = item.ID.value_or(QString()), classId = item.ClassID.value_or(QString());
    switch (set) {
    case Set::Nothing:
        return {};
    case Set::Article:
    case Set::PhotoPages:
        return {{"newsid", id}, {"classid", classId}, {"newsItemType", newsItemType}};
    case Set::Topic:
        return {{"titlename", item.title.value_or(QString())}, {"tid", id}};
    case Set::Web:
        return {{"titleName", item.title.value_or(QString())}, {"urllink", item.Url.value_or(QString())}};
    case Set::Vote:
        return {{"newsid", id}, {"classid", classId}, {"shareurl", item.Url.value_or(QString())}};
    case Set::Live:
        return {{"_classid", classId}, {"_newsid", id}};
    case Set::Complaint:
        // The complaint id comes from the model layout() makes, not from the news item.
        return {{"newsid", QStringLiteral("c77")}};
    }
    return {};
}

// One row of a routing table. screen and event are compared after QString::fromLatin1, so an empty
// string means no screen or no event. skipPolitics is whether the route posts the board-item
// notification.
struct RouteCase {
    const char *name;
    Row row;
    const char *isDirect;
    const char *isAtlas;
    const char *parentId;
    const char *url;
    const char *screen; // "" for none
    Set set;
    const char *event;  // "" for none
    bool skipPolitics;
};

// Runs one routing function over a table. Each case builds a fresh item and frame with
// newsItemType 1, and checks the screen class, the properties, the event, the notification flag
// and whether the list item is handed on.
void checkTable(const std::vector<RouteCase> &table,
                const std::function<SkipRoute(const std::shared_ptr<BaseNewsItemFrame> &)> &decide)
{
    for (const RouteCase &c : table) {
        SCOPED_TRACE(c.name);
        const auto item = newsItem(c.isDirect, c.isAtlas, c.parentId, c.url);
        const SkipRoute route = decide(layout(c.row, item));
        EXPECT_EQ(route.className, QString::fromLatin1(c.screen));
        EXPECT_EQ(route.properties, expectedProperties(c.set, *item, 1));
        EXPECT_EQ(route.analyticsEvent, QString::fromLatin1(c.event));
        EXPECT_EQ(route.postsSkipPolitics, c.skipPolitics);
        // Only photo-set viewers are given the list item itself. Every other route must leave it
        // empty.
        EXPECT_EQ(route.listItem.has_value(), c.set == Set::PhotoPages);
        if (route.listItem)
            EXPECT_EQ(*route.listItem, *item);
    }
}

// The class names the router returns. Screens are made from these names, so the tests compare
// plain strings.
const char *const General = "GeneralNewsDetailsController";
const char *const RedStar = "VadOvovNewsDetailsController";
const char *const Column = "ColumnNewsDetailsController";
const char *const PhotoPages = "UqPhotoPagesController";
const char *const Topic = "TopicListViewController";
const char *const Web = "ZaravevViewController";
const char *const Vote = "InteractionViewController";
const char *const Live = "PhotoLiveViewController";
const char *const Complaint = "ComplainsNewsDetailsController";

// Routing for the news lists. Read down the table: in a standard row an IsDirect with leading
// digit 1 wins over the kind. Only a ParentID of exactly 2847 picks RedStar. A missing, empty or
// non-numeric IsAtlas reads as 0. Kind 11 opens nothing but logs ClickPolitics and posts the
// notification. Big-picture rows ignore IsDirect. Photo-set rows always open the viewer. Addresses
// that are not http or https open nothing.
TEST(HandleNewsClassTable, NewsLists)
{
    const std::vector<RouteCase> table{
        {"live flag wins over the kind", Row::Standard, "1", "2", "0", kUrl, Live, Set::Live, "", false},
        {"live flag read by leading digits", Row::Standard, "1x", "0", "2847", kUrl, Live, Set::Live, "", false},
        {"red-star article", Row::Standard, "0", "0", "2847", kUrl, RedStar, Set::Article, "", false},
        {"parent id only starting 2847", Row::Standard, "0", "0", "28470", kUrl, General, Set::Article, "", false},
        {"no parent id", Row::Standard, "0", "0", kUnset, kUrl, General, Set::Article, "", false},
        {"empty parent id", Row::Standard, "0", "0", "", kUrl, General, Set::Article, "", false},
        {"kind missing reads 0", Row::Standard, kUnset, kUnset, "0", kUrl, General, Set::Article, "", false},
        {"kind empty reads 0", Row::Standard, "", "", "0", kUrl, General, Set::Article, "", false},
        {"kind not a number reads 0", Row::Standard, "0", "abc", "2847", kUrl, RedStar, Set::Article, "", false},
        {"topic", Row::Standard, "0", "2", "0", kUrl, Topic, Set::Topic, "ClickSpecial", false},
        {"web page", Row::Standard, "0", "6", "0", kUrl, Web, Set::Web, "", false},
        {"advert kind in a standard row", Row::Standard, "0", "7", "0", kUrl, Web, Set::Web, "", false},
        {"vote", Row::Standard, "0", "9", "0", kUrl, Vote, Set::Vote, "", false},
        {"live room kind", Row::Standard, "0", "10", "0", kUrl, Live, Set::Live, "ClickLive", false},
        {"kind by leading digits", Row::Standard, "0", "10abc", "0", kUrl, Live, Set::Live, "ClickLive", false},
        {"board item", Row::Standard, "0", "11", "0", kUrl, "", Set::Nothing, "ClickPolitics", true},
        {"photo set kind in a standard row", Row::Standard, "0", "1", "0", kUrl, "", Set::Nothing, "", false},
        {"unknown kind", Row::Standard, "0", "3", "0", kUrl, "", Set::Nothing, "", false},
        {"big picture ignores the live flag", Row::BigPicture, "1", "0", "0", kUrl, General, Set::Article, "", false},
        {"big picture red-star", Row::BigPicture, "1", "0", "2847", kUrl, RedStar, Set::Article, "", false},
        {"big picture topic", Row::BigPicture, "0", "2", "0", kUrl, Topic, Set::Topic, "ClickSpecial", false},
        {"big picture web page", Row::BigPicture, "0", "7", "0", kUrl, Web, Set::Web, "", false},
        {"big picture vote", Row::BigPicture, "0", "9", "0", kUrl, Vote, Set::Vote, "", false},
        {"big picture live room", Row::BigPicture, "0", "10", "0", kUrl, Live, Set::Live, "ClickLive", false},
        {"big picture board item", Row::BigPicture, "0", "11", "0", kUrl, "", Set::Nothing, "ClickPolitics", true},
        {"big picture photo set kind", Row::BigPicture, "0", "1", "0", kUrl, "", Set::Nothing, "", false},
        {"photo-set row whatever its fields", Row::PhotoSet, "1", "11", "2847", kUrl, PhotoPages, Set::PhotoPages, "", false},
        {"advert with an address", Row::Advert, "1", "0", "2847", kUrl, Web, Set::Web, "", false},
        {"advert with an empty address", Row::Advert, "0", "7", "0", "", "", Set::Nothing, "", false},
        {"advert without an address", Row::Advert, "0", "7", "0", kUnset, "", Set::Nothing, "", false},
        {"complaint", Row::Complaint, "0", "0", "0", kUrl, Complaint, Set::Complaint, "", false},
        {"row without an item", Row::NoItem, "0", "0", "0", kUrl, "", Set::Nothing, "", false},
        // Addresses that are no web page open nothing, as rows, web items or adverts.
        {"web page with a local file", Row::Standard, "0", "6", "0", "file:///etc/passwd", "", Set::Nothing, "", false},
        {"web page with inline data", Row::BigPicture, "0", "6", "0", "data:text/html,<p>x</p>", "", Set::Nothing, "", false},
        {"advert kind with a script", Row::Standard, "0", "7", "0", "javascript:alert(1)", "", Set::Nothing, "", false},
        {"advert with a relative address", Row::Advert, "0", "7", "0", "/web/ad.html", "", Set::Nothing, "", false},
        {"advert with https", Row::Advert, "0", "7", "0", "https://web.example/ad", Web, Set::Web, "", false},
    };
    // skipRoute only decides the route and makes no screen, so these cases need no fixture.
    checkTable(table, &HandleNewsClass::skipRoute);
}

// The single-column, push-history and search routing. Differences from the news lists: articles in
// standard rows always go to the column screen, even with ParentID 2847. Standard topic and live
// rows log no event. Board items neither log nor post. A big-picture article goes to the ordinary
// screen whatever its IsDirect and ParentID, and big-picture topics and live rooms still log their
// events.
TEST(HandleNewsClassTable, SingleColumnPushHistoryAndSearch)
{
    const std::vector<RouteCase> table{
        {"live flag", Row::Standard, "1", "0", "2847", kUrl, Live, Set::Live, "", false},
        {"article never red-star", Row::Standard, "0", "0", "2847", kUrl, Column, Set::Article, "", false},
        {"article", Row::Standard, "0", "0", "0", kUrl, Column, Set::Article, "", false},
        {"topic without event", Row::Standard, "0", "2", "0", kUrl, Topic, Set::Topic, "", false},
        {"web page", Row::Standard, "0", "6", "0", kUrl, Web, Set::Web, "", false},
        {"advert kind", Row::Standard, "0", "7", "0", kUrl, Web, Set::Web, "", false},
        {"vote", Row::Standard, "0", "9", "0", kUrl, Vote, Set::Vote, "", false},
        {"live room without event", Row::Standard, "0", "10", "0", kUrl, Live, Set::Live, "", false},
        {"board item sends nothing", Row::Standard, "0", "11", "0", kUrl, "", Set::Nothing, "", false},
        {"photo set kind", Row::Standard, "0", "1", "0", kUrl, "", Set::Nothing, "", false},
        {"big picture: ordinary article", Row::BigPicture, "1", "0", "2847", kUrl, General, Set::Article, "", false},
        {"big picture topic", Row::BigPicture, "0", "2", "0", kUrl, Topic, Set::Topic, "ClickSpecial", false},
        {"big picture web page", Row::BigPicture, "0", "6", "0", kUrl, Web, Set::Web, "", false},
        {"big picture vote", Row::BigPicture, "0", "9", "0", kUrl, Vote, Set::Vote, "", false},
        {"big picture live room", Row::BigPicture, "0", "10", "0", kUrl, Live, Set::Live, "ClickLive", false},
        {"big picture board item", Row::BigPicture, "0", "11", "0", kUrl, "", Set::Nothing, "", false},
        {"photo-set row", Row::PhotoSet, "0", "0", "0", kUrl, PhotoPages, Set::PhotoPages, "", false},
        {"advert", Row::Advert, "0", "7", "0", kUrl, Web, Set::Web, "", false},
        {"advert without address", Row::Advert, "0", "7", "0", "", "", Set::Nothing, "", false},
        {"complaint", Row::Complaint, "0", "0", "0", kUrl, Complaint, Set::Complaint, "", false},
    };
    // columnSkipRoute is given the same frames as skipRoute, so the two tables differ only in
    // their expectations.
    checkTable(table, &HandleNewsClass::columnSkipRoute);
}

// Photo-community posts route on IsAtlas alone. Kind 1 opens the photo-set viewer, 6 and 7 open
// the web page, and every other value, including unset, opens the post screen. No route logs an
// event or carries a click report.
TEST(HandleNewsClassTable, PhotoCommunity)
{
    PhotographListItem post;
    post.ID = QStringLiteral("88");
    post.ClassID = QStringLiteral("2736");
    post.Title = QStringLiteral("晨雾里的渔船");
    post.Url = QString::fromLatin1(kUrl);
    IndexAtlasItemModel picture;
    picture.ID = 3;
    picture.ImageUrl = QStringLiteral("http://img.example/3.jpg");
    post.tuji = {picture};

    // The post screen takes classId with a capital I, while the viewer case below expects classid,
    // so the two maps must not be merged.
    const QVariantMap postIds{{"newsid", "88"}, {"classId", "2736"}};
    struct Case {
        const char *isAtlas;
        const char *screen;
        QVariantMap properties;
    } const table[]{
        {"0", "PhotographNewsDetailsController", postIds},
        {nullptr, "PhotographNewsDetailsController", postIds},
        {"2", "PhotographNewsDetailsController", postIds},
        {"11", "PhotographNewsDetailsController", postIds},
        {"1", PhotoPages, {{"newsid", "88"}, {"classid", "2736"}}},
        {"6", Web, {{"titleName", post.Title.value()}, {"urllink", QString::fromLatin1(kUrl)}}},
        {"7", Web, {{"titleName", post.Title.value()}, {"urllink", QString::fromLatin1(kUrl)}}},
    };
    for (const Case &c : table) {
        // SCOPED_TRACE needs text, so an unset IsAtlas is labelled instead of passing a null
        // pointer.
        SCOPED_TRACE(c.isAtlas ? c.isAtlas : "unset");
        post.IsAtlas = opt(c.isAtlas);
        const SkipRoute route = HandleNewsClass::photographSkipRoute(post);
        EXPECT_EQ(route.className, QString::fromLatin1(c.screen));
        EXPECT_EQ(route.properties, c.properties);
        EXPECT_TRUE(route.analyticsEvent.isEmpty());
        EXPECT_TRUE(route.clickTracker.isEmpty());
        // qstrcmp compares the C strings' contents, so only the viewer case expects a list item.
        EXPECT_EQ(route.listItem.has_value(), qstrcmp(c.screen, PhotoPages) == 0);
        if (route.listItem) {
            // The list item the viewer is made around carries the post's ids, pictures, title and address.
            EXPECT_EQ(route.listItem->ID, post.ID);
            EXPECT_EQ(route.listItem->ClassID, post.ClassID);
            EXPECT_EQ(route.listItem->title, post.Title);
            EXPECT_EQ(route.listItem->Url, post.Url);
            EXPECT_EQ(route.listItem->tuji, post.tuji);
        }
    }
}

// A click report is handed on only when clktracker has at least six characters (five gives
// nothing). Complaint rows never hand one on, while adverts do even when they open nothing. Both
// routers must agree on every case.
TEST(HandleNewsClassTable, ClickReportNeedsSixCharactersAndANewsRow)
{
    struct Case {
        const char *name;
        Row row;
        const char *url;
        const char *clktracker;
        const char *sent;
    } const table[]{
        {"five characters", Row::Standard, kUrl, "abcde", ""},
        {"six characters", Row::Standard, kUrl, "abcdef", "abcdef"},
        {"none", Row::Standard, kUrl, kUnset, ""},
        {"big picture", Row::BigPicture, kUrl, "http://t.example/c", "http://t.example/c"},
        {"photo set", Row::PhotoSet, kUrl, "http://t.example/c", "http://t.example/c"},
        {"advert", Row::Advert, kUrl, "http://t.example/c", "http://t.example/c"},
        {"advert that opens nothing", Row::Advert, "", "http://t.example/c", "http://t.example/c"},
        {"complaint", Row::Complaint, kUrl, "http://t.example/c", ""},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        // Kind 11 is used so the report is shown not to depend on whether the route opens a
        // screen.
        const auto row = layout(c.row, newsItem("0", "11", "0", c.url, c.clktracker));
        EXPECT_EQ(HandleNewsClass::skipRoute(row).clickTracker, QString::fromLatin1(c.sent));
        EXPECT_EQ(HandleNewsClass::columnSkipRoute(row).clickTracker, QString::fromLatin1(c.sent));
    }
}

// Making the screens: every class the router names exists (except screens still to come) and
// takes what the route sets as its own fields.
class HandleNewsClassScreens : public ::testing::Test
{
protected:
    // Installs this fixture's analytics client so routes that log events can be read back through
    // analytics.events().
    void SetUp() override { Analytics::setCurrent(&analytics); }
    void TearDown() override
    {
        Analytics::setCurrent(nullptr);
        // Screens released with deleteLater are deleted here, before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Analytics analytics;
};

// getSkipClass must make the very class that screenClassFor names, and copy the route's properties
// into that class's own fields. Each check casts to the expected class and reads them back.
TEST_F(HandleNewsClassScreens, EachKindOpensItsScreenWithTheItemsFields)
{
    struct Case {
        Row row;
        const char *isDirect;
        const char *isAtlas;
        const char *parentId;
        std::function<void(ViewController *, const IndexNewsItemModel &)> check;
    };
    const auto article = [](ViewController *s, const IndexNewsItemModel &) {
        auto *d = qobject_cast<GeneralNewsDetailsController *>(s);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->newsid, "501");
        EXPECT_EQ(d->classid, "2361");
        EXPECT_EQ(d->newsItemType, 1);
    };
    const std::vector<Case> table{
        {Row::Standard, "0", "0", "0", article},
        {Row::BigPicture, "0", "0", "0", article},
        {Row::PhotoSet, "0", "1", "0",
         [](ViewController *s, const IndexNewsItemModel &item) {
             auto *d = qobject_cast<UqPhotoPagesController *>(s);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->newsid, "501");
             EXPECT_EQ(d->classid, "2361");
             // On the viewer newsItemType is compared as the string "1", unlike the integer on the
             // article screen.
             EXPECT_EQ(d->newsItemType, "1");
             ASSERT_TRUE(d->newsItem());
             EXPECT_EQ(*d->newsItem(), item);
         }},
        {Row::Standard, "0", "2", "0",
         [](ViewController *s, const IndexNewsItemModel &item) {
             auto *d = qobject_cast<TopicListViewController *>(s);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->tid, "501");
             EXPECT_EQ(d->titlename, item.title.value());
             // A topic screen gets only tid and titlename, so its classid stays empty.
             EXPECT_TRUE(d->classid.isEmpty());
         }},
        {Row::Standard, "0", "6", "0",
         [](ViewController *s, const IndexNewsItemModel &item) {
             auto *d = qobject_cast<ZaravevViewController *>(s);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->urllink, kUrl);
             EXPECT_EQ(d->titleName, item.title.value());
         }},
        {Row::Standard, "0", "9", "0",
         [](ViewController *s, const IndexNewsItemModel &) {
             auto *d = qobject_cast<InteractionViewController *>(s);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->news().newsID, "501");
             EXPECT_EQ(d->news().classID, "2361");
             EXPECT_EQ(d->news().url, kUrl);
         }},
        {Row::Standard, "0", "10", "0",
         [](ViewController *s, const IndexNewsItemModel &) {
             auto *d = qobject_cast<PhotoLiveViewController *>(s);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->_newsid, "501");
             EXPECT_EQ(d->_classid, "2361");
         }},
        {Row::Complaint, "0", "0", "0",
         [](ViewController *s, const IndexNewsItemModel &) {
             auto *d = qobject_cast<ComplainsNewsDetailsController *>(s);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->newsid, "c77");
         }},
    };
    for (const Case &c : table) {
        const auto item = newsItem(c.isDirect, c.isAtlas, c.parentId);
        const auto row = layout(c.row, item);
        SCOPED_TRACE(HandleNewsClass::screenClassFor(row).toStdString());
        // The returned screen is owned by the caller, so unique_ptr deletes it when the iteration
        // ends.
        std::unique_ptr<ViewController> screen(HandleNewsClass::getSkipClass(row));
        ASSERT_TRUE(screen);
        // The made screen must match the router's name, so the registry factory and the routing
        // table cannot drift apart.
        EXPECT_EQ(ClassRegistry::classNameOf(screen.get()), HandleNewsClass::screenClassFor(row));
        c.check(screen.get(), *item);
    }

    // The column family's article screen.
    std::unique_ptr<ViewController> column(HandleNewsClass::getColumnSkipClass(layout(Row::Standard, newsItem("0", "0", "2847"))));
    auto *columnArticle = qobject_cast<ColumnNewsDetailsController *>(column.get());
    ASSERT_TRUE(columnArticle);
    EXPECT_EQ(columnArticle->newsid, "501");
    EXPECT_EQ(columnArticle->classid, "2361");

    // The photo community's post screen.
    PhotographListItem post;
    post.ID = QStringLiteral("88");
    post.ClassID = QStringLiteral("2736");
    std::unique_ptr<ViewController> postScreen(HandleNewsClass::getPhotographSkipClass(post));
    auto *postDetail = qobject_cast<PhotographNewsDetailsController *>(postScreen.get());
    ASSERT_TRUE(postDetail);
    EXPECT_EQ(postDetail->newsid, "88");
    EXPECT_EQ(postDetail->classId, "2736");
}

TEST_F(HandleNewsClassScreens, RedStarScreenComesByName)
{
    // The RedStar screen is read only through its class name and QObject properties, so the test
    // needs no cast to its type.
    const auto row = layout(Row::Standard, newsItem("0", "0", "2847"));
    std::unique_ptr<ViewController> screen(HandleNewsClass::getSkipClass(row));
    ASSERT_TRUE(screen);
    EXPECT_EQ(ClassRegistry::classNameOf(screen.get()), "VadOvovNewsDetailsController");
    EXPECT_EQ(screen->property("newsid").toString(), "501");
    EXPECT_EQ(screen->property("classid").toString(), "2361");
}

// The registry factory is replaced so it can record what the analytics client held when the screen
// was made. Seeing ClickSpecial there proves the event is logged before creation, and the final
// check shows it is logged only once.
TEST_F(HandleNewsClassScreens, EventIsSentBeforeTheScreenIsMade)
{
    // A stand-in topic page notes what the analytics client had heard when it was made.
    QStringList eventsAtCreation;
    // The lambda captures a local by reference, which is why the plain factory is put back on the
    // next line but one.
    ClassRegistry::add(QStringLiteral("TopicListViewController"), [&] {
        eventsAtCreation = analytics.events();
        return new TopicListViewController;
    });
    std::unique_ptr<ViewController> screen(HandleNewsClass::getSkipClass(layout(Row::Standard, newsItem("0", "2", "0"))));
    // The plain factory is put back before any ASSERT can return, so no factory holding a
    // reference to this test's local stays registered.
    ClassRegistry::add(QStringLiteral("TopicListViewController"), [] { return new TopicListViewController; });
    ASSERT_TRUE(screen);
    EXPECT_EQ(eventsAtCreation, QStringList{"ClickSpecial"});
    EXPECT_EQ(analytics.events(), QStringList{"ClickSpecial"});
}

// The observer listens only for the router's sender. The column call comes first, so both counters
// are still zero when its result is checked.
TEST_F(HandleNewsClassScreens, BoardItemPostsTheNotificationFromTheNewsListsOnly)
{
    QObject receiver;
    int heard = 0;
    NotificationCenter::instance().addObserver(
        HandleNewsClass::skipPoliticsNotification(), &receiver, [&](const Notification &) { ++heard; },
        HandleNewsClass::notificationSender());
    const auto row = layout(Row::BigPicture, newsItem("0", "11", "0"));

    // The column router returns no screen for a board item, posts nothing and logs nothing.
    EXPECT_EQ(HandleNewsClass::getColumnSkipClass(row), nullptr);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(analytics.events().isEmpty());

    // The news-list router also returns no screen, but posts the notification once and logs
    // ClickPolitics.
    EXPECT_EQ(HandleNewsClass::getSkipClass(row), nullptr);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(analytics.events(), QStringList{"ClickPolitics"});
}

// ServerTest supplies server(), so click reports go to a local server whose requests can be read
// back.
class HandleNewsClassClickReport : public ServerTest
{
};

TEST_F(HandleNewsClassClickReport, ReportReachesTheServerOnceAndAComplaintSendsNone)
{
    const QString address = server().baseUrl() + QStringLiteral("/track/clk?ad=9");
    // An advert without an address still reports the click, though it opens nothing.
    EXPECT_EQ(HandleNewsClass::getSkipClass(layout(Row::Advert, newsItem("0", "7", "0", "", address.toUtf8().constData()))), nullptr);
    // The report is sent through queued work, so the queue is drained before the server's requests
    // are read.
    Dispatch::drain();
    const auto hits = server().requestsTo(QStringLiteral("/track/clk"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].queryItems.value("ad"), "9");

    server().clearRequests();
    // A complaint row builds its own model, so no news item is needed. The route still makes a
    // screen but must not report a click.
    std::unique_ptr<ViewController> complaint(HandleNewsClass::getSkipClass(layout(Row::Complaint, nullptr)));
    EXPECT_TRUE(complaint);
    PhotographListItem post;
    post.Url = address;
    // The post's Url is the report address, yet a photograph route carries no click report, so
    // opening it must not contact that address.
    std::unique_ptr<ViewController> photo(HandleNewsClass::getPhotographSkipClass(post));
    Dispatch::drain();
    // The server saw no request at all, not merely none to the report path.
    EXPECT_TRUE(server().requests().empty());
}

} // namespace
