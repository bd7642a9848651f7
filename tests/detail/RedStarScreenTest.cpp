// The partner ("red-star") article screen against the stand-in server: its form, its page, and
// likes that count only once the server took them.
#include "DBHelper/NewsDetailDao.h"
#include "detail/HandleNewsDetail.h"
#include "detail/VadOvovNewsDetailsController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/StackedScreenTest.h"
#include "support/PageScripts.h"
#include "utils/ApplicationUtils.h"
#include "utils/ToastOverlay.h"

#include <QTest>
#include <QWebEngineView>
#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

namespace {

const QString RedStar = QStringLiteral("2361014"); // support "41"; related, recommendations, comments
const QString Ferry = QStringLiteral("2361004");   // its related report, support "12"
const QString Column = QStringLiteral("2361");

class RedStarScreen : public StackedScreenTest
{
protected:
    // As the router opens a partner row: the screen by class name, its ids, a push.
    VadOvovNewsDetailsController *open(const QString &id = RedStar)
    {
        auto *screen = qobject_cast<VadOvovNewsDetailsController *>(
            ClassRegistry::create(QStringLiteral("VadOvovNewsDetailsController")));
        EXPECT_TRUE(screen);
        screen->setProperty("newsid", id);
        screen->setProperty("classid", Column);
        nav->pushViewController(screen, false);
        Dispatch::drain();
        finishPageLoad(screen->web(), HandleNewsDetail::pageBaseUrl());
        return screen;
    }
    static FakeWebView *webOf(GeneralNewsDetailsController *screen)
    {
        return qobject_cast<FakeWebView *>(screen->web());
    }
    static QString page(GeneralNewsDetailsController *screen) { return lastPage(screen->web()); }
    void tapLike(GeneralNewsDetailsController *screen)
    {
        webOf(screen)->callAppHandler(QStringLiteral("ZanCallback"), QString(), false);
        Dispatch::drain();
    }
    static QStringList toasts(GeneralNewsDetailsController *screen)
    {
        QStringList texts;
        for (ToastOverlay *t : screen->view()->findChildren<ToastOverlay *>())
            texts << t->text();
        return texts;
    }
    // The like rows as stored: "news id/column id/type".
    static QStringList likeRows()
    {
        NewsDetailDao::isNewsDetailZan(QString(), QString(), QString()); // makes the table
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString());
        SQLite::Statement st(db, "SELECT idstr, classidstr, newstype FROM qel_news_detail_zan");
        QStringList rows;
        while (st.executeStep())
            rows << QStringList{QString::fromStdString(st.getColumn(0).getString()),
                                QString::fromStdString(st.getColumn(1).getString()),
                                QString::fromStdString(st.getColumn(2).getString())}
                        .join(u'/');
        return rows;
    }
    // A new data folder and server, for a case that must not see the likes of the one before.
    void restart()
    {
        nav->popToRootViewControllerAnimated(false);
        flushDeletes();
        m_server->stop();
        ImageDownloader::instance().reset();
        m_data.reset();
        m_data = std::make_unique<FreshDataFolder>();
        m_server = std::make_unique<StandInServer>();
        ASSERT_GT(m_server->start(0), 0);
        pointAppAt(*m_server);
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    }
    QStringList likePosts() const
    {
        QStringList ids;
        for (const RecordedRequest &r : m_server->requestsFor(QStringLiteral("set_cenying_zan"))) {
            EXPECT_EQ(r.form.value(QStringLiteral("version")), QStringLiteral("3.9"));
            ids << r.form.value(QStringLiteral("id"));
        }
        return ids;
    }
};

}

