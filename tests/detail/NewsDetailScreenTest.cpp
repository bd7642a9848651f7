// The article screen against the stand-in server, with fake page views and the manual clock.
#include "DBHelper/DBUtils.h"
#include "DBHelper/NewsDetailDao.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsDetail.h"
#include "detail/VideoPlayerViewController.h"
#include "detail/ZihaoChooseView.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/Analytics.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "server/DemoContent.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "shell/WebPageTest.h"
#include "shell/ZaravevViewController.h"
#include "utils/UserMgrInfo.h"

#include <QDir>
#include <QJsonArray>
#include <QSlider>
#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

const QString News = QStringLiteral("2361001");   // three pictures, related, recommendations, comments
const QString Video = QStringLiteral("2361004");  // a video, and a picture without an address

class NewsDetailScreen : public WebPageTest
{
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        Analytics::setCurrent(&analytics);
        VideoPlayerViewController::setPlayback([this](VideoPlayerViewController &player) {
            played << player.contentURL();
        });
        // The first-open guide is a case of its own.
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        home = new ViewController;
        nav = new NavigationController(home);
        nav->view()->resize(Screen::size());
        nav->beginAppearanceTransition(true, false); // as the window shows it
        nav->endAppearanceTransition();
    }
    void TearDown() override
    {
        Reachability::setProbe({});
        UserMgrInfo::instance()->showComment = false;
        UserMgrInfo::instance()->shoucangReload = false;
        UserMgrInfo::instance()->newsDetailColumnReload = false;
        nav->dispose();
        delete nav;
        Analytics::setCurrent(nullptr);
        VideoPlayerViewController::setPlayback({});
        WebPageTest::TearDown();
    }

    // Opens an article as the lists do: the screen by class name, its properties, a push.
    GeneralNewsDetailsController *open(const QString &id, qint64 type = 0, const QString &classId = QStringLiteral("2361"))
    {
        ViewController *made = ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController"));
        auto *screen = qobject_cast<GeneralNewsDetailsController *>(made);
        EXPECT_TRUE(screen);
        screen->setProperty("newsid", id);
        screen->setProperty("classid", classId);
        screen->setProperty("newsItemType", type);
        nav->pushViewController(screen, false);
        Dispatch::drain();
        // The page engine finishes the load and the page holds the bridge.
        webOf(screen)->startLoad();
        webOf(screen)->finishLoad(HandleNewsDetail::pageBaseUrl());
        return screen;
    }
    static FakeWebView *webOf(GeneralNewsDetailsController *screen)
    {
        return qobject_cast<FakeWebView *>(screen->web());
    }
    static QString page(GeneralNewsDetailsController *screen)
    {
        const QStringList html = webOf(screen)->loadedHtml();
        return html.isEmpty() ? QString() : html.last();
    }
    static int pagesLoaded(GeneralNewsDetailsController *screen)
    {
        int n = 0;
        for (const QString &html : webOf(screen)->loadedHtml())
            n += html.isEmpty() ? 0 : 1;
        return n;
    }
    void tap(GeneralNewsDetailsController *screen, const QString &handler, const QJsonValue &data)
    {
        webOf(screen)->callAppHandler(handler, data, false);
        Dispatch::drain();
    }
    // Rows of the offline copies, whatever their ids.
    static int storedCopies()
    {
        NewsDetailDao::getNewsDetailByClassid(QString(), QString()); // makes the table
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString());
        return db.execAndGet("SELECT COUNT(*) FROM qel_news_detail").getInt();
    }

    // The column table's record of the articles' column "要闻".
    static ColumnItem storeColumn(const QString &defults, const std::optional<QString> &flag = std::nullopt,
                                  const std::optional<QString> &desc = std::nullopt)
    {
        ColumnItem record;
        record.classid = QStringLiteral("2361");
        record.title = QStringLiteral("要闻");
        record.defults = defults;
        record.flag = flag;
        record.desc = desc;
        DBUtils::sharedManager()->addSingleColumnItem(record);
        return record;
    }

    // The size of the picture a service gets for the article whose picture is a large one from
    // the start. With `screenStillLoading` the server holds the screen's own download of the
    // picture until the share has asked; else that download is over first. Each call starts
    // with no picture in memory or on disk.
    QSize sharedArticlePicture(bool screenStillLoading)
    {
        const QString path = QStringLiteral("/img/harbor.jpg"); // the article's picture
        ImageDownloader::instance().reset();
        QDir(DataFolders::cachesFile(QStringLiteral("pictures"))).removeRecursively();
        server().clearRequests();
        ShareSheet::clearSentRequests();
        auto gate = std::make_shared<std::promise<void>>();
        const std::shared_future<void> released = gate->get_future().share();
        struct Release {
            std::shared_ptr<std::promise<void>> gate;
            ~Release() { open(); }
            void open() { if (gate) gate->set_value(); gate.reset(); }
        } release{gate};
        static const QByteArray large = LargePictures::encoded(LargePictures::squares(LargePictureSize), "JPEG");
        server().onPath(path, [released, screenStillLoading](const RecordedRequest &) {
            if (screenStillLoading)
                released.wait_for(std::chrono::seconds(60));
            return LargePictures::pictureReply(large, "image/jpeg");
        });
        SocialApps::setInstalledCheck([](SocialApps::App) { return true; });

        auto *screen = open(News);
        EXPECT_TRUE(screen->details());
        if (!screen->details())
            return {};
        EXPECT_EQ(screen->details()->pic.value_or(QString()), server().baseUrl() + path);
        const auto picturesInFlight = [] { return ImageDownloader::instance().downloadsInFlight() > 0; };
        if (screenStillLoading) {
            // The screen asked for its picture; the server holds the answer.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !server().requestsTo(path).empty(); }, 30000));
            EXPECT_TRUE(picturesInFlight());
            tap(screen, QStringLiteral("ShareCallback"), 1);
            EXPECT_TRUE(ShareSheet::sentRequests().isEmpty()); // it waits for the picture
            release.open();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !picturesInFlight(); }, 30000));
            EXPECT_EQ(server().requestsTo(path).size(), 1u);
            tap(screen, QStringLiteral("ShareCallback"), 1);
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !ShareSheet::sentRequests().isEmpty(); }, 30000));
        const QSize shared = ShareSheet::sentRequests().isEmpty() ? QSize() : ShareSheet::sentRequests()[0].content.image.size();
        nav->popViewControllerAnimated(false);
        flushDeletes();
        return shared;
    }

    Analytics analytics;
    QList<QUrl> played;
    ViewController *home = nullptr;
    NavigationController *nav = nullptr;
};

}

