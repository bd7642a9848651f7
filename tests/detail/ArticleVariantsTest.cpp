// The family of article screens side by side: what each asks for, which page it builds, which
// page handlers it answers, how it counts pictures and how it goes back.
#include "ArticleScreenTest.h"

#include "detail/ColumnNewsDetailsController.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "shell/ZaravevViewController.h"
#include "support/TapPlaces.h"
#include "ui/EaseBlankPageView.h"
#include "ui/HudOverlay.h"
#include "ui/ViewCommon.h"

namespace {

const QStringList AllHandlers{"testObjcCallback", "NewsCallback", "NewsAdCallback", "DingyueCallback",
                              "ToCommitCallback", "ToClassCallback", "ShareCallback"};

enum class Kind { Ordinary, Column, RedStar, Biography };

GeneralNewsDetailsController *make(Kind kind)
{
    using Variant = GeneralNewsDetailsController::Variant;
    switch (kind) {
    case Kind::Ordinary: return new GeneralNewsDetailsController;
    case Kind::Column: return new ColumnNewsDetailsController;
    case Kind::RedStar: return new GeneralNewsDetailsController(Variant::redStar());
    case Kind::Biography: return new GeneralNewsDetailsController(Variant::biography());
    }
    return nullptr;
}

enum class Back { ToRoot, PopOne, None };

class ArticleVariants : public ArticleScreenTest
{
protected:
    void SetUp() override
    {
        ArticleScreenTest::SetUp();
        // The leader's biography comes as an article does.
        const auto article = NetRequestUtils::requestServerByPost(
            contentScriptUrl(), {{"action", "get_news_content"}, {"id", News}, {"classid", Column}});
        ASSERT_TRUE(article);
        server().onAction(QStringLiteral("get_leader_info"), [reply = *article](const RecordedRequest &) {
            return StandInReply::json(reply);
        });
    }
};

}

TEST_F(ArticleVariants, Table)
{
    Preferences::instance().setString(QStringLiteral("token"), QStringLiteral("tok-1"));
    const QString d = DeviceIdentifiers::vendorId();
    using Form = QMap<QString, QString>;
    struct Case {
        const char *name;
        Kind kind;
        qint64 type;
        QString classId;
        Form form;
        bool columnBox, commentsBox;
        QStringList handlers;
        Back back;
    };
    const Case cases[] = {
        {"ordinary", Kind::Ordinary, 0, Column,
         Form{{"oauth_token", "tok-1"}, {"id", News}, {"classid", Column}, {"zt", "0"}, {"deviceid", d},
              {"action", "get_news_content"}, {"mt", "1"}, {"version", "3.9"}, {"DID", d}, {"OS", "IOS"}},
         true, true, AllHandlers, Back::ToRoot},
        {"ordinary, topic row", Kind::Ordinary, 1, Column,
         Form{{"oauth_token", "tok-1"}, {"id", News}, {"classid", Column}, {"zt", "1"}, {"deviceid", d},
              {"action", "get_news_content"}, {"mt", "1"}, {"version", "3.9"}, {"DID", d}, {"OS", "IOS"}},
         false, true, AllHandlers, Back::PopOne},
        {"column", Kind::Column, 0, Column,
         Form{{"oauth_token", "tok-1"}, {"id", News}, {"classid", Column}, {"zt", "0"},
              {"action", "get_news_content"}, {"version", "3.9"}, {"DID", d}, {"OS", "IOS"}},
         false, false, {"testObjcCallback", "NewsCallback", "NewsAdCallback", "ShareCallback"}, Back::PopOne},
        {"column, topic favourite", Kind::Column, 1, Column,
         Form{{"oauth_token", "tok-1"}, {"id", News}, {"classid", Column}, {"zt", "1"},
              {"action", "get_news_content"}, {"version", "3.9"}, {"DID", d}, {"OS", "IOS"}},
         false, false, {"testObjcCallback", "NewsCallback", "NewsAdCallback", "ShareCallback"}, Back::PopOne},
        {"red star", Kind::RedStar, 0, Column,
         Form{{"oauth_token", "tok-1"}, {"id", News}, {"classid", Column}, {"zt", "0"},
              {"action", "get_news_content"}, {"mt", "1"}, {"version", "3.9"}, {"DID", d}, {"OS", "IOS"}},
         true, false, {"testObjcCallback", "NewsCallback", "DingyueCallback", "ToClassCallback", "ShareCallback"},
         Back::ToRoot},
        {"biography", Kind::Biography, 0, QString(),
         Form{{"oauth_token", "tok-1"}, {"id", News}, {"zt", "0"}, {"deviceid", d}, {"action", "get_leader_info"},
              {"mt", "1"}, {"version", "3.9"}, {"DID", d}, {"OS", "IOS"}},
         false, true, {"testObjcCallback", "NewsCallback", "NewsAdCallback", "ToCommitCallback"}, Back::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        auto *middle = new ViewController;
        nav->pushViewController(middle, false);
        auto *screen = open(make(c.kind), News, c.type, c.classId);

        const auto requests = server().requestsFor(c.form.value("action"));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].form, c.form);

        ASSERT_TRUE(screen->details());
        const QString html = page(screen);
        EXPECT_EQ(html.contains(u"class=\"column_bar\""), c.columnBox);
        EXPECT_EQ(html.contains(u"用户跟帖"), c.commentsBox); // the reply carries comments
        for (const QString &h : AllHandlers)
            EXPECT_EQ(screen->javascriptBridge()->hasHandler(h), c.handlers.contains(h)) << h.toStdString();

        EXPECT_EQ(bool(screen->backButton()), c.back != Back::None);
        if (c.back != Back::None) {
            QTest::mouseClick(screen->backButton(), Qt::LeftButton);
            clock.advance(NavigationController::SlideMs);
            EXPECT_EQ(nav->topViewController(), c.back == Back::ToRoot ? home : middle);
        }
        nav->popToRootViewControllerAnimated(false);
        flushDeletes();
    }
}

