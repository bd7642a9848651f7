/*
 * Tests the partner-page screen against fake page views. open() shows the screen in one of three
 * ways: pushed on a navigation controller, presented straight over root, or presented inside a new
 * navigation controller of its own. It then takes the newest fake view and completes its first
 * load. call() plays the page calling an app handler and returns the reply, or nullopt when none
 * was recorded. The cases cover layout and handler registration, the replies to signed-in and
 * signed-out readers, the host allow-list that gates every reply and action, sharing and share
 * pictures, LoginBack, closing by each way in, the history toolbar, load hooks, the user agent,
 * and focus and naming when the screen is opened by keys. Sign-in state is the three preference
 * keys that writeSignIn writes.
 */
#include "WebPageTest.h"

#include "platform/controllers/AlertView.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "shell/PageShare.h"
#include "shell/PageUserInfo.h"
#include "shell/ZaravevViewController.h"
#include "utils/ApplicationUtils.h"

#include <QAccessible>
#include <QJsonArray>
#include <QTest>

namespace {

// The Undefined value that replyTo gives for a reply carrying no data; getshare's reply is
// compared with it.
const QJsonValue kNoData(QJsonValue::Undefined);

class ZaravevTest : public WebPageTest
{
protected:
    // Pushed goes onto a navigation controller over root. Presented goes straight over root.
    // FromAdvert is presented inside a new navigation controller of its own.
    enum class Shown { Pushed, Presented, FromAdvert };

    // The screen on `url`, shown the way its creators show it, its first page loaded.
    ZaravevViewController *open(const QUrl &url, Shown how = Shown::Pushed, const QString &pushtype = QString(),
                                const QString &titleName = QString())
    {
        auto *screen = new ZaravevViewController;
        screen->urllink = url.toString();
        screen->pushtype = pushtype;
        screen->titleName = titleName;
        root = new ViewController;
        switch (how) {
        case Shown::Pushed:
            nav = new NavigationController(root);
            AppWindow::instance()->setRootViewController(nav);
            nav->pushViewController(screen, false);
            break;
        // nav is left as it was: null on a fresh fixture, or whatever an earlier case set, which
        // the close test clears by hand.
        case Shown::Presented:
            AppWindow::instance()->setRootViewController(root);
            root->presentViewController(screen, false);
            break;
        case Shown::FromAdvert:
            AppWindow::instance()->setRootViewController(root);
            root->presentViewController(new NavigationController(screen), false);
            break;
        }
        page = views.last();
        page->startLoad();
        page->finishLoad();
        return screen;
    }

    // The page calls an app handler; answers its reply, or Undefined-with-flag when none came.
    std::optional<QJsonValue> call(const QString &handler, const QJsonValue &data = QJsonValue())
    {
        // The request gets an id, and any reply is recorded against that id.
        const QString id = page->callAppHandler(handler, data);
        // Only a reply recorded by the time the call returns counts. Replies that come later,
        // after a sign-in or a download, read here as nullopt.
        if (!page->hasReplyTo(id))
            return std::nullopt;
        return page->replyTo(id);
    }

    // The device id as the handler records carry it; it replaces the DEV placeholder in expected
    // texts.
    QString deviceId() const { return DeviceIdentifiers::vendorId(); }

    ShareSheet *onlySheet()
    {
        const QList<ShareSheet *> sheets = ShareSheet::visibleSheets();
        // Null when zero sheets or more than one sheet are showing, so a stray second sheet fails
        // the test.
        return sheets.size() == 1 ? sheets.first() : nullptr;
    }
    void closeSheets()
    {
        for (ShareSheet *sheet : ShareSheet::visibleSheets())
            sheet->cancel();
        // Cancelling starts each sheet's slide-out. Advancing the manual clock by the slide time
        // finishes it, so the next case starts with no sheet showing.
        clock.advance(ShareSheet::SlideMs);
    }

