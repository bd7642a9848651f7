// The leader page with its biography tab, against the stand-in server with fake page views.
#include "affairs/XZDetailViewController.h"
#include "detail/HandleNewsDetail.h"
#include "detail/XZIntroduceViewController.h"
#include "detail/ZihaoChooseView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/PagedScrollView.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/StackedScreenTest.h"
#include "shell/ZaravevViewController.h"
#include "support/PageScripts.h"
#include "utils/UserMgrInfo.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString Leader = QStringLiteral("801"); // comments, related (leader 802), a recommendation

class LeaderPage : public StackedScreenTest
{
protected:
    void TearDown() override
    {
        UserMgrInfo::instance()->showComment = false;
        StackedScreenTest::TearDown();
    }

    // As the leaders' column opens a leader: by class name, with the leader, pushed.
    XZDetailViewController *open(const QString &id = Leader)
    {
        auto *page = qobject_cast<XZDetailViewController *>(ClassRegistry::create(QStringLiteral("XZDetailViewController")));
        EXPECT_TRUE(page);
        page->leaderModel.ID = id;
        page->leaderModel.KeyWords = QStringLiteral("林望舒 汐城市市长");
        page->leaderModel.absContent = QStringLiteral("主持市政府全面工作。");
        page->setProperty("classid", QStringLiteral("2637"));
        nav->pushViewController(page, false);
        Dispatch::drain();
        finishPageLoad(page->introduceVC()->web(), HandleNewsDetail::pageBaseUrl());
        return page;
    }
    static FakeWebView *webOf(XZDetailViewController *page)
    {
        return qobject_cast<FakeWebView *>(page->introduceVC()->web());
    }
    static QStringList pages(XZDetailViewController *page) { return builtPages(page->introduceVC()->web()); }
    static QString lastPage(XZDetailViewController *page) { return StackedScreenTest::lastPage(page->introduceVC()->web()); }
    void tap(XZDetailViewController *page, const QString &handler, const QJsonValue &data = QString())
    {
        webOf(page)->callAppHandler(handler, data, false);
        Dispatch::drain();
    }
};

}

// Building the page asks for the biography once, by the leader's id and without a column, while
// the first tab is still showing; turning between the tabs, by button or swipe, loads nothing.
TEST_F(LeaderPage, BiographyIsAskedForOnceWhileThePageIsBuilt)
{
    auto *page = open();
    const QString device = DeviceIdentifiers::vendorId();
    const auto requests = server().requestsFor(QStringLiteral("get_leader_info"));
    ASSERT_EQ(requests.size(), 1u);
    const QMap<QString, QString> expected{
        {"oauth_token", ""}, {"id", Leader}, {"zt", "0"}, {"deviceid", device}, {"action", "get_leader_info"},
        {"mt", "1"}, {"version", "3.9"}, {"DID", device}, {"OS", "IOS"},
    };
    EXPECT_EQ(requests[0].form, expected);
    EXPECT_TRUE(page->lingdaoBtn()->isSelected());
    EXPECT_FALSE(page->szBtn()->isSelected());
    EXPECT_EQ(page->contentView()->contentOffset(), QPoint(0, 0));

    // The biography: its body, comments, related and recommended items; no title, share icons,
    // column box or bars.
    const int w = Screen::width(), h = Screen::height() - XZDetailViewController::PagesY;
    EXPECT_EQ(page->introduceVC()->view()->geometry(), QRect(w, 0, w, h));
    EXPECT_EQ(page->introduceVC()->web()->geometry(), QRect(0, 0, w, h));
    const QString html = lastPage(page);
    EXPECT_TRUE(html.contains(u"早年在枫渡县农村信用社工作"));
    for (const char16_t *block : {u"用户跟帖", u"相关报道", u"猜你喜欢"})
        EXPECT_TRUE(html.contains(QStringView(block))) << QString::fromUtf16(block).toStdString();
    EXPECT_FALSE(html.contains(u"林望舒同志简历"));
    EXPECT_FALSE(html.contains(u"分享到"));
    EXPECT_FALSE(html.contains(u"class=\"column_bar\""));
    EXPECT_FALSE(page->introduceVC()->backButton());
    EXPECT_FALSE(page->introduceVC()->collectBtn());
    EXPECT_EQ(page->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("林望舒 汐城市市长"));

    page->llAction();
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(page->contentView()->contentOffset(), QPoint(w, 0));
    EXPECT_TRUE(page->szBtn()->isSelected());
    EXPECT_FALSE(page->lingdaoBtn()->isSelected());
    page->xgAction();
    clock.advance(ScrollView::SettleMs);
    EXPECT_EQ(page->contentView()->contentOffset(), QPoint(0, 0));
    EXPECT_TRUE(page->lingdaoBtn()->isSelected());

    // A swipe that comes to rest on a page selects its tab.
    page->contentView()->setContentOffset(QPoint(w, 0), true);
    clock.advance(ScrollView::SettleMs);
    EXPECT_TRUE(page->szBtn()->isSelected());
    page->contentView()->setContentOffset(QPoint(0, 0), true);
    clock.advance(ScrollView::SettleMs);
    EXPECT_TRUE(page->lingdaoBtn()->isSelected());

    Dispatch::drain();
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_leader_info")).size(), 1u);
    EXPECT_EQ(pages(page).size(), 1);

    page->backHome();
    clock.advance(NavigationController::SlideMs);
    EXPECT_EQ(nav->topViewController(), home);
}