// What the article request carries for rows of lists and of topic pages, and what the row kind
// decides on the screen.
TEST_F(NewsDetailScreen, RequestFormAndRowKind)
{
    Preferences::instance().setString(QStringLiteral("token"), QStringLiteral("tok-1"));
    const QString device = DeviceIdentifiers::vendorId();
    struct Case { qint64 type; const char *zt; bool columnBox; bool backToRoot; };
    const Case cases[] = {
        {0, "0", true, true},
        {1, "1", false, false},
        {2, "0", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        server().clearRequests();
        auto *middle = new ViewController;
        nav->pushViewController(middle, false);
        auto *screen = open(News, c.type);

        const auto requests = server().requestsFor(QStringLiteral("get_news_content"));
        ASSERT_EQ(requests.size(), 1u);
        const QMap<QString, QString> expected{
            {"oauth_token", "tok-1"}, {"id", News}, {"classid", "2361"}, {"zt", c.zt}, {"deviceid", device},
            {"action", "get_news_content"}, {"mt", "1"}, {"version", "3.9"}, {"DID", device}, {"OS", "IOS"},
        };
        EXPECT_EQ(requests[0].form, expected);

        EXPECT_EQ(page(screen).contains(u"class=\"column_bar\""), c.columnBox);
        screen->backHome();
        clock.advance(NavigationController::SlideMs);
        EXPECT_EQ(nav->topViewController(), c.backToRoot ? home : middle);
        nav->popToRootViewControllerAnimated(false);
        flushDeletes();
    }
}

// Without a token or ids the fields are empty or left out.
TEST_F(NewsDetailScreen, FormWithoutTokenOrIds)
{
    GeneralNewsDetailsController screen;
    const QVariantMap form = screen.articleForm(QString(), QString(), 0);
    EXPECT_EQ(form.value(QStringLiteral("oauth_token")).toString(), QString());
    EXPECT_TRUE(form.contains(QStringLiteral("oauth_token")));
    EXPECT_FALSE(form.contains(QStringLiteral("id")));
    EXPECT_FALSE(form.contains(QStringLiteral("classid")));
}

// The page holds the decoded body at the stored scale (1.2 when none is stored); the lists of the
// reply make their blocks; pictures without an address get no view.
TEST_F(NewsDetailScreen, PageShowsTheArticleAtTheStoredScale)
{
    auto *screen = open(News);
    ASSERT_TRUE(screen->details());
    QString html = page(screen);
    EXPECT_TRUE(html.contains(u"第一艘满载冷链货柜的货轮"));
    EXPECT_TRUE(html.contains(u"initial-scale=1.2\""));
    EXPECT_TRUE(html.contains(u"用户跟帖"));
    EXPECT_TRUE(html.contains(u"相关报道"));
    EXPECT_EQ(screen->photo().size(), 3);
    EXPECT_EQ(screen->imageViews().size(), 3);

    Preferences::instance().setString(ZihaoChooseView::ScaleKey, QStringLiteral("1.39"));
    auto *video = open(Video);
    html = page(video);
    EXPECT_TRUE(html.contains(u"initial-scale=1.39\""));
    EXPECT_EQ(video->photo().size(), 3);
}

// Offline the stored copy renders without the reply's blocks; without one the page stays empty
// and nothing is said. Two online opens store one copy.
TEST_F(NewsDetailScreen, OfflineCopy)
{
    Reachability::setProbe([] { return false; });
    auto *none = open(News);
    EXPECT_EQ(pagesLoaded(none), 0);
    EXPECT_FALSE(none->details());
    EXPECT_TRUE(server().requestsFor(QStringLiteral("get_news_content")).empty());

    Reachability::setProbe({});
    open(News);
    open(News);
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_news_content")).size(), 2u);
    EXPECT_EQ(storedCopies(), 1);

    Reachability::setProbe([] { return false; });
    auto *offline = open(News);
    const QString html = page(offline);
    EXPECT_TRUE(html.contains(u"汐城港区新泊位投入运营"));
    EXPECT_TRUE(html.contains(u"第一艘满载冷链货柜的货轮"));
    EXPECT_FALSE(html.contains(u"用户跟帖"));
    EXPECT_FALSE(html.contains(u"相关报道"));
    EXPECT_FALSE(html.contains(u"猜你喜欢"));
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_news_content")).size(), 2u);
}

// A refused reply is neither shown nor kept.
TEST_F(NewsDetailScreen, RefusedReplyIsNotShownOrStored)
{
    server().onAction(QStringLiteral("get_news_content"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{{"statecode", 0}, {"message", "稿件不存在"},
                                              {"data", QJsonObject{{"ID", "1"}, {"title", "旧稿"}}}});
    });
    auto *screen = open(News);
    EXPECT_EQ(pagesLoaded(screen), 0);
    EXPECT_EQ(storedCopies(), 0);
}