// Every member counts pictures as the page does, in the article's list: the picture after one
// without an address opens on itself, not on its neighbour.
TEST_F(ArticleVariants, PictureIndexRule)
{
    for (const Kind kind : {Kind::Ordinary, Kind::Column, Kind::RedStar}) {
        SCOPED_TRACE(int(kind));
        auto *screen = open(make(kind), Video); // a video first, then pictures with a gap at 2
        tap(screen, QStringLiteral("testObjcCallback"), 3);
        const auto browsers = PhotoBrowser::visibleBrowsers();
        ASSERT_EQ(browsers.size(), 1);
        EXPECT_EQ(browsers[0]->startIndex(), 1);
        EXPECT_EQ(browsers[0]->entries()[1].sourceView, screen->imageViews()[1]);
        qDeleteAll(browsers);
    }
}

// Opened from a push, the column article is the root of its own presentation and back closes it
// all; opened from a list it pops one screen, whatever the row.
TEST_F(ArticleVariants, ColumnArticleFromAPushClosesItsPresentation)
{
    auto *screen = new ColumnNewsDetailsController;
    screen->newsid = News;
    screen->classid = Column;
    screen->classFrom = QStringLiteral("1");
    auto *modal = new NavigationController(screen);
    home->presentViewController(modal, false);
    Dispatch::drain();
    ASSERT_TRUE(screen->details());
    screen->entryCommentListAction(); // the comment list goes onto the presentation
    EXPECT_EQ(modal->viewControllers().size(), 2);
    modal->popViewControllerAnimated(false);

    screen->backHome();
    clock.advance(ViewController::PresentMs);
    EXPECT_FALSE(home->presentedViewController());
}

// The column article's own ways: favourite at the right edge, a grey wait indicator, the article
// built anew under a recommendation's page, and a column change elsewhere left for the next
// ordinary article.
TEST_F(ArticleVariants, ColumnArticleDifferences)
{
    auto *ordinary = openNews(News);
    auto *column = open(new ColumnNewsDetailsController, News);

    Button *list = column->commentListButton();
    Button *favourite = column->collectBtn();
    EXPECT_EQ(favourite->x(), column->view()->width() - favourite->width() - 10);
    EXPECT_EQ(favourite->y(), list->y());
    EXPECT_EQ(ordinary->collectBtn()->x(), ordinary->commentListButton()->geometry().right() + 1 + 10);
    EXPECT_EQ(column->activityIndicator()->style(), ActivityIndicator::Style::Gray);
    EXPECT_EQ(ordinary->activityIndicator()->style(), ActivityIndicator::Style::White);

    const int pages = int(webOf(column)->loadedHtml().size());
    tap(column, QStringLiteral("NewsAdCallback"), 1);
    EXPECT_TRUE(qobject_cast<ZaravevViewController *>(nav->topViewController()));
    EXPECT_EQ(webOf(column)->loadedHtml().size(), pages + 1);
    nav->popViewControllerAnimated(false);

    UserMgrInfo::instance()->newsDetailColumnReload = true;
    nav->pushViewController(new ViewController, false);
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(UserMgrInfo::instance()->newsDetailColumnReload);
}