// The form has `mt` but no `deviceid`; the page keeps related reports and the like cell, and
// leaves out recommendations and comments even though the reply has them.
TEST_F(RedStarScreen, FormAndPage)
{
    Preferences::instance().setString(QStringLiteral("token"), QStringLiteral("tok-9"));
    auto *screen = open();
    const QString device = DeviceIdentifiers::vendorId();
    const auto requests = server().requestsFor(QStringLiteral("get_news_content"));
    ASSERT_EQ(requests.size(), 1u);
    const QMap<QString, QString> expected{
        {"oauth_token", "tok-9"}, {"id", RedStar}, {"classid", Column}, {"zt", "0"}, {"DID", device},
        {"OS", "IOS"}, {"action", "get_news_content"}, {"mt", "1"}, {"version", "3.9"},
    };
    EXPECT_EQ(requests[0].form, expected);

    const QString html = page(screen);
    EXPECT_TRUE(html.contains(u"枫渡出台稳就业十二条措施"));
    EXPECT_TRUE(html.contains(u"相关报道"));
    EXPECT_TRUE(html.contains(u"onclick=\"onClickZan();\""));
    EXPECT_FALSE(html.contains(u"猜你喜欢"));
    EXPECT_FALSE(html.contains(u"用户跟帖"));
    EXPECT_FALSE(screen->article().relatad);
    EXPECT_FALSE(screen->article().comment);

    // No bottom bar: the page reaches the bottom; the favourite sits in the top bar.
    EXPECT_EQ(screen->web()->geometry().bottom() + 1, Screen::height());
    EXPECT_FALSE(screen->commentEntryButton());
    EXPECT_FALSE(screen->commentListButton());
    ASSERT_TRUE(screen->collectBtn());
    EXPECT_LT(screen->collectBtn()->geometry().bottom(), GeneralNewsDetailsController::TopBarHeight);
    EXPECT_LT(screen->scaleButton()->x(), screen->collectBtn()->x());
}

// A like goes to the server first. Accepted: the page and the article count one more, the like is
// stored under the article's ids, and further taps do nothing. Offline or failed: the reader is
// told, nothing is counted or stored, and a later tap tries again.
TEST_F(RedStarScreen, LikeTable)
{
    // Each failure happens once; the tap after it goes through.
    auto refuseOnce = [](const StandInReply &reply) {
        return [reply](StandInServer &s) {
            auto failed = std::make_shared<bool>(false);
            s.onAction(QStringLiteral("set_cenying_zan"), [reply, failed](const RecordedRequest &) {
                return std::exchange(*failed, true) ? StandInReply::ok(QStringLiteral("点赞成功")) : reply;
            });
        };
    };
    struct Case {
        const char *name;
        bool withSupport;
        std::function<void(StandInServer &)> fail; // none: the first like is accepted
        QString failure;
        int postsOfTheFailure;
        const char *pageCount, *modelCount;
    };
    const Case cases[] = {
        {"accepted", true, {}, {}, 0, "42", "42"},
        {"no support", false, {}, {}, 0, "", "1"},
        {"offline", true, [](StandInServer &) { Reachability::setProbe([] { return false; }); },
         QStringLiteral("当前网络不可用，请检查网络连接状态!"), 0, "42", "42"},
        {"refused", true, refuseOnce(StandInReply::refused(QStringLiteral("点赞太频繁"))),
         QStringLiteral("点赞太频繁"), 1, "42", "42"},
        {"refused without message", true, refuseOnce(StandInReply::refused(QString())),
         QStringLiteral("当前网络异常，请检查网络设置"), 1, "42", "42"},
        {"server error", true, refuseOnce(StandInReply::raw("oops", "text/html", 500)),
         QStringLiteral("当前网络异常，请检查网络设置"), 1, "42", "42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        if (!c.withSupport) {
            server().onAction(QStringLiteral("get_news_content"), [](const RecordedRequest &) {
                return StandInReply::json(QJsonObject{
                    {"statecode", 1},
                    {"data", QJsonObject{{"ID", RedStar}, {"ClassID", Column}, {"title", "未计点赞的稿件"},
                                         {"Content", QString::fromLatin1(QByteArray("<p>正文</p>").toBase64())}}}});
            });
        }
        auto *screen = open();
        FakeWebView *web = webOf(screen);

        if (c.fail) {
            c.fail(server());
            tapLike(screen);
            EXPECT_EQ(toasts(screen), QStringList{c.failure});
            EXPECT_TRUE(pageCalls(web, QStringLiteral("zanSucess")).isEmpty());
            EXPECT_EQ(screen->details()->support, c.withSupport ? std::optional<QString>(QStringLiteral("41"))
                                                                : std::nullopt);
            EXPECT_TRUE(likeRows().isEmpty());
            EXPECT_EQ(likePosts().size(), c.postsOfTheFailure);
            EXPECT_FALSE(screen->isLike());
            EXPECT_FALSE(screen->isLiking());
            Reachability::setProbe({});
            clock.advance(ApplicationUtils::kToastMs);
            flushDeletes();
            server().clearRequests();
        }

        // Two quick taps: the second comes while the first is on its way and does nothing.
        web->callAppHandler(QStringLiteral("ZanCallback"), QString(), false);
        EXPECT_TRUE(screen->isLiking());
        tapLike(screen);
        EXPECT_EQ(pageCalls(web, QStringLiteral("zanSucess")), QStringList{QString::fromLatin1(c.pageCount)});
        EXPECT_EQ(screen->details()->support, QString::fromLatin1(c.modelCount));
        EXPECT_EQ(likeRows(), QStringList{RedStar + u'/' + Column + u'/'});
        EXPECT_EQ(likePosts(), QStringList{RedStar});
        EXPECT_TRUE(screen->isLike());
        EXPECT_TRUE(toasts(screen).isEmpty());

        // Once liked, the screen takes no more likes.
        tapLike(screen);
        EXPECT_EQ(pageCalls(web, QStringLiteral("zanSucess")).size(), 1);
        EXPECT_EQ(likeRows().size(), 1);
        EXPECT_EQ(likePosts().size(), 1);
    }
}