    ViewController *root = nullptr;
    NavigationController *nav = nullptr;
    QPointer<FakeWebView> page;
};

TEST_F(ZaravevTest, BuildsPageViewAndToolbarWhereTheScreenExpectsThem)
{
    ZaravevViewController *screen = open(groupPage());
    const int w = Screen::width(), h = Screen::height();
    // The page view starts 20 down and is 64 shorter than the screen. The toolbar takes the bottom
    // 44.
    EXPECT_EQ(screen->webV()->geometry(), QRect(0, 20, w, h - 64));
    EXPECT_EQ(screen->barView()->geometry(), QRect(0, h - 44, w, 44));
    EXPECT_EQ(screen->barView()->palette().color(QPalette::Window), QColor(248, 248, 248));
    // Five toolbar buttons, tagged 999 through 1003, at these x offsets and 10 down inside the
    // bar.
    const int xs[] = {15, 59, 185, 235, 285};
    for (int i = 0; i < 5; ++i) {
        Button *b = screen->toolbarButton(999 + i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->pos(), QPoint(xs[i], 10)) << i;
        EXPECT_FALSE(b->currentImage().isNull()) << i;
    }
    // This screen hides the navigation bar and draws its own toolbar instead.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Exactly one load so far, of urllink.
    EXPECT_EQ(page->loadedUrls(), QList<QUrl>{groupPage()});
    // The bridge's spinner sits on the screen's view.
    EXPECT_EQ(screen->bridge()->spinner()->parentWidget(), screen->view());
    for (const char *name : {"getLocationInfo", "getUserInfo", "getUserInfoForVote", "getshare", "downApp", "shareHandler"})
        EXPECT_TRUE(screen->bridge()->hasHandler(QString::fromLatin1(name))) << name;
}

struct HandlerCase
{
    const char *label;
    bool signedIn;
    const char *handler;     // "" names none
    const char *expected;    // the reply's text with DEV for the device id; nullptr: no reply
    bool signInShown;
};

TEST_F(ZaravevTest, HandlerTableAnswersTheGroupsPages)
{
    open(groupPage());
    Preferences::instance().setString(QStringLiteral("locality"), QStringLiteral("汐城"));
    // All cases run in order on one open screen. locality supplies cityname for the location case.
    const HandlerCase cases[] = {
        {"signed in: the user record", true, "getUserInfo",
         R"({"uid":"1024","username":"林小舟","token":"tk-1","code":"","deviceid":"DEV","status":"1"})", false},
        {"vote, signed in", true, "getUserInfoForVote",
         R"({"uid":"1024","username":"林小舟","token":"tk-1","code":"","deviceid":"DEV","status":"1"})", false},
        {"vote, signed out: empty form, no sign-in", false, "getUserInfoForVote",
         R"({"uid":"","username":"","token":"","code":"","deviceid":"DEV","status":"0"})", false},
        {"location never set", true, "getLocationInfo",
         R"({"cityname":"汐城","latitude":"0.000000","longitude":"0.000000","status":"0"})", false},
        {"signed out: sign-in, no answer", false, "getUserInfo", nullptr, true},
    };
    for (const HandlerCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts signed out and only then signs in if it asks to, so an earlier case
        // leaves nothing behind.
        Preferences::instance().removeKeys({QStringLiteral("UID"), QStringLiteral("UserName"), QStringLiteral("token")});
        if (c.signedIn)
            writeSignIn(QStringLiteral("1024"), QStringLiteral("林小舟"), QStringLiteral("tk-1"));
        // Comparing the counts before and after shows whether this call alone opened a sign-in
        // screen.
        const qsizetype signInsBefore = signIns.size();
        const auto reply = call(QString::fromLatin1(c.handler));
        if (c.expected) {
            ASSERT_TRUE(reply.has_value());
            // The reply is a JSON text, matched character for character once DEV is filled in.
            // Signed out, uid, username and token are empty and status is "0". code is empty
            // because no affixes are configured. Coordinates that were never set read "0.000000".
            EXPECT_EQ(reply->toString(), QString::fromUtf8(c.expected).replace(QStringLiteral("DEV"), deviceId()));
        } else {
            EXPECT_FALSE(reply.has_value());
        }
        EXPECT_EQ(signIns.size() - signInsBefore, c.signInShown ? 1 : 0);
    }
    // The device id is all upper case.
    EXPECT_EQ(deviceId(), deviceId().toUpper());
    // An unknown handler name gets an empty JSON object, and an empty name gets the bridge's
    // acknowledgement value.
    EXPECT_EQ(call(QStringLiteral("nosuch")), QJsonValue(QJsonObject()));
    EXPECT_EQ(call(QString()), QJsonValue(BridgeCore::acknowledgement()));
}

TEST_F(ZaravevTest, LoginBackIsCalledOnceAfterSignInOrCancel)
{
    ZaravevViewController *screen = open(groupPage());
    for (const bool signsIn : {true, false}) {
        SCOPED_TRACE(signsIn ? "sign-in" : "cancel");
        Preferences::instance().removeKeys({QStringLiteral("UID"), QStringLiteral("UserName"), QStringLiteral("token")});
        // Cleared so that the single-entry LoginBack check below sees only this round's call.
        page->clearScripts();
        const QString id = page->callAppHandler(QStringLiteral("getUserInfo"));
        ASSERT_FALSE(signIns.isEmpty());
        FakeSignIn *signIn = signIns.last();
        // logintag is true while a sign-in started from the page is pending; it turns false once
        // LoginBack has been sent.
        EXPECT_TRUE(screen->logintag());
        EXPECT_NE(signIn->presentingViewController(), nullptr);
        EXPECT_TRUE(pageCalls(page, QStringLiteral("LoginBack")).isEmpty()) << "nothing while signing in";

        if (signsIn)
            signIn->signIn(QStringLiteral("77"), QStringLiteral("海风"), QStringLiteral("tok"));
        else
            signIn->cancel();
        // Lets the sign-in screen's dismissal and deletions finish before the checks.
        flushDeletes();
        // Signing in sends the new record with status "1". Cancelling sends the empty record with
        // status "0". Either way LoginBack is sent exactly once.
        const QString expected = signsIn
            ? QStringLiteral(R"({"uid":"77","username":"海风","token":"tok","code":"","deviceid":"%1","status":"1"})").arg(deviceId())
            : QStringLiteral(R"({"uid":"","username":"","token":"","code":"","deviceid":"%1","status":"0"})").arg(deviceId());
        EXPECT_EQ(pageCalls(page, QStringLiteral("LoginBack")), QStringList{expected});
        EXPECT_FALSE(page->hasReplyTo(id)) << "the request itself stays unanswered";
        EXPECT_FALSE(screen->logintag());

        // Later appearances call nothing.
        nav->pushViewController(new ViewController, false);
        nav->popViewControllerAnimated(false);
        flushDeletes();
        EXPECT_EQ(pageCalls(page, QStringLiteral("LoginBack")).size(), 1);
    }
}

TEST_F(ZaravevTest, PagesOffTheAllowListLearnNothingAndGetNoSignIn)
{
    open(QUrl(QStringLiteral("http://partner.example.org/vote.html")));
    Preferences::instance().setString(QStringLiteral("locality"), QStringLiteral("汐城"));
    // The page's calls are dropped unanswered.
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        // Only UserName is removed. In the signed-out round, UID and token are still left from the
        // signed-in round, and the page still gets nothing.
        Preferences::instance().removeKeys({QStringLiteral("UserName")});
        if (signedIn)
            writeSignIn(QStringLiteral("1024"), QStringLiteral("林小舟"), QStringLiteral("tk-1"));
        EXPECT_EQ(call(QStringLiteral("getUserInfo")), std::nullopt);
        EXPECT_EQ(call(QStringLiteral("getUserInfoForVote")), std::nullopt);
    }
    EXPECT_EQ(call(QStringLiteral("getLocationInfo")), std::nullopt);
    // Even the empty name, which an allowed page gets an acknowledgement for, goes unanswered
    // here.
    EXPECT_EQ(call(QString()), std::nullopt);
    EXPECT_TRUE(signIns.isEmpty());

