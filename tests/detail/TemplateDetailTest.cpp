// The template detail screens (a photo-community post, a board item) against the stand-in server,
// with fake page views and the manual clock: loading and the offline copy, the page's handlers,
// likes, reports, comments, favourites, picture numbering, links and the text size.
#include "DBHelper/ComplainDetailDao.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "DBHelper/NewsDetailDao.h"
#include "DBHelper/PhotographDao.h"
#include "DBHelper/PoliticsDetailDao.h"
#include "detail/ArticleCommentBar.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "detail/HandleNewsDetail.h"
#include "detail/PassValueDelegate.h"
#include "detail/PhotographNewsDetailsController.h"
#include "detail/ZihaoChooseView.h"
#include "home/ComplainsItemFrame.h"
#include "net/models/PhotographListItem.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/Analytics.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Reachability.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "server/DemoSwitches.h"
#include "shell/PageShare.h"
#include "shell/WebPageTest.h"
#include "shell/ZaravevViewController.h"
#include "support/TapPlaces.h"
#include "support/ToastTexts.h"
#include "ui/EaseBlankPageView.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/ViewCommon.h"
#include "utils/ToastOverlay.h"
#include "utils/UserMgrInfo.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The two script paths the screens post to: board items use the board script, photo posts the
// content script. requestsTo, onPath and setBehaviour select requests and replies by these paths.
const QString Board = QString::fromLatin1(StandInServer::kBoardScript);
const QString Content = QString::fromLatin1(StandInServer::kContentScript);
// Photo-post comments go to this path instead of the content script, so the Comments cases look
// for the post's form here.
const QString CommentPath = QStringLiteral("/app/mobile/bbsapi/zorv_commit.php");

// A feed that takes the post back when its screen goes.
class FeedStandIn : public QObject, public PassValueDelegate
{
public:
    // Keeps each model it is handed, in order. The test reads the last one to see what the screen
    // passed back when it was popped.
    void passValue(const NewsDetailsModel &details) override { received << details; }
    QList<NewsDetailsModel> received;
};

// Each test gets a home screen at the bottom of a navigation stack sized to the screen, plus its
// own Analytics recorder that the screens report to.
class TemplateDetail : public WebPageTest
{
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        // The recorder is made current before any screen exists, so share events reach it.
        // TearDown clears it again before the fixture, and the recorder with it, goes.
        Analytics::setCurrent(&analytics);
        home = new ViewController;
        nav = new NavigationController(home);
        nav->view()->resize(Screen::size());
        // Runs the home screen's appearance once, as a shown window would, before anything is
        // pushed over it.
        nav->beginAppearanceTransition(true, false);
        nav->endAppearanceTransition();
    }
    void TearDown() override
    {
        // The network probe and the reload flag are process-wide. They are reset here so a case
        // that stopped half-way cannot leak them into the next test.
        Reachability::setProbe({});
        UserMgrInfo::instance()->collectListReload = false;
        // Order matters here: animations finish first, then the stack is disposed before it is
        // deleted, and only then is the fixture's base torn down.
        Animator::finishAll(); // screens pushed over the item settle before the stack goes
        nav->dispose();
        delete nav;
        Analytics::setCurrent(nullptr);
        WebPageTest::TearDown();
    }

    // Push, then drain so the queued load and its reply run. Then the view is told a load started
    // and finished at the page base URL, which is the step the page helpers rely on before reading
    // the HTML.
    template <typename Screen>
    Screen *push(Screen *screen)
    {
        nav->pushViewController(screen, false);
        Dispatch::drain();
        webOf(screen)->startLoad();
        webOf(screen)->finishLoad(HandleNewsDetail::pageBaseUrl());
        return screen;
    }
    // The default class "31" is the one LikeOnce looks up like rows under.
    PhotographNewsDetailsController *openPost(const QString &id, const QString &classId = QStringLiteral("31"))
    {
        auto *screen = new PhotographNewsDetailsController;
        screen->newsid = id;
        screen->classId = classId;
        return push(screen);
    }
    // The kind defaults to "0". An empty optional leaves it unset, as a row without a kind does.
    ComplainsNewsDetailsController *openItem(const QString &id, const std::optional<QString> &isNews = QStringLiteral("0"))
    {
        auto *screen = new ComplainsNewsDetailsController;
        screen->newsid = id;
        screen->isNews = isNews;
        return push(screen);
    }
    // A board item as a news list's complaint row opens it: through the router.
    ComplainsNewsDetailsController *openFromRow(const QString &id, const std::optional<QString> &isNews)
    {
        // Builds a row model and its frame and lets HandleNewsClass::getSkipClass choose the
        // screen. If the choice is not a board screen, the test fails here and gets nullptr
        // instead of a push.
        auto item = std::make_shared<ComplainsItemModel>();
        item->ID = id;
        item->title = QStringLiteral("列表里的问政");
        item->isNews = isNews;
        auto row = std::make_shared<ComplainsItemFrame>();
        row->setComplainsItemModel(item, RowMetrics());
        auto *screen = qobject_cast<ComplainsNewsDetailsController *>(HandleNewsClass::getSkipClass(row));
        EXPECT_TRUE(screen);
        return screen ? push(screen) : nullptr;
    }

    // The cast gives nullptr for a view that is not the test page view.
    static FakeWebView *webOf(TemplateDetailScreen *screen) { return qobject_cast<FakeWebView *>(screen->web()); }
    static QString page(TemplateDetailScreen *screen)
    {
        // The last HTML the view was given, or an empty string when it was given none. The tests
        // use an empty result to mean the screen built no page.
        const QStringList html = webOf(screen)->loadedHtml();
        return html.isEmpty() ? QString() : html.last();
    }
    static void call(TemplateDetailScreen *screen, const QString &handler, const QJsonValue &data = QString())
    {
        // Runs the handler as if the page had called it. The drain then lets replies and UI
        // updates that the handler queued finish before the test checks anything.
        webOf(screen)->callAppHandler(handler, data, false);
        Dispatch::drain();
    }
    static QStringList toasts(QWidget *view) { return toastTexts(view); }
    static QStringList notices(QWidget *view, HudOverlay::Mode mode)
    {
        // Keeps only overlays of the given mode: Text for messages, Picture for the success
        // notices. LikeOnce reads value(0), which is an empty string when there is none, matching
        // cases that expect no notice.
        QStringList out;
        for (const HudOverlay *o : HudOverlay::overlaysOn(view))
            if (o->mode() == mode)
                out << o->text();
        return out;
    }
    // Answers the op (board script) or action (content script) from then on with `data`.
    void replyWith(bool board, const QString &name, const QJsonObject &data)
    {
        // Every reply wraps the data with statecode 1 and an empty message, the shape the screens
        // take as accepted. The handler stays until it is replaced, so every later open in the
        // test gets this data.
        auto answer = [data](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", ""}, {"data", data}});
        };
        board ? server().onBoardOp(name, answer) : server().onAction(name, answer);
    }
    // Id "1001" and kind "0" match openItem's defaults, and the content is plain HTML.
    static QJsonObject itemData(const QString &title, const QString &content = QStringLiteral("<p>新的内容</p>"))
    {
        return {{"id", "1001"}, {"isNews", "0"}, {"title", title}, {"content", content}};
    }
    static QJsonObject postData(const QString &title)
    {
        // Unlike the board item, the post's Content travels as base64 of the HTML.
        return {{"ID", "803"}, {"ClassID", "32"}, {"title", title},
                {"Content", QString::fromLatin1(QStringLiteral("<p>新的内容</p>").toUtf8().toBase64())}};
    }

    Analytics analytics;
    ViewController *home = nullptr;
    NavigationController *nav = nullptr;
};

}