// Every control of the bars has a place to tap at least 44 points square that takes no tap from
// its neighbours, on the small and the large phone; a tap on the place beside a picture acts.
TEST_F(ArticleVariants, BarControlsHaveFullPlacesToTap)
{
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, Screen::Large}) {
        Screen::setSize(size);
        nav->view()->resize(size);
        for (const Kind kind : {Kind::Ordinary, Kind::Column}) {
            SCOPED_TRACE(std::to_string(size.width()) + " kind " + std::to_string(int(kind)));
            auto *screen = open(make(kind), News);
            expectFullPlacesToTap({screen->backButton(), screen->scaleButton(), screen->shareButton(),
                                   screen->commentEntryButton(), screen->commentListButton(), screen->collectBtn()});
            // The place's far corner, off the picture, still goes back.
            const QRect place = HitArea::of(screen->backButton());
            QWidget *bar = screen->backButton()->parentWidget();
            ASSERT_NE(bar->childAt(place.bottomRight()), screen->backButton());
            Finger(bar).tap(place.bottomRight(), bar);
            clock.advance(NavigationController::SlideMs);
            EXPECT_EQ(nav->topViewController(), home);
            flushDeletes();
        }
    }
}

// An article the server refuses, or does not answer, leaves an empty page that says why: the
// reply's message, else a plain "not loaded"; the notice lets taps through, so back still works.
TEST_F(ArticleVariants, RefusedOrUnansweredArticleSaysWhy)
{
    struct Reply { const char *name; Behaviour behaviour; QString told; };
    const Reply replies[] = {
        {"refused", Behaviour::fixed(StandInReply::refused(QStringLiteral("稿件不存在"))), QStringLiteral("稿件不存在")},
        {"refused without a word", Behaviour::fixed(StandInReply::refused(QString())),
         GeneralNewsDetailsController::NotLoadedText},
        {"accepted without the article", Behaviour::fixed(StandInReply::ok()), GeneralNewsDetailsController::NotLoadedText},
        {"status 500", Behaviour::status500(), GeneralNewsDetailsController::NotLoadedText},
        {"not JSON", Behaviour::notJson(), GeneralNewsDetailsController::NotLoadedText},
    };
    for (const Kind kind : {Kind::Ordinary, Kind::Column, Kind::RedStar}) {
        for (const Reply &r : replies) {
            SCOPED_TRACE(std::string(r.name) + " / kind " + std::to_string(int(kind)));
            server().setBehaviour(StandInServer::kContentScript, r.behaviour);
            auto *screen = open(make(kind), News);
            EXPECT_FALSE(screen->details());
            EXPECT_TRUE(page(screen).isEmpty());
            const auto overlays = HudOverlay::overlaysOn(screen->view());
            ASSERT_EQ(overlays.size(), 1);
            EXPECT_EQ(overlays[0]->text(), r.told);
            EXPECT_EQ(overlays[0]->durationMs(), GeneralNewsDetailsController::NoticeMs);
            EXPECT_TRUE(overlays[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
            QTest::mouseClick(screen->backButton(), Qt::LeftButton);
            clock.advance(NavigationController::SlideMs);
            EXPECT_EQ(nav->topViewController(), home);
            server().clearBehaviours();
            nav->popToRootViewControllerAnimated(false);
            flushDeletes();
        }
    }
}

// A page that does not show leaves a notice over the page instead of a white page, in every
// member; the next page the screen builds takes the notice away.
TEST_F(ArticleVariants, APageThatDoesNotShowSaysSo)
{
    const QString notice = QStringLiteral("页面没能显示出来\n请稍后再试");
    const auto noticeOn = [](WebView *web) -> EaseBlankPageView * {
        EaseBlankPageView *page = ViewCommon::blankPageView(web);
        return page && page->parentWidget() == web && !page->isHidden() ? page : nullptr;
    };
    for (const Kind kind : {Kind::Ordinary, Kind::Column, Kind::RedStar, Kind::Biography}) {
        SCOPED_TRACE(int(kind));
        auto *screen = make(kind);
        screen->newsid = News;
        screen->classid = Column;
        nav->pushViewController(screen, false);
        Dispatch::drain();
        FakeWebView *web = webOf(screen);
        ASSERT_FALSE(page(screen).isEmpty());
        web->startLoad();
        web->failLoad(QStringLiteral("net::ERR_FAILED"));
        EaseBlankPageView *shown = noticeOn(web);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->tipLabel()->text(), notice);
        EXPECT_EQ(shown->pictureName(), QStringLiteral("blankpage_image_loadFail"));
        EXPECT_TRUE(!shown->reloadButton() || shown->reloadButton()->isHidden());
        EXPECT_EQ(shown->geometry(), web->rect());
        if (kind == Kind::Ordinary)
            screen->view()->grab().save(testOutputPath(QStringLiteral("article-page-not-shown.png")));

        // The page built anew (another text size) takes the notice away, and shows.
        screen->ZihaoChooseView(1);
        EXPECT_FALSE(noticeOn(web));
        web->startLoad();
        web->finishLoad(HandleNewsDetail::pageBaseUrl());
        EXPECT_FALSE(noticeOn(web));

        nav->popToRootViewControllerAnimated(false);
        flushDeletes();
    }
}