// Picture taps: the page counts pictures in the article's list; the first plays the video when
// there is one; a picture without an address, an index out of range or garbage opens nothing.
TEST_F(NewsDetailScreen, PictureIndexTable)
{
    auto *plain = open(News);
    auto *video = open(Video);
    struct Case { const char *name; bool withVideo; QJsonValue data; bool player; int browserAt; };
    const Case cases[] = {
        {"plain 0", false, 0, false, 0},
        {"plain 2", false, 2, false, 2},
        {"plain as text", false, QStringLiteral("1"), false, 1},
        {"plain past the end", false, 3, false, -1},
        {"plain negative", false, -1, false, -1},
        {"plain garbage", false, QStringLiteral("x1"), false, -1},
        {"plain fraction", false, 0.5, false, -1},
        {"plain object", false, QJsonObject{{"i", 0}}, false, -1},
        {"video 0 plays", true, 0, true, -1},
        {"video 1 is the first picture", true, 1, false, 0},
        {"video 2 has no address", true, 2, false, -1},
        {"video 3 after the gap", true, 3, false, 1},
        {"video 4 is the last picture", true, 4, false, 2},
        {"video 5 past the end", true, 5, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GeneralNewsDetailsController *screen = c.withVideo ? video : plain;
        tap(screen, QStringLiteral("testObjcCallback"), c.data);
        const auto browsers = PhotoBrowser::visibleBrowsers();
        if (c.browserAt < 0) {
            EXPECT_TRUE(browsers.isEmpty());
        } else {
            ASSERT_EQ(browsers.size(), 1);
            EXPECT_EQ(browsers[0]->startIndex(), c.browserAt);
            EXPECT_EQ(browsers[0]->entries().size(), screen->imageViews().size());
            EXPECT_EQ(browsers[0]->entries()[c.browserAt].sourceView, screen->imageViews()[c.browserAt]);
        }
        for (PhotoBrowser *b : browsers)
            delete b;
        VideoPlayerViewController *player = screen->videoPlayer();
        EXPECT_EQ(bool(player), c.player);
        if (player) {
            EXPECT_TRUE(player->presentingViewController());
            const QUrl address(server().baseUrl() + QStringLiteral("/video/night-ferry.mp4"));
            EXPECT_EQ(player->contentURL(), address);
            EXPECT_EQ(played, QList<QUrl>{address});
            played.clear();
            player->done();
            clock.advance(ViewController::PresentMs);
            flushDeletes();
        }
    }
}

// An empty video address is no video: picture 0 is the first picture.
TEST_F(NewsDetailScreen, EmptyVideoAddressOpensThePhotoBrowser)
{
    auto *screen = open(News); // its videourl is ""
    tap(screen, QStringLiteral("testObjcCallback"), 0);
    EXPECT_FALSE(screen->videoPlayer());
    ASSERT_EQ(PhotoBrowser::visibleBrowsers().size(), 1);
    EXPECT_EQ(PhotoBrowser::visibleBrowsers()[0]->startIndex(), 0);
    delete PhotoBrowser::visibleBrowsers()[0];
}

// A related report loads into the same screen; one that fails leaves the page; the screen keeps
// the ids it was opened with.
TEST_F(NewsDetailScreen, RelatedReportLoadsInPlace)
{
    auto *screen = open(Video);
    const int before = pagesLoaded(screen);
    server().clearRequests();
    tap(screen, QStringLiteral("NewsCallback"), 0);
    const auto requests = server().requestsFor(QStringLiteral("get_news_content"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form.value(QStringLiteral("id")), News);
    EXPECT_EQ(pagesLoaded(screen), before + 1);
    EXPECT_EQ(screen->details()->ID, News);
    EXPECT_TRUE(page(screen).contains(u"第一艘满载冷链货柜的货轮"));
    EXPECT_EQ(screen->newsid, Video);
    EXPECT_EQ(nav->topViewController(), screen);

    // A related report the server refuses leaves the article as it was.
    server().onAction(QStringLiteral("get_news_content"), [](const RecordedRequest &) {
        return StandInReply::refused(QStringLiteral("稿件不存在"));
    });
    tap(screen, QStringLiteral("NewsCallback"), 0);
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_news_content")).size(), 2u);
    EXPECT_EQ(pagesLoaded(screen), before + 1);
    EXPECT_EQ(screen->details()->ID, News);
    for (const QJsonValue bad : {QJsonValue(7), QJsonValue(-1), QJsonValue(QStringLiteral("?"))})
        tap(screen, QStringLiteral("NewsCallback"), bad);
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_news_content")).size(), 2u);

    screen->backHome();
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(nav->topViewController(), home);
}

// Recommendations and links the reader follows open the app's web page screen; loads the page
// starts itself stay in place.
TEST_F(NewsDetailScreen, RecommendationsAndLinksOpenWebPages)
{
    using Nav = WebViewDelegate::Navigation;
    auto *screen = open(News);
    tap(screen, QStringLiteral("NewsAdCallback"), 9);
    EXPECT_EQ(nav->topViewController(), screen);
    tap(screen, QStringLiteral("NewsAdCallback"), 1);
    auto *ad = qobject_cast<ZaravevViewController *>(nav->topViewController());
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->urllink, server().baseUrl() + QStringLiteral("/web/ad.html"));
    nav->popViewControllerAnimated(false);

    // What the page asks to load: the app's own loads go ahead, a tapped web link opens a new
    // screen, a tapped mail link goes to the desktop's mail program, and nothing else leaves the
    // page.
    struct Case { const char *url; Nav type; bool loads; bool opens; bool mails = false; };
    const Case cases[] = {
        {"http://example.org/a", Nav::LinkClicked, false, true},
        {"https://example.org/b", Nav::LinkClicked, false, true},
        {"mailto:desk@example.org?subject=%E6%8A%A5%E6%96%99", Nav::LinkClicked, false, false, true},
        {"mailto:desk@example.org", Nav::Other, true, false},
        {"mailto:", Nav::LinkClicked, false, false},
        {"ftp://example.org/c", Nav::LinkClicked, false, false},
        {"file:///etc/passwd", Nav::LinkClicked, false, false},
        {"javascript:alert(1)", Nav::LinkClicked, false, false},
        {"data:text/html,<p>x</p>", Nav::LinkClicked, false, false},
        {"/web/page.html", Nav::LinkClicked, false, false},
        {"https://example.org/e", Nav::FormSubmitted, false, false},
        {"https://example.org/f", Nav::Redirect, false, false},
        {"https://example.org/g", Nav::BackForward, false, false},
        {"https://example.org/h", Nav::Reload, false, false},
        {"qrc:/pages/", Nav::Typed, true, false},
        {"http://example.org/d", Nav::Other, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        const bool loads = webOf(screen)->requestNavigation(QUrl(QString::fromLatin1(c.url)), c.type);
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(opened, c.mails ? QList<QUrl>{QUrl(QString::fromLatin1(c.url))} : QList<QUrl>{});
        auto *opened = qobject_cast<ZaravevViewController *>(nav->topViewController());
        EXPECT_EQ(bool(opened), c.opens);
        if (opened) {
            EXPECT_EQ(opened->urllink, QString::fromLatin1(c.url));
            nav->popViewControllerAnimated(false);
        }
    }
}

// Recommendation addresses come with the article reply: only web addresses open a page.
TEST_F(NewsDetailScreen, RecommendationsOpenWebAddressesOnly)
{
    const char *const addresses[] = {"file:///etc/passwd", "data:text/html,<p>x</p>", "javascript:alert(1)",
                                     "/web/ad.html", "https://web.example/ad.html"};
    const QJsonObject written = server().content().file(QStringLiteral("articles/2361001.json")).toObject();
    QJsonObject data = written.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("Content"), QString::fromLatin1(QByteArray("<p>正文</p>").toBase64()));
    data.insert(QStringLiteral("IMG"), QJsonArray());
    QJsonArray relatad;
    for (const char *address : addresses)
        relatad.append(QJsonObject{{"url", address}, {"status", "0"}, {"title", QStringLiteral("推荐")}, {"img", ""}});
    const QJsonObject reply{{"statecode", 1}, {"message", ""}, {"data", data}, {"relatad", relatad}};
    server().onAction(QStringLiteral("get_news_content"), [reply](const RecordedRequest &) { return StandInReply::json(reply); });

    auto *screen = open(News);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(addresses[i]);
        tap(screen, QStringLiteral("NewsAdCallback"), i);
        auto *opened = qobject_cast<ZaravevViewController *>(nav->topViewController());
        ASSERT_EQ(opened != nullptr, i == 4);
        if (opened) {
            EXPECT_EQ(opened->urllink, QString::fromLatin1(addresses[i]));
            nav->popViewControllerAnimated(false);
        }
    }
}