// A reply without lists makes a page of the body alone.
TEST_F(LeaderPage, ReplyWithoutListsShowsTheBodyAlone)
{
    server().onAction(QStringLiteral("get_leader_info"), [](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{
            {"statecode", 1},
            {"data", QJsonObject{{"ID", Leader}, {"title", "简历"},
                                 {"Content", QString::fromLatin1(QStringLiteral("<p>简历正文</p>").toUtf8().toBase64())}}}});
    });
    const QString html = lastPage(open());
    EXPECT_TRUE(html.contains(u"简历正文"));
    for (const char16_t *block : {u"用户跟帖", u"相关报道", u"猜你喜欢"})
        EXPECT_FALSE(html.contains(QStringView(block))) << QString::fromUtf16(block).toStdString();
}

// Offline the tab stays empty, also for a leader shown before: biographies are never kept.
TEST_F(LeaderPage, OfflineShowsNothingEvenForALeaderSeenBefore)
{
    ASSERT_EQ(pages(open()).size(), 1);
    Reachability::setProbe([] { return false; });
    auto *offline = open();
    EXPECT_TRUE(pages(offline).isEmpty());
    EXPECT_FALSE(offline->introduceVC()->details());
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_leader_info")).size(), 1u);
}

// What the biography opens goes over the leader page, on the stack that shows it; back returns to
// the leader page with the biography still there. A related item is fetched as a biography, in
// place.
TEST_F(LeaderPage, WhatTheBiographyOpensGoesOverTheLeaderPage)
{
    auto *page = open();
    page->llAction();
    clock.advance(ScrollView::SettleMs);

    auto back = [&] {
        nav->popViewControllerAnimated(false);
        flushDeletes();
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_TRUE(page->szBtn()->isSelected());
        EXPECT_TRUE(lastPage(page).contains(u"早年在枫渡县农村信用社工作"));
    };

    tap(page, QStringLiteral("ToCommitCallback"));
    ViewController *comments = nav->topViewController();
    ASSERT_EQ(ClassRegistry::classNameOf(comments), QStringLiteral("Zorvzixunpinglun"));
    EXPECT_EQ(comments->property("Id").toString(), Leader);
    EXPECT_EQ(comments->property("Titlename").toString(), QStringLiteral("林望舒同志简历"));
    EXPECT_EQ(comments->property("clickFrom").toString(), QStringLiteral("comment"));
    EXPECT_EQ(comments->property("newsType").toString(), QStringLiteral("200"));
    EXPECT_EQ(comments->property("pushType").toString(), QStringLiteral("2"));
    back();

    tap(page, QStringLiteral("NewsAdCallback"), 0);
    auto *recommended = qobject_cast<ZaravevViewController *>(nav->topViewController());
    ASSERT_TRUE(recommended);
    EXPECT_EQ(recommended->urllink, server().baseUrl() + QStringLiteral("/web/page.html?r=801"));
    back();

    EXPECT_FALSE(webOf(page)->requestNavigation(QUrl(QStringLiteral("https://example.org/bio"))));
    auto *link = qobject_cast<ZaravevViewController *>(nav->topViewController());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->urllink, QStringLiteral("https://example.org/bio"));
    back();

    server().clearRequests();
    tap(page, QStringLiteral("NewsCallback"), 0);
    const auto requests = server().requestsFor(QStringLiteral("get_leader_info"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form.value(QStringLiteral("id")), QStringLiteral("802"));
    EXPECT_FALSE(requests[0].form.contains(QStringLiteral("classid")));
    EXPECT_TRUE(lastPage(page).contains(u"长期从事水利和城市建设工作"));
    EXPECT_EQ(nav->topViewController(), page);
}

// The biography gets no appearance notices: flags meant for article screens stay for them.
TEST_F(LeaderPage, BiographyLeavesTheArticleFlagsAlone)
{
    UserMgrInfo::instance()->showComment = true;
    auto *page = open();
    nav->pushViewController(new ViewController, false);
    nav->popViewControllerAnimated(false);
    flushDeletes();
    EXPECT_EQ(page->introduceVC()->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_TRUE(UserMgrInfo::instance()->showComment);
}

// A text size chosen on an article screen applies to the next leader page, not to one open.
TEST_F(LeaderPage, TextSizeChosenElsewhereAppliesToTheNextPage)
{
    auto *before = open();
    EXPECT_TRUE(lastPage(before).contains(u"initial-scale=1.2\""));
    auto *article = qobject_cast<GeneralNewsDetailsController *>(
        ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
    article->newsid = QStringLiteral("2361001");
    article->classid = QStringLiteral("2361");
    nav->pushViewController(article, false);
    Dispatch::drain();
    article->ZihaoChooseView(2);
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.6"));

    EXPECT_EQ(pages(before).size(), 1);
    EXPECT_TRUE(lastPage(open()).contains(u"initial-scale=1.6\""));
}

// A look at the leader page on its biography tab, in the real page engine.
TEST_F(LeaderPage, ScreenshotOfTheBiographyTab)
{
    WebView::setFactory({});
    auto *page = open();
    nav->view()->show();
    page->llAction();
    clock.advance(ScrollView::SettleMs);
    XZIntroduceViewController *bio = page->introduceVC();
    ASSERT_TRUE(waitForEngine([&] { return bio->javascriptBridge()->pageReady(); }))
        << "the web engine did not start";
    EXPECT_TRUE(waitForScript(*bio->web(), QStringLiteral("document.body.textContent.indexOf('农村信用社') >= 0"), true));
    waitForPagesDrawn(nav->view());
    EXPECT_TRUE(nav->view()->grab().save(testOutputPath(QStringLiteral("leader-page-biography.png"))));
}