// What each screen asks for, and what it shows online, offline with the copy of its first
// accepted load, and offline without one.
TEST_F(TemplateDetail, LoadsAndKeepsTheFirstCopy)
{
    // Both forms carry this value as DID.
    const QString device = DeviceIdentifiers::vendorId();
    struct Case
    {
        const char *name;
        bool board;
        QString id;
        std::function<TemplateDetailScreen *(const QString &id)> open;
        QMap<QString, QString> form;
        QString title;
    };
    // The two screens ask differently. The post sends action get_news_content with version "3.9";
    // the board item sends act, op "view" and a fixed token, with version "2". A change to either
    // form must update its map here.
    const Case cases[] = {
        {"photo post", false, "803", [this](const QString &id) { return openPost(id, QStringLiteral("32")); },
         {{"oauth_token", ""}, {"id", "803"}, {"classid", ""}, {"action", "get_news_content"}, {"mt", "1"},
          {"version", "3.9"}, {"DID", device}, {"OS", "IOS"}},
         QStringLiteral("雁岭关梯田新绿")},
        {"board item", true, "1001", [this](const QString &id) { return openItem(id); },
         {{"act", "qel"}, {"token", "rudoMintGap"}, {"op", "view"}, {"isNews", "0"}, {"id", "1001"}, {"mt", "1"},
          {"version", "2"}, {"DID", device}, {"OS", "IOS"}},
         QStringLiteral("汐城市滨海路路灯连续一周不亮")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        // Exactly one request per open. The title is compared escaped because the page carries it
        // HTML-escaped.
        auto *first = c.open(c.id);
        const auto asked = server().requestsTo(c.board ? Board : Content);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].form, c.form);
        EXPECT_TRUE(page(first).contains(c.title.toHtmlEscaped()));

        // A later load shows the newer reply, and the kept copy stays the first one.
        replyWith(c.board, c.board ? QStringLiteral("view") : QStringLiteral("get_news_content"),
                  c.board ? itemData(QStringLiteral("改过的标题")) : postData(QStringLiteral("改过的标题")));
        // The newer reply's title shows here, but the copy saved from the first load is not
        // overwritten, as the offline open below proves.
        auto *second = c.open(c.id);
        EXPECT_TRUE(page(second).contains(QStringLiteral("改过的标题")));

        // With the probe reporting no network, the screen sends nothing and builds from its kept
        // copy, which still has the first title.
        Reachability::setProbe([] { return false; });
        server().clearRequests();
        auto *offline = c.open(c.id);
        EXPECT_TRUE(server().requestsTo(c.board ? Board : Content).empty());
        EXPECT_TRUE(page(offline).contains(c.title.toHtmlEscaped()));
        EXPECT_FALSE(page(offline).contains(QStringLiteral("改过的标题")));

        // Id 9999 was never loaded, so offline it has no copy. The page stays empty and no overlay
        // of any kind appears.
        auto *never = c.open(QStringLiteral("9999"));
        EXPECT_TRUE(page(never).isEmpty());
        EXPECT_TRUE(HudOverlay::overlaysOn(never->view()).isEmpty());
        Reachability::setProbe({});
    }
}