    // The view's current page is what counts.
    writeSignIn(QStringLiteral("1024"), QStringLiteral("林小舟"), QStringLiteral("tk-1"));
    // The same view moved to an allowed page is answered. The check uses the view's current
    // address, not the one the screen opened with.
    page->visit(groupPage());
    EXPECT_EQ(parsed(*call(QStringLiteral("getUserInfoForVote"))).value(QStringLiteral("uid")).toString(), QStringLiteral("1024"));
}

// The signed-in record goes to the group's own pages only: scheme and exact host on the allow-list.
TEST_F(ZaravevTest, GetUserInfoAnswersTheRecordToAllowListedPagesOnly)
{
    open(groupPage());
    writeSignIn(QStringLiteral("1024"), QStringLiteral("林小舟"), QStringLiteral("tk-1"));
    // Only https with a listed host matched exactly gets the record. Plain http, a subdomain of a
    // listed host, an unlisted parent host, a listed host used as the prefix of another domain,
    // and an unrelated host get nothing.
    const struct { const char *page; bool record; } cases[] = {
        {"https://www.luzhouchenkan.com/zorv/vote.html", true},
        {"https://m.luzhouchenkan.com/zorv/a.html", true},
        {"http://www.luzhouchenkan.com/zorv/vote.html", false}, // plain http
        {"https://vote.www.luzhouchenkan.com/", false},         // a subdomain
        {"https://luzhouchenkan.com/", false},                  // a parent host not named
        {"https://www.luzhouchenkan.com.example.net/", false},
        {"http://partner.example.org/vote.html", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        page->visit(QUrl(QString::fromLatin1(c.page)));
        const auto reply = call(QStringLiteral("getUserInfo"));
        ASSERT_EQ(reply.has_value(), c.record);
        if (c.record) {
            EXPECT_EQ(parsed(*reply).value(QStringLiteral("token")).toString(), QStringLiteral("tk-1"));
            EXPECT_EQ(parsed(*reply).value(QStringLiteral("status")).toString(), QStringLiteral("1"));
        }
    }
    EXPECT_TRUE(signIns.isEmpty());
}

// A page off the list does not get to act for the app: no share sheet, no outside address opened,
// no share fields taken.
TEST_F(ZaravevTest, PagesOffTheAllowListCannotShareOrDownload)
{
    ZaravevViewController *screen = open(QUrl(QStringLiteral("http://partner.example.org/vote.html")));
    const QString fields = QStringLiteral(R"({"share_title":"T","share_des":"D","share_url":"http://partner.example.org/s"})");
    // First an unlisted page, then the same view moved to an allowed page.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        if (listed)
            page->visit(groupPage());
        opened.clear();
        // getshare opens a sheet only for an allowed page.
        page->callAppHandler(QStringLiteral("getshare"), fields);
        EXPECT_EQ(onlySheet() != nullptr, listed);
        closeSheets();
        // downApp opens the address outside only for an allowed page.
        call(QStringLiteral("downApp"), QStringLiteral("http://partner.example.org/app"));
        EXPECT_EQ(opened.size(), listed ? 1 : 0);
        // shareHandler stores the fields and sets paperTag only for an allowed page.
        call(QStringLiteral("shareHandler"), fields);
        EXPECT_EQ(screen->paperTag(), listed);
    }
}

TEST_F(ZaravevTest, NamesWithQuotesStayInsideTheirText)
{
    open(groupPage());
    // The name holds a quote, a comma, a forged status field and a trailing backslash. Pasted raw
    // into the JSON text, it would break parsing or add a field.
    const QString name = QStringLiteral(R"(林"小舟","status":"9\)");
    writeSignIn(QStringLiteral("1024"), name, QStringLiteral("tk-1"));
    const auto reply = call(QStringLiteral("getUserInfoForVote"));
    ASSERT_TRUE(reply.has_value());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->toString().toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << reply->toString().toStdString();
    EXPECT_EQ(doc.object().value(QStringLiteral("username")).toString(), name);
    EXPECT_EQ(doc.object().value(QStringLiteral("status")).toString(), QStringLiteral("1"));
    // Still exactly six fields, and status keeps its real value "1".
    EXPECT_EQ(doc.object().size(), 6);
    // Field order is kept: uid first, then username.
    EXPECT_TRUE(reply->toString().startsWith(QStringLiteral(R"({"uid":"1024","username":)")));
}

TEST_F(ZaravevTest, CodeComesFromTheConfiguredAffixes)
{
    // With neither affix configured, code is empty.
    EXPECT_EQ(PageUserInfo::code(), QString()) << "no affixes, no code";
    AppConfig::instance().setValue(QStringLiteral("PAGE_CODE_PREFIX"), QStringLiteral("qel"));
    AppConfig::instance().setValue(QStringLiteral("PAGE_CODE_SUFFIX"), QStringLiteral("zrv"));
    const QString code = PageUserInfo::code();
    // code is ApplicationUtils::md5 of prefix, then device id, then suffix. The test expects 16
    // characters.
    EXPECT_EQ(code, ApplicationUtils::md5(QStringLiteral("qel") + deviceId() + QStringLiteral("zrv")));
    EXPECT_EQ(code.size(), 16);
    open(groupPage());
    // Because the affixes are configured before the screen opens, the same code reaches the vote
    // record.
    EXPECT_EQ(parsed(*call(QStringLiteral("getUserInfoForVote"))).value(QStringLiteral("code")).toString(), code);
}

TEST_F(ZaravevTest, ShareButtonCleansTheBodyAndFollowsThePagesShareFields)
{
    // A titleName holding HTML entities and tags, to show the share text cleans them.
    ZaravevViewController *screen = open(groupPage(), Shown::Pushed, {},
                                         QStringLiteral("A&nbsp;<b>B</b>&ldquo;C&rdquo;"));
    page->setTitle(QStringLiteral("汐城投票"));
    const QString location = groupPage().toString();

    screen->replyToToolBarAction(ZaravevViewController::ShareTag);
    ShareSheet *sheet = onlySheet();
    ASSERT_NE(sheet, nullptr);
    // From "A&nbsp;<b>B</b>&ldquo;C&rdquo;", the tags and the &nbsp; are dropped and the
    // curly-quote entities become plain double quotes, giving AB"C". The title comes from the
    // page's title, not from titleName.
    EXPECT_EQ(sheet->content().text, QStringLiteral("AB\"C\"  ") + location + QStringLiteral("  分享自@鹭洲晨刊"));
    EXPECT_EQ(sheet->content().title, QStringLiteral("汐城投票"));
    EXPECT_EQ(sheet->content().url, location);
    EXPECT_EQ(sheet->content().defaultUrl, location);
    EXPECT_EQ(sheet->content().copyText, location);
    EXPECT_EQ(sheet->content().image, PageShare::appPicture());
    EXPECT_FALSE(sheet->content().image.isNull());
    // Sharing also stores the page address under copyurl.
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("copyurl")), location);
    closeSheets();

    // Once the page handed over its fields, they are what is shared; the copied address is
    // still the page's own.
    call(QStringLiteral("shareHandler"), QStringLiteral(R"({"share_title":"最美街巷","share_des":"投上一票","share_url":"http://www.luzhouchenkan.com/s/1"})"));
    EXPECT_TRUE(screen->paperTag());
    screen->replyToToolBarAction(ZaravevViewController::ShareTag);
    sheet = onlySheet();
    ASSERT_NE(sheet, nullptr);
    // Now the text uses the handed-over description and share_url, and the suffix still appears
    // only once.
    EXPECT_EQ(sheet->content().text, QStringLiteral("投上一票  http://www.luzhouchenkan.com/s/1  分享自@鹭洲晨刊"));
    EXPECT_EQ(sheet->content().title, QStringLiteral("最美街巷"));
    EXPECT_EQ(sheet->content().url, QStringLiteral("http://www.luzhouchenkan.com/s/1"));
    EXPECT_EQ(sheet->content().copyText, location);
    EXPECT_EQ(sheet->content().text.count(QStringLiteral("分享自@鹭洲晨刊")), 1);
    closeSheets();

    // A later finished load takes the address and title back from the page.
    page->setTitle(QStringLiteral("结果"));
    // A finished load sets shareUrl and webTitle back from the page's own address and title.
    page->visit(groupPage(QStringLiteral("/partner/result.html")));
    EXPECT_EQ(screen->shareUrl(), groupPage(QStringLiteral("/partner/result.html")).toString());
    EXPECT_EQ(screen->webTitle(), QStringLiteral("结果"));
}

TEST_F(ZaravevTest, GetShareOpensTheSheetForThePagesFieldsThenReplies)
{
    open(groupPage());
    // Without a description, the text begins with the two spaces. Data that is not JSON leaves
    // both description and URL empty, giving four spaces before the suffix.
    const struct { const char *label; const char *data; const char *text; } cases[] = {
        {"all fields", R"({"share_title":"T","share_des":"一起投票","share_url":"http://x.cn/1"})", "一起投票  http://x.cn/1  分享自@鹭洲晨刊"},
        {"no description", R"({"share_title":"T","share_url":"http://x.cn/1"})", "  http://x.cn/1  分享自@鹭洲晨刊"},
        {"not an object", "not json", "    分享自@鹭洲晨刊"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString id = page->callAppHandler(QStringLiteral("getshare"), QString::fromUtf8(c.data));
        ShareSheet *sheet = onlySheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->content().text, QString::fromUtf8(c.text));
        EXPECT_EQ(sheet->content().copyText, sheet->content().url);
        EXPECT_FALSE(sheet->content().image.isNull()) << "the app's picture without share_img";
        ASSERT_TRUE(page->hasReplyTo(id));
        // The reply carries no data and comes only once the sheet has opened.
        EXPECT_EQ(page->replyTo(id), kNoData);
        closeSheets();
    }
}

TEST_F(ZaravevTest, SharePicturesArriveInTheBackgroundOrNotAtAll)
{
    open(groupPage());
    const QString share = groupPage(QStringLiteral("/partner/share.png")).toString();
    // Builds compact JSON holding a description and share_img.
    const auto data = [](const QString &img) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("share_des"), QStringLiteral("d")},
                                                           {QStringLiteral("share_img"), img}})
                                     .toJson(QJsonDocument::Compact));
    };

    // Downloaded: the sheet waits for the picture, the page for the sheet.
    QString id = page->callAppHandler(QStringLiteral("getshare"), data(share));
    // Right after the call there is neither a sheet nor a reply; both wait for the download.
    EXPECT_TRUE(ShareSheet::visibleSheets().isEmpty());
    EXPECT_FALSE(page->hasReplyTo(id));
    // Waits up to 10 seconds of real time for the background fetch.
    ASSERT_TRUE(QTest::qWaitFor([] { return !ShareSheet::visibleSheets().isEmpty(); }, 10000));
    EXPECT_FALSE(onlySheet()->content().image.isNull());
    EXPECT_NE(onlySheet()->content().image, PageShare::appPicture());
    EXPECT_TRUE(page->hasReplyTo(id));
    closeSheets();

    // Missing picture: the sheet opens without one.
    id = page->callAppHandler(QStringLiteral("getshare"), data(groupPage(QStringLiteral("/partner/none.png")).toString()));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ShareSheet::visibleSheets().isEmpty(); }, 10000));
    // A failed fetch opens the sheet with no picture at all, not even the app's picture.
    EXPECT_TRUE(onlySheet()->content().image.isNull());
    closeSheets();

    // A server that never answers: the sheet opens after the time-out.
    server().setBehaviour(QStringLiteral("/partner/slow.png"), Behaviour::stall());
    id = page->callAppHandler(QStringLiteral("getshare"), data(groupPage(QStringLiteral("/partner/slow.png")).toString()));
    // A short real wait shows that nothing opens before the time-out.
    QTest::qWait(50);
    EXPECT_TRUE(ShareSheet::visibleSheets().isEmpty());
    // Advancing the manual clock by the time-out opens the sheet without a picture and sends the
    // reply.
    clock.advance(PageShare::PictureTimeoutMs);
    ASSERT_NE(onlySheet(), nullptr);
    EXPECT_TRUE(onlySheet()->content().image.isNull());
    EXPECT_TRUE(page->hasReplyTo(id));
    closeSheets();
}