// The column link opens the column page with what the column table knows of it; comments open
// the comment list; a message for no handler is acknowledged.
TEST_F(NewsDetailScreen, ColumnCommentsAndUnknownMessages)
{
    auto *screen = open(News, 1);
    tap(screen, QStringLiteral("ToClassCallback"), QString());
    ViewController *column = nav->topViewController();
    ASSERT_EQ(ClassRegistry::classNameOf(column), QStringLiteral("DyNewsVController"));
    EXPECT_EQ(column->property("classid").toString(), QStringLiteral("2361"));
    EXPECT_EQ(column->property("headTitle").toString(), QStringLiteral("要闻"));
    EXPECT_EQ(column->property("defaults").toString(), QStringLiteral("0")); // no column record
    EXPECT_EQ(column->property("comeFrom").toString(), QStringLiteral("newsDetails"));
    EXPECT_EQ(analytics.labels(QStringLiteral("ClickNewsCollect")), QStringList{QString()});
    nav->popViewControllerAnimated(false);

    storeColumn(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("本省要闻"));
    tap(screen, QStringLiteral("ToClassCallback"), QString());
    column = nav->topViewController();
    EXPECT_EQ(column->property("defaults").toString(), QStringLiteral("1"));
    EXPECT_EQ(column->property("flag").toString(), QStringLiteral("1"));
    EXPECT_EQ(column->property("desc").toString(), QStringLiteral("本省要闻"));
    nav->popViewControllerAnimated(false);

    tap(screen, QStringLiteral("ToCommitCallback"), QString());
    ViewController *comments = nav->topViewController();
    ASSERT_EQ(ClassRegistry::classNameOf(comments), QStringLiteral("Zorvzixunpinglun"));
    EXPECT_EQ(comments->property("Id").toString(), News);
    EXPECT_EQ(comments->property("Titlename").toString(), QStringLiteral("汐城港区新泊位投入运营"));
    EXPECT_EQ(comments->property("clickFrom").toString(), QStringLiteral("topic"));
    EXPECT_EQ(comments->property("newsType").toString(), QStringLiteral("200"));
    nav->popViewControllerAnimated(false);

    // A message for no handler is acknowledged; one for a handler the screen lacks changes nothing.
    const QString id = webOf(screen)->callAppHandler(QString(), 1);
    EXPECT_EQ(webOf(screen)->replyTo(id), QJsonValue(BridgeCore::acknowledgement()));
    webOf(screen)->callAppHandler(QStringLiteral("NoSuchHandler"), 1);
    EXPECT_EQ(nav->topViewController(), screen);
}