// A refused load says why for a second and leaves the page empty; a reply that comes after the
// screen has gone changes nothing.
TEST_F(TemplateDetail, RefusedAndLateReplies)
{
    // Each case registers the refusal under both an action and a board op of that name, so
    // whichever script the screen uses refuses it.
    struct Case { const char *name; const char *operation; std::function<TemplateDetailScreen *()> open; };
    const Case cases[] = {
        {"photo post", "get_news_content", [this] { return openPost(QStringLiteral("802")); }},
        {"board item", "view", [this] { return openItem(QStringLiteral("1002")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server().onAction(QString::fromLatin1(c.operation), [](const RecordedRequest &) {
            return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
        });
        server().onBoardOp(QString::fromLatin1(c.operation), [](const RecordedRequest &) {
            return StandInReply::refused(QStringLiteral("服务器繁忙,请稍后再试"));
        });
        // A refused load leaves the page empty and shows one overlay with the server's message,
        // lasting NoticeMs.
        TemplateDetailScreen *screen = c.open();
        EXPECT_TRUE(page(screen).isEmpty());
        const auto overlays = HudOverlay::overlaysOn(screen->view());
        ASSERT_EQ(overlays.size(), 1);
        EXPECT_EQ(overlays[0]->text(), QStringLiteral("服务器繁忙,请稍后再试"));
        EXPECT_EQ(overlays[0]->durationMs(), TemplateDetailScreen::NoticeMs);
        // Without an item the bars do nothing, and the favourite says why.
        QTest::mouseClick(screen->collectBtn(), Qt::LeftButton);
        Dispatch::drain();
        EXPECT_EQ(toasts(screen->view()), QStringList{TemplateDetailScreen::NotLoadedText});
        // A like with no loaded item sends no like request at all.
        call(screen, QStringLiteral("ZanCallback"));
        EXPECT_TRUE(server().requestsFor(QStringLiteral("zan")).empty());
    }

    // Gone before its reply: the reply finds no screen.
    auto *gone = new ComplainsNewsDetailsController;
    gone->newsid = QStringLiteral("1001");
    nav->pushViewController(gone, false);
    nav->popViewControllerAnimated(false);
    gone->dispose();
    delete gone;
    Dispatch::drain();
}

// Every control of the bars has a place to tap at least 44 points square that takes no tap from
// its neighbours.
TEST_F(TemplateDetail, BarControlsHaveFullPlacesToTap)
{
    // The destructor puts the default size back on any exit, including an ASSERT that leaves the
    // test early.
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Small, Screen::Large}) {
        Screen::setSize(size);
        nav->view()->resize(size);
        // One at a time: a screen pushed over another covers its controls.
        const std::function<TemplateDetailScreen *()> opens[] = {[this] { return openPost(QStringLiteral("802")); },
                                                                 [this] { return openItem(QStringLiteral("1002")); }};
        for (const auto &open : opens) {
            TemplateDetailScreen *screen = open();
            SCOPED_TRACE(std::to_string(size.width()) + " " + screen->metaObject()->className());
            // The six controls span both bars: back, text size and share on top, comment entry,
            // comment list and favourite below.
            expectFullPlacesToTap({screen->backButton(), screen->scaleButton(), screen->shareButton(),
                                   screen->commentEntryButton(), screen->entryCommentListBtn(), screen->collectBtn()});
        }
    }
}

// A load that brings no item says so: the reply's message, or a plain "not loaded" when the
// refusal has no words or no reply came; back still works over the notice.
TEST_F(TemplateDetail, WordlessOrUnansweredLoadSaysNotLoaded)
{
    // Two screens times four failing replies gives eight cases. All of them end with the same
    // NotLoadedText notice and an empty page.
    struct Screen { const char *name; QString path; std::function<TemplateDetailScreen *()> open; };
    const Screen screens[] = {
        {"photo post", Content, [this] { return openPost(QStringLiteral("802")); }},
        {"board item", Board, [this] { return openItem(QStringLiteral("1002")); }},
    };
    struct Reply { const char *name; Behaviour behaviour; QString told; };
    const Reply replies[] = {
        {"refused without a word", Behaviour::fixed(StandInReply::refused(QString())), TemplateDetailScreen::NotLoadedText},
        {"accepted without the item", Behaviour::fixed(StandInReply::ok()), TemplateDetailScreen::NotLoadedText},
        {"status 500", Behaviour::status500(), TemplateDetailScreen::NotLoadedText},
        {"not JSON", Behaviour::notJson(), TemplateDetailScreen::NotLoadedText},
    };
    for (const Screen &sc : screens) {
        for (const Reply &r : replies) {
            SCOPED_TRACE(std::string(sc.name) + " / " + r.name);
            // The behaviour is set per path, so only this screen's script misbehaves.
            server().setBehaviour(sc.path, r.behaviour);
            TemplateDetailScreen *screen = sc.open();
            EXPECT_TRUE(page(screen).isEmpty());
            EXPECT_EQ(notices(screen->view(), HudOverlay::Mode::Text), QStringList{r.told});
            // Back is tapped over the notice. Advancing SlideMs lets the pop animation end before
            // the top screen is checked.
            QTest::mouseClick(screen->backButton(), Qt::LeftButton);
            clock.advance(NavigationController::SlideMs);
            EXPECT_EQ(nav->topViewController(), home);
            // Behaviours are cleared and deleted screens flushed, so the next case starts with a
            // normal server and no leftover screens.
            server().clearBehaviours();
            flushDeletes();
        }
    }
}

// One like per screen, shown on the page only once the server took it.
TEST_F(TemplateDetail, LikeOnce)
{
    struct Case
    {
        const char *name;
        std::function<TemplateDetailScreen *()> open;
        // Reads the count from the loaded model: support for a photo post, zan for a board item.
        std::function<std::optional<QString>(TemplateDetailScreen *)> count;
        std::function<bool()> recorded;
        bool offline = false;
        bool refused = false;
        // In the cases below, "payload" and "countAfter" agree whenever a like was taken: post 802
        // goes to "13" and item 1002 to "8". Offline item 1012 and refused post 807 both keep
        // "19".
        QString payload;    // what "zanSucess" gets; unset: not called
        QString countAfter; // the item's count afterwards
        QString told;       // the notice, if any
    };
    auto postCount = [](TemplateDetailScreen *s) {
        return static_cast<PhotographNewsDetailsController *>(s)->details()->support;
    };
    auto itemCount = [](TemplateDetailScreen *s) { return static_cast<ComplainsNewsDetailsController *>(s)->details()->zan; };
    // The stored-like checks use class "31" and kind "0", the defaults of openPost and openItem.
    auto postLiked = [](const char *id) {
        return [id] { return PhotographDao::isPhotographZan(QString::fromLatin1(id), QStringLiteral("31"), QString()); };
    };
    auto itemLiked = [](const char *id) {
        return [id] { return PoliticsDetailDao::isPoliticsZan(QString::fromLatin1(id), QStringLiteral("0")); };
    };
    const Case cases[] = {
        {"photo post", [this] { return openPost(QStringLiteral("802")); }, postCount, postLiked("802"), false, false,
         "13", "13", ""},
        {"board item", [this] { return openItem(QStringLiteral("1002")); }, itemCount, itemLiked("1002"), false, false,
         "8", "8", ""},
        {"offline", [this] { return openItem(QStringLiteral("1012")); }, itemCount, itemLiked("1012"), true, false, {},
         "19", TemplateDetailScreen::OfflineText},
        {"refused", [this] { return openPost(QStringLiteral("807")); }, postCount, postLiked("807"), false, true, {}, "19",
         QStringLiteral("服务器繁忙,请稍后再试")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateDetailScreen *screen = c.open();
        Reachability::setProbe([&c] { return !c.offline; });
        if (c.refused)
            DemoSwitches::refuseNext(server().content(), QStringLiteral("set_cenying_zan"), 2);
        server().clearRequests();
        // Two taps. A taken like stops the second, a refused one lets it try again, and offline
        // sends neither.
        call(screen, QStringLiteral("ZanCallback"));
        call(screen, QStringLiteral("ZanCallback"));

        const QStringList payloads = pageCalls(webOf(screen), QStringLiteral("zanSucess"));
        const bool sent = !c.offline;
        // A refused like may be tried again; a taken one is not sent twice.
        EXPECT_EQ(server().requestsFor(QStringLiteral("zan")).size() + server().requestsFor(QStringLiteral("set_cenying_zan")).size(),
                  sent ? (c.refused ? 2u : 1u) : 0u);
        EXPECT_EQ(payloads, c.payload.isNull() ? QStringList() : QStringList{c.payload});
        EXPECT_EQ(c.count(screen), c.countAfter);
        // A like is stored and the screen marked liked exactly when the page was told of it.
        EXPECT_EQ(c.recorded(), !c.payload.isNull());
        EXPECT_EQ(screen->isLike(), !c.payload.isNull());
        EXPECT_EQ(notices(screen->view(), HudOverlay::Mode::Text).value(0), c.told);
        Reachability::setProbe({});
    }
}

// An item without a like count: the page gets "" and the item counts its one like. Leaving a
// liked post hands it to the feed with the new count.
TEST_F(TemplateDetail, LikeWithoutCountAndTheFeedLearnsTheCount)
{
    // The item's data has no zan field. The page's zanSucess gets an empty string, while the model
    // counts this one like as "1".
    replyWith(true, QStringLiteral("view"), itemData(QStringLiteral("没有点赞数的问政")));
    auto *item = openItem(QStringLiteral("1001"));
    call(item, QStringLiteral("ZanCallback"));
    EXPECT_EQ(pageCalls(webOf(item), QStringLiteral("zanSucess")), QStringList{QString()});
    EXPECT_EQ(item->details()->zan, QStringLiteral("1"));

    FeedStandIn feed;
    auto *post = new PhotographNewsDetailsController;
    post->newsid = QStringLiteral("802");
    post->classId = QStringLiteral("31");
    // The delegate is set before the push, so popping the liked screen hands the updated model,
    // support "13", to the feed.
    post->setDelegate(&feed);
    push(post);
    call(post, QStringLiteral("ZanCallback"));
    nav->popViewControllerAnimated(false);
    ASSERT_FALSE(feed.received.isEmpty());
    EXPECT_EQ(feed.received.last().ID, QStringLiteral("802"));
    EXPECT_EQ(feed.received.last().support, QStringLiteral("13"));
}

// What a comment carries and what the reader is told; a comment that did not go through keeps
// its text in the bar.
TEST_F(TemplateDetail, Comments)
{
    const QString device = DeviceIdentifiers::vendorId();
    Preferences &prefs = Preferences::instance();
    // The item's comment form carries these two values as name and address.
    prefs.setString(QStringLiteral("Nick"), QStringLiteral("海边的猫"));
    prefs.setString(QStringLiteral("city"), QStringLiteral("汐城市"));
    struct Case
    {
        const char *name;
        std::function<TemplateDetailScreen *()> open;
        QString path;
        std::function<StandInReply()> reply; // empty: the stand-in's own answer
        QMap<QString, QString> form;
        bool kept;
        QString told;
        HudOverlay::Mode mode;
    };
    // The post's form keys its id as tid and sends deviceid. The item's form keeps the board
    // shape, with op addcmt, device_id and an empty uid.
    const QMap<QString, QString> postForm{{"tid", "803"}, {"classid", "32"}, {"content", "梯田真漂亮"}, {"type", "0"},
                                          {"deviceid", device}, {"cityname", "栖屿"}, {"mt", "1"}, {"version", "3.9"}};
    const QMap<QString, QString> itemForm{{"act", "qel"}, {"token", "rudoMintGap"}, {"op", "addcmt"}, {"mt", "1"},
                                          {"id", "1001"}, {"isNews", "0"}, {"content", "梯田真漂亮"},
                                          {"name", "海边的猫"}, {"uid", ""}, {"device_id", device},
                                          {"address", "汐城市"}, {"version", "2"}};
    auto openPost803 = [this] { return openPost(QStringLiteral("803"), QStringLiteral("32")); };
    auto openItem1001 = [this] { return openItem(QStringLiteral("1001")); };
    const Case cases[] = {
        {"post accepted", openPost803, CommentPath, {}, postForm, false, QStringLiteral("评论成功"), HudOverlay::Mode::Picture},
        {"post refused", openPost803, CommentPath, [] { return StandInReply::refused(QStringLiteral("评论过于频繁")); },
         postForm, true, QStringLiteral("评论过于频繁"), HudOverlay::Mode::Text},
        {"item accepted", openItem1001, Board, {}, itemForm, false, ComplainsNewsDetailsController::CommentAcceptedText,
         HudOverlay::Mode::Picture},
        {"item refused", openItem1001, Board, [] { return StandInReply::refused(QStringLiteral("内容含有敏感词")); },
         itemForm, true, QStringLiteral("内容含有敏感词"), HudOverlay::Mode::Text},
        {"item unanswered", openItem1001, Board, [] { return StandInReply::raw("<html>busy</html>", "text/html", 502); },
         itemForm, true, QString(), HudOverlay::Mode::Text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateDetailScreen *screen = c.open();
        if (c.reply)
            server().onPath(c.path, [&c](const RecordedRequest &) { return c.reply(); });
        server().clearRequests();
        // Opens the comment bar, types the text and sends it. The drain lets the reply and its
        // notice arrive before the checks.
        screen->addCommentAction();
        UIMessageInputView *bar = screen->commentBar()->bar();
        bar->getInputTextView()->setText(QStringLiteral("梯田真漂亮"));
        bar->sendTextStr();
        Dispatch::drain();

        const auto posts = server().requestsTo(c.path);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].form, c.form);
        // The bar closes in every case. Only an accepted comment clears the text; a refused or
        // unanswered one keeps it for another try.
        EXPECT_FALSE(screen->commentBar()->isOpen());
        EXPECT_EQ(bar->getInputTextView()->text(), c.kept ? QStringLiteral("梯田真漂亮") : QString());
        const auto overlays = HudOverlay::overlaysOn(screen->view());
        if (c.told.isEmpty()) {
            EXPECT_TRUE(overlays.isEmpty()); // only the spinner was there, and it went
        } else {
            ASSERT_EQ(overlays.size(), 1);
            EXPECT_EQ(overlays[0]->text(), c.told);
            EXPECT_EQ(overlays[0]->mode(), c.mode);
        }
        // An empty handler gives the path back to the server's own answer for the next case.
        server().onPath(c.path, {});
    }
}

// A report is sent and its answer told as it is: a refusal never shows the success picture.
TEST_F(TemplateDetail, Reports)
{
    // Both screens post reports to the board script: the post as action "set_cenying_feed", the
    // item as op "jubao".
    struct Case
    {
        const char *name;
        std::function<TemplateDetailScreen *()> open;
        const char *operation;
        const char *id;
        std::function<StandInReply()> reply;
        bool offline;
        QString told;
        HudOverlay::Mode mode;
    };
    auto post = [this] { return openPost(QStringLiteral("802")); };
    auto item = [this] { return openItem(QStringLiteral("1002")); };
    const Case cases[] = {
        {"post taken", post, "set_cenying_feed", "802", {}, false, QStringLiteral("举报成功"), HudOverlay::Mode::Picture},
        {"item taken", item, "jubao", "1002", {}, false, QStringLiteral("举报成功"), HudOverlay::Mode::Picture},
        {"item refused", item, "jubao", "1002", [] { return StandInReply::refused(QStringLiteral("您已举报过")); }, false,
         QStringLiteral("您已举报过"), HudOverlay::Mode::Text},
        {"post unanswered", post, "set_cenying_feed", "802", [] { return StandInReply::raw("oops", "text/plain", 500); }, false,
         TemplateDetailScreen::ReportFailedText, HudOverlay::Mode::Text},
        {"offline", item, "jubao", "1002", {}, true, QString(), HudOverlay::Mode::Text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateDetailScreen *screen = c.open();
        if (c.reply)
            server().onPath(Board, [&c](const RecordedRequest &) { return c.reply(); });
        Reachability::setProbe([&c] { return !c.offline; });
        server().clearRequests();
        call(screen, QStringLiteral("JuBaoCallback"));
        const auto sent = server().requestsTo(Board);
        ASSERT_EQ(sent.size(), c.offline ? 0u : 1u);
        if (!c.offline) {
            // Reads op when present and falls back to action, so one check covers both request
            // shapes.
            const QString op = sent[0].form.value("op", sent[0].form.value("action"));
            EXPECT_EQ(op, QString::fromLatin1(c.operation));
            EXPECT_EQ(sent[0].form.value("id"), QString::fromLatin1(c.id));
        }
        const auto overlays = HudOverlay::overlaysOn(screen->view());
        if (c.told.isEmpty()) {
            // Offline sends nothing and leaves no overlay.
            EXPECT_TRUE(overlays.isEmpty());
        } else {
            ASSERT_EQ(overlays.size(), 1);
            EXPECT_EQ(overlays[0]->text(), c.told);
            EXPECT_EQ(overlays[0]->mode(), c.mode);
        }
        Reachability::setProbe({});
        server().onPath(Board, {});
    }
}

// Favourites: added then removed; a board item opened from a news list without its kind finds
// and removes its favourite all the same; removing one opened from the reader's own items asks
// that list to reload.
TEST_F(TemplateDetail, Favourites)
{
    // Adding stores the post under class "32", id "803" and type "normal" with its loaded title.
    // Removing deletes that row, and the two toasts come in that order.
    auto *post = openPost(QStringLiteral("803"), QStringLiteral("32"));
    QTest::mouseClick(post->collectBtn(), Qt::LeftButton);
    Dispatch::drain();
    ASSERT_TRUE(NewsDetailCollectDao::getNewsDetailByClassid(QStringLiteral("32"), QStringLiteral("803"), QStringLiteral("normal")));
    EXPECT_EQ(NewsDetailCollectDao::getAllCollectNewsDetail().value(0).title, QStringLiteral("雁岭关梯田新绿"));
    EXPECT_TRUE(post->collectBtn()->isSelected());
    QTest::mouseClick(post->collectBtn(), Qt::LeftButton);
    Dispatch::drain();
    EXPECT_FALSE(NewsDetailCollectDao::getNewsDetailByClassid(QStringLiteral("32"), QStringLiteral("803"), QStringLiteral("normal")));
    EXPECT_EQ(toasts(post->view()), (QStringList{QStringLiteral("收藏成功"), QStringLiteral("取消收藏成功")}));

    struct Case { const char *name; std::optional<QString> kind; QString clickFrom; bool reload; };
    const Case cases[] = {
        {"from a news row without kind", std::nullopt, QString(), false},
        {"from the board list", QStringLiteral("0"), QString(), false},
        {"from the reader's own items", QStringLiteral("0"), QStringLiteral("myTipoff"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserMgrInfo::instance()->collectListReload = false;
        // An item opened without a kind is still stored and found under kind "0", the kind of the
        // loaded item.
        auto *adding = c.kind ? openItem(QStringLiteral("1004"), c.kind) : openFromRow(QStringLiteral("1004"), std::nullopt);
        adding->collectAction();
        Dispatch::drain();
        ASSERT_TRUE(PoliticsDetailDao::getCollectPoliticsDetailByNewsid(QStringLiteral("1004"), QStringLiteral("0")));

        auto *removing = c.kind ? openItem(QStringLiteral("1004"), c.kind) : openFromRow(QStringLiteral("1004"), std::nullopt);
        // clickFrom is set before removing. Only "myTipoff" makes removal raise collectListReload.
        removing->clickFrom = c.clickFrom;
        EXPECT_TRUE(removing->isCollected());
        EXPECT_TRUE(removing->collectBtn()->isSelected());
        removing->collectAction();
        Dispatch::drain();
        EXPECT_FALSE(PoliticsDetailDao::getCollectPoliticsDetailByNewsid(QStringLiteral("1004"), QStringLiteral("0")));
        EXPECT_EQ(UserMgrInfo::instance()->collectListReload, c.reload);
    }
}

// The board item's picture list is its own pictures, then each reply's; the page numbers them
// that way and a tap opens the browser on that picture. A post's page numbers every picture while
// the browser leaves out those without an address.
TEST_F(TemplateDetail, PictureNumbers)
{
    auto *item = openItem(QStringLiteral("1002"));
    // Item 1002 lists seven pictures: its own first, then each reply's.
    const QStringList pictures = item->photo();
    ASSERT_EQ(pictures.size(), 7);
    const QString replyPicture = pictures[5];
    EXPECT_TRUE(replyPicture.endsWith(QStringLiteral("/bus.jpg")));
    // The page's picture number 5 is the second reply's first picture.
    const QRegularExpression tag(QStringLiteral("<img[^>]*onclickimage\\(5\\)[^>]*>"));
    const auto m = tag.match(page(item));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_TRUE(m.captured(0).contains(QStringLiteral("src=\"") + replyPicture + u'"')) << m.captured(0).toStdString();
    // Here the number arrives as a JSON number. The browser opens at 5, then is dismissed, and
    // ZoomMs lets its closing animation end.
    call(item, QStringLiteral("testObjcCallback"), 5);
    ASSERT_EQ(PhotoBrowser::visibleBrowsers().size(), 1);
    EXPECT_EQ(PhotoBrowser::visibleBrowsers()[0]->startIndex(), 5);
    PhotoBrowser::visibleBrowsers()[0]->dismiss();
    clock.advance(PhotoBrowser::ZoomMs);

    // Post 805's page has four numbered pictures but photo() keeps two. Page pictures 0 and 2
    // become browser pictures 0 and 1, while 1, 3 and the out-of-range -1 open no browser.
    auto *post = openPost(QStringLiteral("805"), QStringLiteral("33"));
    EXPECT_EQ(post->photo().size(), 2);
    struct Case { int pageNumber; int browserIndex; };
    const Case cases[] = {{0, 0}, {1, -1}, {2, 1}, {3, -1}, {-1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageNumber);
        EXPECT_EQ(post->browserIndexOfPagePicture(c.pageNumber), c.browserIndex);
        // Here the number arrives as a string, the other form the handler takes.
        call(post, QStringLiteral("testObjcCallback"), QString::number(c.pageNumber));
        const auto browsers = PhotoBrowser::visibleBrowsers();
        ASSERT_EQ(browsers.size(), c.browserIndex < 0 ? 0 : 1);
        if (c.browserIndex >= 0) {
            EXPECT_EQ(browsers[0]->startIndex(), c.browserIndex);
            browsers[0]->dismiss();
            clock.advance(PhotoBrowser::ZoomMs);
        }
    }
}

// A reader's tap on a web link opens the web page screen, one on a mail link the desktop's mail
// program; nothing the page starts by itself leaves the page.
TEST_F(TemplateDetail, Links)
{
    using Nav = WebViewDelegate::Navigation;
    // opens: a ZaravevViewController is pushed with the URL. mails: the URL is recorded in the
    // fixture's list of opened addresses.
    struct Case { const char *url; Nav type; bool opens; bool mails = false; };
    const Case cases[] = {
        {"mailto:rexian@luzhouchenkan.com", Nav::LinkClicked, false, true},
        {"MAILTO:rexian@luzhouchenkan.com?subject=x", Nav::LinkClicked, false, true},
        {"mailto:rexian@luzhouchenkan.com", Nav::Other, false},
        {"mailto:", Nav::LinkClicked, false},
        {"https://www.luzhouchenkan.com/notice.html", Nav::LinkClicked, true},
        {"http://example.org/a", Nav::LinkClicked, true},
        {"javascript:alert(1)", Nav::LinkClicked, false},
        {"file:///etc/passwd", Nav::LinkClicked, false},
        {"https://evil.example/", Nav::Other, false},
        {"file:///etc/passwd", Nav::Other, false},
        {"https://evil.example/form", Nav::FormSubmitted, false},
    };
    auto *item = openItem(QStringLiteral("1001"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        // The view itself never follows any of these. Only a reader's click on an http or https
        // link opens a screen, and only a clicked mailto with an address is handed out. A bare
        // "mailto:", script and file links, and anything not clicked do neither.
        EXPECT_FALSE(webOf(item)->requestNavigation(QUrl(QString::fromLatin1(c.url)), c.type));
        EXPECT_EQ(opened, c.mails ? QList<QUrl>{QUrl(QString::fromLatin1(c.url))} : QList<QUrl>{});
        // This local shadows the fixture's list of handed-out URLs for the rest of the loop body.
        auto *opened = qobject_cast<ZaravevViewController *>(nav->topViewController());
        EXPECT_EQ(bool(opened), c.opens);
        if (opened) {
            EXPECT_EQ(opened->urllink, QString::fromLatin1(c.url));
            nav->popViewControllerAnimated(false);
        }
    }
}

// The page renders at the stored scale (1.2 without one); a chosen step renders it again at once
// and stores the scale for every article screen.
TEST_F(TemplateDetail, TextSize)
{
    // No scale is stored yet, so the page uses 1.2.
    auto *post = openPost(QStringLiteral("802"));
    EXPECT_TRUE(page(post).contains(QStringLiteral("initial-scale=1.200000")));
    const qsizetype loads = webOf(post)->loadedHtml().size();
    // Step 2 rebuilds the page at once, one more load at scale 1.6, and stores "1.6". The item
    // opened next reads that stored value.
    post->ZihaoChooseView(2);
    EXPECT_EQ(webOf(post)->loadedHtml().size(), loads + 1);
    EXPECT_TRUE(page(post).contains(QStringLiteral("initial-scale=1.600000")));
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.6"));

    auto *item = openItem(QStringLiteral("1001"));
    EXPECT_TRUE(page(item).contains(QStringLiteral("initial-scale=1.600000")));
}

// A page that does not show leaves a notice over the page instead of a white page; the next page
// the screen builds (another text size) takes it away.
TEST_F(TemplateDetail, APageThatDoesNotShowSaysSo)
{
    const std::function<TemplateDetailScreen *()> opens[] = {[this] { return openPost(QStringLiteral("802")); },
                                                             [this] { return openItem(QStringLiteral("1002")); }};
    for (const auto &open : opens) {
        TemplateDetailScreen *screen = open();
        SCOPED_TRACE(screen->metaObject()->className());
        FakeWebView *web = webOf(screen);
        // The blank page counts as the notice only while it is a visible child of this web view.
        const auto notice = [web]() -> EaseBlankPageView * {
            EaseBlankPageView *page = ViewCommon::blankPageView(web);
            return page && page->parentWidget() == web && !page->isHidden() ? page : nullptr;
        };
        EXPECT_FALSE(notice());
        // The page is rebuilt at step 2, and then its load fails, which puts the notice up.
        screen->ZihaoChooseView(2);
        web->startLoad();
        web->failLoad(QStringLiteral("net::ERR_FAILED"));
        ASSERT_TRUE(notice());
        EXPECT_EQ(notice()->tipLabel()->text(), QStringLiteral("页面没能显示出来\n请稍后再试"));
        // Rebuilding at step 0 removes it. The pop keeps the next screen's check free of this one.
        screen->ZihaoChooseView(0);
        EXPECT_FALSE(notice());
        nav->popViewControllerAnimated(false);
    }
}

// The share text is the item's text without markup, cut to 95 characters, then the address and
// the paper's signature; the page's share icons share directly.
TEST_F(TemplateDetail, Sharing)
{
    // Worked: 200 characters of text are cut to the first 95, followed by two spaces, the item's
    // url, two spaces and the signature.
    const QString long200 = QString(200, QChar(u'港'));
    QJsonObject data = itemData(QStringLiteral("分享的问政"), QStringLiteral("<p>") + long200 + QStringLiteral("</p>"));
    data.insert("url", QStringLiteral("https://www.luzhouchenkan.com/board/1001.html"));
    data.insert("pic", QString());
    replyWith(true, QStringLiteral("view"), data);
    auto *item = openItem(QStringLiteral("1001"));
    const QString expected = QString(95, QChar(u'港')) + QStringLiteral("  https://www.luzhouchenkan.com/board/1001.html  分享自@鹭洲晨刊");
    // Besides filling the sheet, sharing stores the item's url under "copyurl".
    item->shareAction();
    ASSERT_FALSE(ShareSheet::visibleSheets().isEmpty());
    EXPECT_EQ(ShareSheet::visibleSheets().last()->content().text, expected);
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("copyurl")), QStringLiteral("https://www.luzhouchenkan.com/board/1001.html"));

    // The check says every app is installed, so share icon 1 sends straight to a WeChat chat with
    // the same text. The check is reset right after, and one share event is counted.
    SocialApps::setInstalledCheck([](SocialApps::App) { return true; }); // WeChat's program is there
    call(item, QStringLiteral("ShareCallback"), 1);
    SocialApps::setInstalledCheck({});
    ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
    EXPECT_EQ(ShareSheet::sentRequests()[0].service, ShareSheet::Service::WechatSession);
    EXPECT_EQ(ShareSheet::sentRequests()[0].content.text, expected);
    EXPECT_EQ(analytics.eventCount(QStringLiteral("NewsDetailShare")), 1);
}

// The services show the share's picture small: the item's large picture is decoded for that.
TEST_F(TemplateDetail, ALargeSharePictureIsDecodedForTheServices)
{
    QJsonObject data = itemData(QStringLiteral("分享的问政"));
    // The picture is served large, and the test waits up to ten seconds for the share request to
    // be sent.
    data.insert("pic", serveLargePicture(QStringLiteral("/img/large.jpg")));
    replyWith(true, QStringLiteral("view"), data);
    auto *item = openItem(QStringLiteral("1001"));
    SocialApps::setInstalledCheck([](SocialApps::App) { return true; });
    call(item, QStringLiteral("ShareCallback"), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !ShareSheet::sentRequests().isEmpty(); }, 10000));
    // The image sent is the large size scaled to fit PictureBox with its aspect ratio kept.
    EXPECT_EQ(ShareSheet::sentRequests()[0].content.image.size(),
              LargePictureSize.scaled(PageShare::PictureBox, Qt::KeepAspectRatio));
}

// The board item's comment button counts its comments once loaded; a screen opened for writing
// has the comment bar open at once; the comment list is opened in the right mode.
TEST_F(TemplateDetail, CommentCountAndList)
{
    // Id 9999 never loads, so the count shows "0评". keyShow opens the comment bar on arrival, and
    // a tap on the background closes it.
    auto *unloaded = new ComplainsNewsDetailsController;
    unloaded->newsid = QStringLiteral("9999");
    unloaded->keyShow = true;
    push(unloaded);
    EXPECT_EQ(unloaded->entryCommentListBtn()->title(), QStringLiteral("0评"));
    ASSERT_TRUE(unloaded->commentBar());
    EXPECT_TRUE(unloaded->commentBar()->isOpen());
    unloaded->clickBtnBackgroundBlock();
    EXPECT_FALSE(unloaded->commentBar()->isOpen());

    // Opened from a row without a kind, the load request carries no isNews. The comment list still
    // gets "0" from the loaded item.
    auto *item = openFromRow(QStringLiteral("1002"), std::nullopt);
    ASSERT_TRUE(item);
    EXPECT_FALSE(server().requestsFor(QStringLiteral("view")).back().form.contains(QStringLiteral("isNews")));
    EXPECT_TRUE(item->entryCommentListBtn()->title().endsWith(QStringLiteral("评")));
    EXPECT_NE(item->entryCommentListBtn()->title(), QStringLiteral("0评"));
    call(item, QStringLiteral("ToClassCallback"));
    ViewController *list = nav->topViewController();
    ASSERT_NE(list, item);
    // The list's mode: "100" for board items with Id and isNews, and "200" for photo posts with
    // classid and title.
    EXPECT_EQ(list->property("newsType").toString(), QStringLiteral("100"));
    EXPECT_EQ(list->property("Id").toString(), QStringLiteral("1002"));
    EXPECT_EQ(list->property("isNews").toString(), QStringLiteral("0")); // the loaded item's kind
    nav->popViewControllerAnimated(false);

    auto *post = openPost(QStringLiteral("803"), QStringLiteral("32"));
    QTest::mouseClick(post->entryCommentListBtn(), Qt::LeftButton);
    list = nav->topViewController();
    ASSERT_NE(list, post);
    EXPECT_EQ(list->property("newsType").toString(), QStringLiteral("200"));
    EXPECT_EQ(list->property("classid").toString(), QStringLiteral("32"));
    EXPECT_EQ(list->property("Titlename").toString(), QStringLiteral("雁岭关梯田新绿"));
}

// The bars follow the window's width: in the narrow window too the entry box, the comment-list
// button and the favourite stand side by side inside the bar, the favourite at the right edge.
TEST_F(TemplateDetail, BarsFollowTheWidth)
{
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    // Checks a medium-width screen and the default one.
    for (const QSize size : {Screen::Medium, Screen::Default}) {
        Screen::setSize(size);
        const std::pair<const char *, TemplateDetailScreen *> screens[] = {
            {"post", openPost(QStringLiteral("802"))},
            {"item", openItem(QStringLiteral("1002"))},
        };
        for (const auto &[name, screen] : screens) {
            SCOPED_TRACE(testing::Message() << name << " " << size.width());
            const QRect entry = screen->commentEntryButton()->geometry();
            const QRect list = screen->entryCommentListBtn()->geometry();
            const QRect collect = screen->collectBtn()->geometry();
            // The favourite ends on the right edge and the share button sits 40 points from it.
            // The page fills the width, and the bottom bar reaches the screen's bottom edge.
            EXPECT_EQ(collect.right() + 1, size.width());
            EXPECT_LT(entry.right(), list.left());
            EXPECT_LT(list.right(), collect.left());
            EXPECT_EQ(screen->shareButton()->x(), size.width() - 40);
            EXPECT_EQ(screen->web()->width(), size.width());
            EXPECT_EQ(screen->bottomBar()->geometry().bottom() + 1, size.height());
        }
    }
}