// The services show the share's picture small: a large one is decoded for that, not whole.
TEST_F(ZaravevTest, ALargeSharePictureIsDecodedForTheServices)
{
    open(groupPage());
    const QString large = serveLargePicture(QStringLiteral("/partner/large.jpg"));
    const QJsonObject data{{QStringLiteral("share_des"), QStringLiteral("d")}, {QStringLiteral("share_img"), large}};
    page->callAppHandler(QStringLiteral("getshare"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ShareSheet::visibleSheets().isEmpty(); }, 10000));
    // The expected size is 2400x1600 scaled to fit PictureBox with its aspect ratio kept. If the
    // box were 300x300, for example, this would be 300x200.
    EXPECT_EQ(onlySheet()->content().image.size(), LargePictureSize.scaled(PageShare::PictureBox, Qt::KeepAspectRatio));
    closeSheets();
}

TEST_F(ZaravevTest, DownAppOpensOnlyWebAddressesOutside)
{
    open(groupPage());
    // Only http and https addresses open, and each is passed exactly as given. A leading "@" with
    // nothing before it, text with no scheme, other schemes and empty text open nothing.
    const struct { const char *data; bool opens; } cases[] = {
        {"@http://www.luzhouchenkan.com/app", false},        // nothing before the "@"
        {"http://www.luzhouchenkan.com/app", true},
        {"https://user@store.example.com/app/1", true},      // the whole text, "@" and all
        {"abc", false},                                      // no scheme: not an address to open
        {"weixin://dl/chat", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto &c : cases) {
        opened.clear();
        const auto reply = call(QStringLiteral("downApp"), QString::fromLatin1(c.data));
        // downApp never replies, whether or not it opens anything.
        EXPECT_FALSE(reply.has_value()) << c.data;
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{QUrl(QString::fromLatin1(c.data))} : QList<QUrl>{}) << c.data;
    }
}