// The page's share icons share the article's text, picture and link straight to their service
// when its program is on the device, and say so when it is not: no icon is a dead tap.
TEST_F(NewsDetailScreen, ShareIcons)
{
    auto *screen = open(News);
    using Service = ShareSheet::Service;
    struct Case { QJsonValue choice; bool installed; std::optional<Service> service; const char *notice; };
    const Case cases[] = {
        {0, true, Service::Sina, nullptr},
        {QStringLiteral("1"), true, Service::WechatSession, nullptr},
        {2, true, Service::WechatTimeline, nullptr},
        {0, false, std::nullopt, "新浪微博在本设备上不可用"},
        {1, false, std::nullopt, "微信好友在本设备上不可用"},
        {QStringLiteral("2"), false, std::nullopt, "微信朋友圈在本设备上不可用"},
        {5, true, std::nullopt, nullptr},
        {QStringLiteral("x"), true, std::nullopt, nullptr},
    };
    struct Restore { ~Restore() { SocialApps::setInstalledCheck({}); } } restore;
    const QString link = server().baseUrl() + QStringLiteral("/web/page.html?id=2361001");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice.toVariant().toString().toStdString() + (c.installed ? " installed" : " missing"));
        SocialApps::setInstalledCheck([&c](SocialApps::App) { return c.installed; });
        ShareSheet::clearSentRequests();
        const int events = analytics.eventCount(QStringLiteral("NewsDetailShare"));
        tap(screen, QStringLiteral("ShareCallback"), c.choice);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.service || !ShareSheet::sentRequests().isEmpty(); }, 5000));
        EXPECT_EQ(analytics.eventCount(QStringLiteral("NewsDetailShare")), events + 1);
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        if (c.notice) {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0]->message(), QString::fromUtf8(c.notice));
            EXPECT_EQ(alerts[0]->buttonTitle(0), QStringLiteral("关闭"));
            alerts[0]->dismissWithClickedButtonIndex(0);
            flushDeletes();
        } else {
            EXPECT_TRUE(alerts.isEmpty());
        }
        if (!c.service) {
            EXPECT_TRUE(ShareSheet::sentRequests().isEmpty());
            continue;
        }
        ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
        const ShareSheet::Request &r = ShareSheet::sentRequests()[0];
        EXPECT_EQ(r.service, *c.service);
        EXPECT_TRUE(r.content.text.startsWith(u"清晨六点，第一艘满载冷链货柜的货轮"));
        EXPECT_TRUE(r.content.text.endsWith(QStringLiteral("  ") + link + QStringLiteral("  分享自@鹭洲晨刊")));
        EXPECT_EQ(r.content.defaultUrl, link);
        EXPECT_FALSE(r.content.image.isNull()); // the article's picture, from the server
    }
}