// A liked article opens with the cell drawn liked and nothing to tap; the count shown is its own.
TEST_F(RedStarScreen, ReopenedLikedArticle)
{
    tapLike(open());
    const QString html = page(open());
    EXPECT_TRUE(html.contains(u"url(praise.png)"));
    EXPECT_FALSE(html.contains(u"onClickZan();\""));
    EXPECT_TRUE(html.contains(u"<div id=\"sub_word\"><a>42</a>")); // the server's count, the reader's like among them
}

// The reader leaves while the like is on its way: the server took it, so it is kept, and the
// article opens liked (it cannot be liked, and counted, a second time).
TEST_F(RedStarScreen, LikeTakenAfterTheScreenLeftIsKept)
{
    auto *screen = open();
    webOf(screen)->callAppHandler(QStringLiteral("ZanCallback"), QString(), false);
    nav->popViewControllerAnimated(false);
    flushDeletes();
    Dispatch::drain();
    EXPECT_EQ(likePosts(), QStringList{RedStar});
    EXPECT_EQ(likeRows(), QStringList{RedStar + u'/' + Column + u'/'});
    EXPECT_FALSE(page(open()).contains(u"onClickZan();\""));
}

// After a related report was loaded in place, a like is the shown article's: posted and stored
// under its ids, so the page finds it when the article is built again.
TEST_F(RedStarScreen, LikeOfARelatedReportUsesItsIds)
{
    auto *screen = open();
    webOf(screen)->callAppHandler(QStringLiteral("NewsCallback"), 0, false);
    Dispatch::drain();
    ASSERT_EQ(screen->details()->ID, Ferry);
    EXPECT_EQ(screen->newsid, RedStar);

    tapLike(screen);
    EXPECT_EQ(likePosts(), QStringList{Ferry});
    EXPECT_EQ(likeRows(), QStringList{Ferry + u'/' + Column + u'/'});
    EXPECT_EQ(pageCalls(webOf(screen), QStringLiteral("zanSucess")), QStringList{QStringLiteral("13")});
    EXPECT_FALSE(NewsDetailDao::isNewsDetailZan(RedStar, Column, QString()));

    screen->showWebViewContent(1.2);
    EXPECT_FALSE(page(screen).contains(u"onClickZan();\""));
}

// A look at a liked article in the real page engine: the like goes through the page's own cell.
TEST_F(RedStarScreen, ScreenshotOfALikedArticle)
{
    WebView::setFactory({});
    auto *screen = open();
    nav->view()->show();
    ASSERT_TRUE(waitForEngine([&] { return screen->javascriptBridge()->pageReady(); }) && waitForLaidOut(*screen->web()))
        << "the web engine did not start";
    ASSERT_TRUE(tapInPage(*screen->web(), qobject_cast<EngineWebView *>(screen->web())->engineView()->focusProxy(),
                          QStringLiteral("[onclick=\"onClickZan();\"]")));
    ASSERT_TRUE(waitForEngine([&] {
        Dispatch::drain();
        return screen->isLike();
    }));
    EXPECT_TRUE(waitForScript(*screen->web(), QStringLiteral("document.getElementById('sub_word').textContent"),
                              QStringLiteral("42")));
    evaluateNow(*screen->web(), QStringLiteral("document.getElementById('sub_word').scrollIntoView()"));
    waitForPagesDrawn(nav->view());
    EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("red-star-article-liked.png"))));
}