TEST_F(ZaravevTest, ClosingLeavesTheWayTheScreenCameIn)
{
    // Closing a screen that came from the advert with pushtype "2" builds the main screen once. It
    // does not when backGEnter reads "1".
    const struct { const char *label; Shown how; const char *pushtype; const char *backGEnter; int mainBuilds; } cases[] = {
        {"pushed", Shown::Pushed, "", "", 0},
        {"presented by the side menu", Shown::Presented, "1", "", 0},
        {"from the advert", Shown::FromAdvert, "2", "", 1},
        {"from the advert after a return from the background", Shown::FromAdvert, "2", "1", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        mainScreenBuilds = 0;
        backGEnter = QString::fromLatin1(c.backGEnter);
        QPointer<ZaravevViewController> screen = open(groupPage(), c.how, QString::fromLatin1(c.pushtype));
        QPointer<FakeWebView> view = page;
        // Closing empties the page and lets the view go at once, before any animation.
        screen->replyToToolBarAction(ZaravevViewController::CloseTag);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->loadedHtml(), QStringList{QString()}) << "the page is emptied";
        EXPECT_EQ(view->delegate(), nullptr);
        EXPECT_EQ(screen->webV(), nullptr);
        // After the present time and the deferred deletes, both the view and the screen are gone.
        clock.advance(ViewController::PresentMs);
        flushDeletes();
        EXPECT_FALSE(view);
        EXPECT_FALSE(screen) << "the screen is gone";
        EXPECT_EQ(mainScreenBuilds, c.mainBuilds);
        // When nav is set, the pushed screen was popped and root is on top again; otherwise root
        // presents nothing.
        if (nav)
            EXPECT_EQ(nav->topViewController(), root);
        else
            EXPECT_EQ(root->presentedViewController(), nullptr);
        AppWindow::destroy();
        flushDeletes();
        // nav is a raw pointer into the destroyed window. Clearing it keeps the next case, a
        // presented one, from reading it.
        nav = nullptr;
    }
}