// The services show the share's picture small: the article's large picture is decoded for that,
// whether the screen's own download of the picture is still under way when the share asks (the
// share waits for that download) or long done (the share has it decoded anew at its size).
TEST_F(NewsDetailScreen, ALargeSharePictureIsDecodedForTheServices)
{
    for (const bool screenStillLoading : {true, false}) {
        SCOPED_TRACE(screenStillLoading ? "while the screen loads the picture" : "after the screen loaded it");
        EXPECT_EQ(sharedArticlePicture(screenStillLoading),
                  LargePictureSize.scaled(PageShare::PictureBox, Qt::KeepAspectRatio));
    }
}

// Flags set by other screens are acted on once when the screen shows again.
TEST_F(NewsDetailScreen, ReappearanceFlags)
{
    auto *screen = open(News);
    const ColumnItem record = storeColumn(QStringLiteral("0"));
    ASSERT_EQ(screen->details()->ClassStore, 1);

    auto cover = [&] {
        nav->pushViewController(new ViewController, false);
        nav->popViewControllerAnimated(false);
        flushDeletes();
        Dispatch::drain(); // the favourite's write
    };
    UserMgrInfo::instance()->newsDetailColumnReload = true;
    UserMgrInfo::instance()->shoucangReload = true;
    webOf(screen)->clearScripts();
    cover();
    EXPECT_FALSE(UserMgrInfo::instance()->newsDetailColumnReload);
    EXPECT_FALSE(UserMgrInfo::instance()->shoucangReload);
    EXPECT_EQ(pageCalls(webOf(screen), QStringLiteral("dingyueCancel")).size(), 1);
    EXPECT_EQ(screen->details()->ClassStore, 0);
    EXPECT_TRUE(screen->isCollected());
    EXPECT_TRUE(screen->collectBtn()->isSelected());

    cover(); // nothing set: nothing happens again
    EXPECT_EQ(pageCalls(webOf(screen), QStringLiteral("dingyueCancel")).size(), 1);
    EXPECT_TRUE(screen->isCollected());

    DBUtils::sharedManager()->updateSingleColumnItemState(record, QStringLiteral("dingyue"));
    UserMgrInfo::instance()->newsDetailColumnReload = true;
    cover();
    EXPECT_EQ(pageCalls(webOf(screen), QStringLiteral("dingyueSucess")).size(), 1);
    EXPECT_EQ(screen->details()->ClassStore, 1);
}