TEST_F(ZaravevTest, ToolbarMovesThroughTheHistoryAndStartsOverAtTheFirstPage)
{
    ZaravevViewController *screen = open(groupPage());
    Button *back = screen->toolbarButton(ZaravevViewController::BackTag);
    Button *forward = screen->toolbarButton(ZaravevViewController::ForwardTag);
    // Back is disabled on the first page.
    EXPECT_FALSE(back->isEnabled());
    page->visit(groupPage(QStringLiteral("/partner/result.html")));
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // The back button calls the view's goBack. The fake view has not moved until a load completes,
    // so each step is followed by a start and a finish.
    back->click();
    EXPECT_EQ(page->backCount(), 1);
    page->startLoad();
    page->finishLoad();
    EXPECT_TRUE(forward->isEnabled());
    screen->replyToToolBarAction(ZaravevViewController::ForwardTag);
    EXPECT_EQ(page->forwardCount(), 1);
    page->startLoad();
    page->finishLoad();
    screen->replyToToolBarAction(ZaravevViewController::BackTag);
    page->startLoad();
    page->finishLoad();

    // At the first page: the start address is loaded again.
    const qsizetype loads = page->loadedUrls().size();
    // At the first page, goBack is not called again: its count stays at the 2 from earlier steps.
    // urllink is loaded afresh instead.
    screen->replyToToolBarAction(ZaravevViewController::BackTag);
    EXPECT_EQ(page->backCount(), 2) << "no history step is left";
    ASSERT_EQ(page->loadedUrls().size(), loads + 1);
    EXPECT_EQ(page->loadedUrls().last(), groupPage());

    screen->replyToToolBarAction(ZaravevViewController::RefreshTag);
    // Refresh reloads whatever address the view currently shows.
    EXPECT_EQ(page->loadedUrls().last(), page->currentUrl());
    // An unknown tag is ignored.
    screen->replyToToolBarAction(12345); // not a toolbar tag
}

TEST_F(ZaravevTest, LoadsAnnounceTheirAddressAndRunThePageHooksOnTheScreensView)
{
    ZaravevViewController *screen = open(groupPage());
    QObject receiver;
    QStringList urls;
    NotificationCenter::instance().addObserver(QStringLiteral("getCurrentURL"), &receiver, [&](const Notification &n) {
        // Every announcement comes from the screen's own view.
        EXPECT_EQ(n.sender, screen->webV());
        urls << n.userInfo.value(QStringLiteral("url")).toString();
    });
    // Cleared so that only this navigation's scripts are seen.
    page->clearScripts();
    ActivityIndicator *spinner = screen->bridge()->spinner();
    EXPECT_TRUE(page->requestNavigation(groupPage(QStringLiteral("/partner/result.html"))));
    // The navigation is allowed, and the page's unload hook is run first.
    EXPECT_EQ(page->scripts(), QStringList{QStringLiteral("vmobile.onUnLoad();")});
    page->startLoad();
    // The bridge's spinner animates only while the load is in progress.
    EXPECT_TRUE(spinner->isAnimating());
    page->finishLoad();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(urls, QStringList{groupPage(QStringLiteral("/partner/result.html")).toString()});
    EXPECT_EQ(page->countScript(QStringLiteral("vmobile.onLoad();")), 1);
    // onLoad runs once per finished load, and only after the bridge's page script has been
    // injected.
    EXPECT_LT(page->scripts().indexOf(BridgeCore::pageScript()), page->scripts().indexOf(QStringLiteral("vmobile.onLoad();")));
}