// The first article ever opened shows the guide over its own screen, which leaves after 5 s or a
// tap and never shows again.
TEST_F(NewsDetailScreen, FirstOpenGuide)
{
    Preferences::instance().remove(GeneralNewsDetailsController::GuideKey);
    auto *first = open(News);
    QPointer<QWidget> guide = first->guideBackdrop();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->parentWidget(), first->view());
    EXPECT_EQ(guide->geometry(), first->view()->rect());
    clock.advance(GeneralNewsDetailsController::GuideMs - 1);
    EXPECT_TRUE(guide && !guide->isHidden());
    clock.advance(1);
    flushDeletes();
    EXPECT_FALSE(guide);
    EXPECT_FALSE(open(News)->guideBackdrop());

    Preferences::instance().remove(GeneralNewsDetailsController::GuideKey);
    auto *again = open(News);
    guide = again->guideBackdrop();
    ASSERT_TRUE(guide);
    QTest::mouseClick(again->guideView(), Qt::LeftButton);
    flushDeletes();
    EXPECT_FALSE(guide);
}

// The guide goes with its article: it slides in and out with it, never standing over the screen
// below (where its ring would circle whatever lies there), and leaves when the article is left.
TEST_F(NewsDetailScreen, TheGuideGoesWithItsArticle)
{
    Preferences::instance().remove(GeneralNewsDetailsController::GuideKey);
    auto *screen = qobject_cast<GeneralNewsDetailsController *>(
        ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
    ASSERT_TRUE(screen);
    screen->newsid = News;
    screen->classid = QStringLiteral("2361");
    nav->pushViewController(screen, true);
    Dispatch::drain();
    QPointer<QWidget> guide = screen->guideBackdrop();
    ASSERT_TRUE(guide);
    const auto onScreen = [](QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    clock.advance(NavigationController::SlideMs / 2);
    ASSERT_GT(screen->view()->x(), 0); // half way in
    EXPECT_EQ(onScreen(guide), onScreen(screen->view()));
    clock.advance(NavigationController::SlideMs);

    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    clock.advance(NavigationController::SlideMs / 2);
    EXPECT_TRUE(!guide || guide->isHidden() || onScreen(guide) == onScreen(screen->view()));
    clock.advance(NavigationController::SlideMs);
    flushDeletes();
    EXPECT_EQ(nav->topViewController(), home);
    EXPECT_FALSE(guide);
}