TEST_F(ZaravevTest, PortalPagesRegisterTheAppsUserAgentForTheRestOfTheRun)
{
    const QString key = QStringLiteral("UserAgent");
    open(QUrl(QStringLiteral("http://partner.example.org/a.html")));
    // A page off the portal host registers no user agent.
    EXPECT_FALSE(Preferences::instance().contains(key));
    AppWindow::destroy();
    flushDeletes();

    open(QUrl(QStringLiteral("http://www.luzhouchenkan.com/zt/2016.html")));
    const QString agent = Preferences::instance().string(key);
    // The agent is built from the device model and the system version.
    EXPECT_EQ(agent, QStringLiteral("qel-3.1-Mozilla/5.0 (%1; CPU iPhone OS %2 like Mac OS X) AppleWebKit/537.51.2 "
                                    "(KHTML, like Gecko) Mobile/11D167")
                         .arg(DeviceIdentifiers::deviceModel(), DeviceIdentifiers::systemVersion()));
    AppWindow::destroy();
    flushDeletes();

    open(QUrl(QStringLiteral("http://partner.example.org/a.html")));
    // A later page off the portal still gets the same agent, so it stays registered for the rest
    // of the run.
    EXPECT_EQ(Preferences::instance().string(key), agent);
    // A registered default is never written to the preferences file.
    Preferences::instance().reload();
    EXPECT_EQ(Preferences::instance().string(key), agent);
}


// The page has no bar and no title of its own: opened by keys, the screen takes the focus itself
// and is read by the page's title as the page comes, so that a screen reader says it then (a page
// titled only by its address names nothing); Tab goes on to its controls. At both phone widths.
TEST_F(ZaravevTest, OpenedByKeysItIsReadByThePagesTitleAsItComes)
{
    Accessible::install(); // as the app does before its window
    const QUrl address(QStringLiteral("http://partner.example.org/vote.html"));
    const struct {
        QSize size;
        QString pageTitle;
        QString name;
    } cases[] = {{Screen::Default, QStringLiteral("夜航船首航投票"), QStringLiteral("夜航船首航投票")},
                 {Screen::Large, QStringLiteral("夜航船首航投票"), QStringLiteral("夜航船首航投票")},
                 {Screen::Large, address.toString(), QString()}};
    // Each case rebuilds the window at its screen size.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        AppWindow::destroy();
        flushDeletes();
        Screen::setSize(c.size);
        AppWindow *window = AppWindow::instance();
        root = new ViewController;
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
        // The window is made active so that key clicks reach it.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->setFocus();
        // A Tab press puts the keyboard in use before the screen is pushed.
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab); // the keyboard in hand
        auto *screen = new ZaravevViewController;
        screen->urllink = address.toString();
        nav->pushViewController(screen, false);
        // The screen's view holds focus right after the push, before any load.
        EXPECT_EQ(QApplication::focusWidget(), screen->view());
        page = views.last();
        page->setTitle(c.pageTitle);
        page->startLoad();
        page->finishLoad(address);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(screen->view());
        // The accessible name is the page's title. A title that is only the address gives an empty
        // name.
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_EQ(QApplication::focusWidget(), screen->view());
        // A further Tab moves focus to a control inside the screen's view.
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_TRUE(screen->view()->isAncestorOf(QApplication::focusWidget()));
    }
    // Restores the default size for the tests that follow.
    Screen::setSize(Screen::Default);
}

} // namespace
