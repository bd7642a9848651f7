// The bar actions of the article screens: comments, favourites, sharing and subscribing.
#include "ArticleScreenTest.h"

#include "DBHelper/NewsDetailCollectDao.h"
#include "detail/ArticleCommentBar.h"
#include "detail/ColumnNewsDetailsController.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/Keyboard.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/PropertyList.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ScrollView.h"
#include "shell/PageShare.h"
#include "support/PhoneSized.h"
#include "ui/DySuccessView.h"
#include "ui/HudOverlay.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "utils/CommonFunc.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// Path of the comment post; tests find its requests with server().requestsTo and replace its
// answer with server().onPath.
const QString CommentPath = QStringLiteral("/app/mobile/bbsapi/zorv_commit.php");

// Adds a comment-sending helper and a count of stored favourites to the article screen fixture.
class ArticleActions : public ArticleScreenTest
{
protected:
    // Types `text` into the screen's comment bar and sends it; the post is answered.
    UIMessageInputView *send(GeneralNewsDetailsController *screen, const QString &text)
    {
        // The bar is opened through addCommentAction first, so commentBar()->bar() has a text view
        // to fill.
        screen->addCommentAction();
        UIMessageInputView *bar = screen->commentBar()->bar();
        bar->getInputTextView()->setText(text);
        bar->sendTextStr();
        // Runs the queued work, so the post has been answered and its outcome shown before send
        // returns.
        Dispatch::drain();
        return bar;
    }
    // Counts rows straight from qel.sqlite with SQLiteCpp rather than through the DAO's models, so
    // any row left behind shows in the count.
    static int favouriteRows()
    {
        NewsDetailCollectDao::getAllCollectNewsDetail(); // makes the table
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString());
        return db.execAndGet("SELECT COUNT(*) FROM qel_news_detail_collect").getInt();
    }
};

}

// What a comment carries, by screen, row kind, the reader's city and sign-in.
TEST_F(ArticleActions, CommentFormTable)
{
    // Read once; every post in the table is expected to carry this same value.
    const QString device = DeviceIdentifiers::vendorId();
    // mt: whether the screen adds "mt"="1"; tokenAlways: whether it sends an empty oauth_token
    // when signed out instead of leaving the field out.
    struct Member { const char *name; std::function<GeneralNewsDetailsController *()> make; bool mt; bool tokenAlways; };
    // The ordinary and red-star screens add mt and leave the token out when signed out; the column
    // screen omits mt and always sends oauth_token.
    const Member screens[] = {
        {"ordinary", [] { return new GeneralNewsDetailsController; }, true, false},
        {"column", [] { return new ColumnNewsDetailsController; }, false, true},
        {"red star", [] { return new GeneralNewsDetailsController(Variant::redStar()); }, true, false},
    };
    // Three screens × two row kinds × city set or not × signed in or not gives 24 posts. Each is
    // compared as the whole form, so an extra or missing field fails too.
    for (const Member &s : screens) {
        for (const qint64 type : {0, 1}) {
            // One screen per screen and row kind, reused for the four city and sign-in
            // combinations. The preferences change between sends, so the form is expected to read
            // them at send time.
            auto *screen = open(s.make(), News, type);
            for (const bool located : {false, true}) {
                for (const bool signedIn : {false, true}) {
                    SCOPED_TRACE(testing::Message() << s.name << " type " << type << " located " << located
                                                    << " signed in " << signedIn);
                    Preferences &prefs = Preferences::instance();
                    // With no stored locality, cityname is expected to fall back to "栖屿".
                    located ? prefs.setString(QStringLiteral("locality"), QStringLiteral("枫渡"))
                            : prefs.remove(QStringLiteral("locality"));
                    signedIn ? prefs.setString(QStringLiteral("token"), QStringLiteral("tok-7"))
                             : prefs.remove(QStringLiteral("token"));
                    // Cleared so the single post found afterwards is this send's.
                    server().clearRequests();
                    send(screen, QStringLiteral("夜航船很方便"));
                    const auto posts = server().requestsTo(CommentPath);
                    ASSERT_EQ(posts.size(), 1u);
                    // type is "1" only for row kind 1. classid is Column, the default open gives
                    // the screen. version is fixed at "3.9".
                    QMap<QString, QString> expected{
                        {"tid", News}, {"classid", Column}, {"content", "夜航船很方便"},
                        {"type", type == 1 ? "1" : "0"}, {"deviceid", device},
                        {"cityname", located ? "枫渡" : "栖屿"}, {"version", "3.9"},
                    };
                    if (s.mt)
                        expected.insert("mt", "1");
                    // Example: signed out, the column screen expects oauth_token present and
                    // empty, while the ordinary screen expects no oauth_token key at all.
                    if (signedIn)
                        expected.insert("oauth_token", "tok-7");
                    else if (s.tokenAlways)
                        expected.insert("oauth_token", "");
                    EXPECT_EQ(posts[0].form, expected);
                }
            }
        }
    }
}

// Accepted: the bar is emptied and its send button greyed, "评论成功". Refused or unanswered: the
// text stays in the bar and the reader is told why, never with an empty box.
TEST_F(ArticleActions, CommentOutcomeTable)
{
    struct Case { const char *name; std::function<StandInReply()> reply; bool accepted; QString told; };
    // A refusal with an empty message falls back to ArticleCommentBar::RefusedText. An HTML 502
    // page counts as no answer and shows NoAnswerText.
    const Case cases[] = {
        {"accepted", [] { return StandInReply::ok(QStringLiteral("评论成功")); }, true, QStringLiteral("评论成功")},
        {"refused", [] { return StandInReply::refused(QStringLiteral("评论过于频繁")); }, false,
         QStringLiteral("评论过于频繁")},
        {"refused in silence", [] { return StandInReply::refused(QString()); }, false, ArticleCommentBar::RefusedText},
        {"no answer", [] { return StandInReply::raw("<html>busy</html>", "text/html", 502); }, false,
         ArticleCommentBar::NoAnswerText},
    };
    auto *screen = openNews(News);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the previous handler on the same path. The lambda holds c by
        // reference, and the loop element lives through the iteration.
        server().onPath(CommentPath, [&c](const RecordedRequest &) { return c.reply(); });
        // Overlays left by the previous case are removed, so exactly one is counted.
        HudOverlay::hideAll(screen->view());
        UIMessageInputView *bar = send(screen, QStringLiteral("新泊位什么时候开放参观"));

        // Whatever the outcome, the bar is closed after the send.
        EXPECT_FALSE(screen->commentBar()->isOpen());
        EXPECT_EQ(bar->getInputTextView()->text(), c.accepted ? QString() : QStringLiteral("新泊位什么时候开放参观"));
        const auto overlays = HudOverlay::overlaysOn(screen->view());
        ASSERT_EQ(overlays.size(), 1);
        EXPECT_EQ(overlays[0]->text(), c.told);
        EXPECT_EQ(overlays[0]->durationMs(), ArticleCommentBar::ResultMs);
        // Acceptance shows a picture overlay; refusal and no answer show text only. The duration
        // is ResultMs in every case.
        EXPECT_EQ(overlays[0]->mode(), c.accepted ? HudOverlay::Mode::Picture : HudOverlay::Mode::Text);
        if (c.accepted) {
            // After an accepted send the emptied bar's button is greyed: background cd cf d3,
            // title colour 19 19 19.
            EXPECT_EQ(bar->getAddCommentBtn()->backgroundColor(), QColor(0xcd, 0xcf, 0xd3));
            EXPECT_EQ(bar->getAddCommentBtn()->currentTitleColor(), QColor(0x19, 0x19, 0x19));
        }
        bar->getInputTextView()->setText(QString());
    }
}

// The comment bar opens over a dim layer on the window, from the entry or from the flag the
// sign-in leaves; a tap on the layer puts both away.
TEST_F(ArticleActions, CommentBarOpensOverDimLayer)
{
    auto *screen = openNews(News);
    // commentBar() is only checked after this click on the entry.
    QTest::mouseClick(screen->commentEntryButton(), Qt::LeftButton);
    ArticleCommentBar *comments = screen->commentBar();
    ASSERT_TRUE(comments);
    // The dim layer and the bar both hang on the app window, not on the screen's view, so they
    // cover the whole window.
    EXPECT_EQ(comments->dimLayer()->parentWidget(), AppWindow::instance());
    EXPECT_TRUE(comments->isOpen());
    EXPECT_EQ(comments->bar()->parentWidget(), AppWindow::instance());
    EXPECT_TRUE(comments->bar()->isAlwaysShow());

    // The tap at (20, 20) lands near the dim layer's top-left corner, away from the bar.
    QTest::mouseClick(comments->dimLayer(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(comments->isOpen());
    // The bar leaves the window only after its move-out: the manual clock is advanced by MoveMs
    // before its parent is checked.
    clock.advance(UIMessageInputView::MoveMs);
    EXPECT_FALSE(comments->bar()->parentWidget());

    // showComment is the flag the sign-in leaves. Pushing and popping another controller makes the
    // screen appear again, which is expected to consume the flag and reopen the same bar.
    UserMgrInfo::instance()->showComment = true;
    nav->pushViewController(new ViewController, false);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(UserMgrInfo::instance()->showComment);
    EXPECT_TRUE(comments->isOpen());
    EXPECT_EQ(screen->commentBar(), comments); // one bar for the screen's life
}

// A favourite toggled twice leaves nothing; a topic's article is kept as "topic_news"; one kept
// while offline keeps the stored article, so the favourites list shows it.
TEST_F(ArticleActions, Favourites)
{
    auto *screen = openNews(News);
    // The first tap keeps the article and the second removes it. Each drain lets the off-thread
    // write finish before the rows are counted.
    QTest::mouseClick(screen->collectBtn(), Qt::LeftButton);
    Dispatch::drain();
    EXPECT_EQ(favouriteRows(), 1);
    EXPECT_TRUE(screen->collectBtn()->isSelected());
    QTest::mouseClick(screen->collectBtn(), Qt::LeftButton);
    Dispatch::drain();
    EXPECT_EQ(favouriteRows(), 0);
    EXPECT_FALSE(screen->collectBtn()->isSelected());
    // Both toasts stay on the view, oldest first, and each tap is logged once as ClickNewsCollect.
    EXPECT_EQ(toasts(screen->view()), (QStringList{QStringLiteral("收藏成功"), QStringLiteral("取消收藏成功")}));
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickNewsCollect")), 2);

    // Row kind 1 is a topic's article. offline reaches the screen only through the Reachability
    // probe.
    struct Case { const char *name; qint64 type; bool offline; const char *kind; };
    const Case cases[] = {
        {"topic", 1, false, "topic_news"},
        {"offline", 0, true, "normal"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The probe holds c by reference; TearDown resets it.
        Reachability::setProbe([&c] { return !c.offline; });
        auto *kept = openNews(Video, c.type);
        // The screen must hold the article's details, the stored article that a favourite keeps.
        ASSERT_TRUE(kept->details());
        kept->collectAction();
        Dispatch::drain();
        // Read back through the DAO, the way the favourites list reads it, to check the stored
        // kind, id and title.
        const QList<CollectItemModel> listed = NewsDetailCollectDao::getAllCollectNewsDetail();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].newsType, QString::fromLatin1(c.kind));
        EXPECT_EQ(listed[0].newsidstr, Video);
        EXPECT_EQ(listed[0].title, QStringLiteral("视频：夜航船首航，汐城到枫渡只需四十分钟"));
        // Removed again, so each case starts from an empty table.
        kept->collectAction();
        Dispatch::drain();
        EXPECT_EQ(favouriteRows(), 0);
    }
}

// The favourite is written off the main thread with the button disabled meanwhile; a write the
// store refuses leaves the button as it was and says so, never "收藏成功".
TEST_F(ArticleActions, FavouriteTheStoreRefuses)
{
    // refusedStatement is the SQL statement the trigger aborts: INSERT when adding, DELETE when
    // removing.
    struct Case { const char *name; bool keptBefore; const char *refusedStatement; QString told; };
    const Case cases[] = {
        {"adding", false, "INSERT", GeneralNewsDetailsController::CollectFailedText},
        {"removing", true, "DELETE", GeneralNewsDetailsController::UncollectFailedText},
    };
    auto *screen = openNews(News);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For the removing case the favourite is first kept while no trigger exists yet.
        if (c.keptBefore) {
            screen->collectAction();
            Dispatch::drain();
        }
        ASSERT_EQ(screen->isCollected(), c.keptBefore);
        // Toasts from that first keep are deleted, so only the failure text is compared.
        qDeleteAll(screen->view()->findChildren<ToastOverlay *>());
        // The trigger goes in through a second read-write connection to the same file.
        // RAISE(ABORT) makes the DAO's statement fail.
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("qel.sqlite")).toStdString(),
                            SQLite::OPEN_READWRITE);
        db.exec(std::string("CREATE TRIGGER refuse BEFORE ") + c.refusedStatement
                + " ON qel_news_detail_collect BEGIN SELECT RAISE(ABORT, 'disk full'); END");

        screen->collectAction();
        // Checked before draining: the write is still pending, so the screen reports collecting
        // and the button is disabled.
        EXPECT_TRUE(screen->isCollecting());
        EXPECT_FALSE(screen->collectBtn()->isEnabled());
        screen->collectAction(); // a second tap meanwhile starts nothing
        Dispatch::drain();

        // Exactly one toast, the failure text; the second tap added none.
        EXPECT_EQ(toasts(screen->view()), QStringList{c.told});
        EXPECT_EQ(screen->isCollected(), c.keptBefore);
        EXPECT_EQ(screen->collectBtn()->isSelected(), c.keptBefore);
        EXPECT_TRUE(screen->collectBtn()->isEnabled());
        // The row count matches the state before the tap: one row left when the removal was
        // refused, none when the addition was.
        EXPECT_EQ(favouriteRows(), c.keptBefore ? 1 : 0);
        // Dropped, so the next case writes normally.
        db.exec("DROP TRIGGER refuse");
    }
}

// The subscribe box: a column every reader has sends nothing; otherwise the column table
// subscribes it, the page's box says so, and a signed-in reader's server hears the new state.
TEST_F(ArticleActions, SubscriptionTable)
{
    // Today is fixed at day 6 and the stored day is 6 too, so the once-per-day hint stays out of
    // this test.
    ColumnSubscription::setToday([] { return 6; });
    Preferences::instance().setString(ColumnSubscription::DayKey, QStringLiteral("6"));
    struct Case {
        const char *name;
        std::optional<QString> defults; // no record when unset
        // Set to "1" in the "always subscribed" row.
        std::optional<QString> flag;
        bool signedIn;
        const char *toast; // nullptr: none
        bool subscribed;
    };
    // "always subscribed" has a flag, so nothing is sent and defults stays "0". "no record" stores
    // no column and expects no toast and no page call.
    const Case cases[] = {
        {"always subscribed", QStringLiteral("0"), QStringLiteral("1"), true, "默认订阅栏目，不用订阅!", false},
        {"subscribes, signed in", QStringLiteral("0"), std::nullopt, true, "订阅成功!", true},
        {"subscribes, signed out", QStringLiteral("0"), std::nullopt, false, "订阅成功!", true},
        {"no record", std::nullopt, std::nullopt, true, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty column table.
        DBUtils::sharedManager()->clearAllColumnItems();
        if (c.defults)
            storeColumn(*c.defults, c.flag);
        c.signedIn ? Preferences::instance().setString(QStringLiteral("token"), QStringLiteral("tok-3"))
                   : Preferences::instance().remove(QStringLiteral("token"));
        auto *screen = openNews(Video);
        server().clearRequests();
        webOf(screen)->clearScripts();
        // DingyueCallback is the handler the page's subscribe box calls.
        tap(screen, QStringLiteral("DingyueCallback"));

        EXPECT_EQ(toasts(screen->view()), c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList());
        // dingyueSucess is the page function that shows the box as subscribed. It is called once,
        // and only when the column gets subscribed.
        EXPECT_EQ(pageCalls(webOf(screen), QStringLiteral("dingyueSucess")).size(), c.subscribed ? 1 : 0);
        const auto record = DBUtils::sharedManager()->getSingleColumnItem(Column);
        if (c.defults)
            EXPECT_EQ(record->defults, c.subscribed ? QStringLiteral("1") : *c.defults);
        // The loaded article's ClassStore stays 0 in every case, including those where the column
        // gets subscribed.
        EXPECT_EQ(screen->details()->ClassStore, 0);
        const auto posts = server().requestsFor(QStringLiteral("set_news_dingyue"));
        // The server is told only when the reader is signed in and the column has no flag.
        // Example: "subscribes, signed out" writes the record and shows the toast but posts
        // nothing.
        const bool sends = c.signedIn && !c.flag;
        ASSERT_EQ(posts.size(), sends ? 1u : 0u);
        if (sends) {
            const QMap<QString, QString> expected{{"action", "set_news_dingyue"}, {"classid", Column}, {"mt", "1"},
                                                  {"version", "3.9"}, {"oauth_token", "tok-3"}};
            EXPECT_EQ(posts[0].form, expected);
        }
    }
    // One label per case in the order run: "要闻", the stored column's title, for the three cases
    // with a record, and an empty label for "no record".
    EXPECT_EQ(analytics.labels(QStringLiteral("ClickChildColumnSub")),
              (QStringList{QStringLiteral("要闻"), QStringLiteral("要闻"), QStringLiteral("要闻"), QString()}));

    // A column table that refuses the write: the failure is told, the box and the row stay as
    // they were, and the server hears nothing.
    {
        storeColumn(QStringLiteral("0"));
        Preferences::instance().setString(QStringLiteral("token"), QStringLiteral("tok-3"));
        auto *screen = openNews(Video);
        server().clearRequests();
        webOf(screen)->clearScripts();
        // The column table lives in zorv.db; this trigger aborts any update of columns_item.
        SQLite::Database db(DataFolders::documentsFile(QStringLiteral("zorv.db")).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON columns_item BEGIN SELECT RAISE(ABORT, 'refused'); END");
        tap(screen, QStringLiteral("DingyueCallback"));
        db.exec("DROP TRIGGER refuse");
        EXPECT_EQ(toasts(screen->view()), QStringList{QStringLiteral("订阅失败")});
        EXPECT_TRUE(pageCalls(webOf(screen), QStringLiteral("dingyueSucess")).isEmpty());
        EXPECT_EQ(DBUtils::sharedManager()->getSingleColumnItem(Column)->defults, QStringLiteral("0"));
        EXPECT_TRUE(server().requestsFor(QStringLiteral("set_news_dingyue")).empty());
    }

    // The box of a subscribed column does nothing.
    storeColumn(QStringLiteral("0"));
    auto *subscribed = openNews(News);
    server().clearRequests();
    tap(subscribed, QStringLiteral("DingyueCallback"));
    EXPECT_TRUE(toasts(subscribed->view()).isEmpty());
    EXPECT_TRUE(server().requestsFor(QStringLiteral("set_news_dingyue")).empty());
}

// The subscription hint shows on the first subscription of a day, also when none was ever
// recorded, and writes the day to the preferences and DayInfo.plist.
TEST_F(ArticleActions, SubscriptionHintOncePerDay)
{
    ColumnSubscription::setToday([] { return 6; });
    // stored is the day in the preferences before the tap; nullopt removes the key.
    struct Case { const char *name; std::optional<QString> stored; bool shown; };
    const Case cases[] = {
        {"never recorded", std::nullopt, true},
        {"another day", QStringLiteral("5"), true},
        {"same day", QStringLiteral("6"), false},
    };
    // One screen serves all three cases.
    auto *screen = openNews(Video);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.stored ? Preferences::instance().setString(ColumnSubscription::DayKey, *c.stored)
                 : Preferences::instance().remove(ColumnSubscription::DayKey);
        // The plist is removed before each tap, so finding it afterwards shows this tap wrote it.
        QFile::remove(DataFolders::documentsFile(ColumnSubscription::DayFile));
        // Stored afresh each case because the case ends by clearing the table, so every tap is a
        // new subscription.
        storeColumn(QStringLiteral("0"));
        tap(screen, QStringLiteral("DingyueCallback"));
        const auto hints = AppWindow::instance()->findChildren<DySuccessView *>();
        EXPECT_EQ(hints.size(), c.shown ? 1 : 0);
        qDeleteAll(hints);
        // The preference holds day 6 afterwards in every case, the same-day case included, where
        // no hint shows.
        EXPECT_EQ(Preferences::instance().string(ColumnSubscription::DayKey), QStringLiteral("6"));
        const auto file = PropertyList::read(DataFolders::documentsFile(ColumnSubscription::DayFile));
        // The plist is written only when the hint shows, holding the day under DayKey.
        EXPECT_EQ(bool(file), c.shown);
        if (file)
            EXPECT_EQ(*file, (QVariantMap{{ColumnSubscription::DayKey, QStringLiteral("6")}}));
        DBUtils::sharedManager()->clearAllColumnItems();
    }
}

// The share button: the article's text cleaned and cut at 95 characters, the link, the app's
// picture; "拷贝链接" copies the link.
TEST_F(ArticleActions, ShareSheetAndCopyLink)
{
    // Cleaned, the 95th character lies outside the basic plane: a cut by bytes or UTF-16 units
    // would break it.
    const QString lead = QString(93, QChar(u'港'));
    const QString ship = QString::fromUtf8("\xF0\x9F\x9A\xA2");
    // The body wraps the text in <p>, with CR, LF, a tab, &nbsp; and &ldquo; inside it and &rdquo;
    // after the ship, so the cleaning has tags, whitespace and entities to handle.
    const QString body = QStringLiteral("<p>") + lead.left(40) + QStringLiteral("\r\n\t&nbsp;&ldquo;") + lead.mid(40)
                         + QStringLiteral("</p>") + ship + QStringLiteral("&rdquo;船尾");
    const QString link = QStringLiteral("http://wz.example/news/77.html");
    server().onAction(QStringLiteral("get_news_content"), [&](const RecordedRequest &) {
        return StandInReply::json(QJsonObject{
            {"statecode", 1},
            {"data", QJsonObject{{"ID", "77"}, {"ClassID", Column}, {"title", "夜航"}, {"Url", link},
                                 {"Content", CommonFunc::base64StringFromText(body)}}}});
    });
    auto *screen = openNews(QStringLiteral("77"));
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    EXPECT_EQ(analytics.eventCount(QStringLiteral("NewsNavShare")), 1);
    // The activity indicator has stopped by the time the sheet is visible.
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    ShareSheet *sheet = ShareSheet::visibleSheets()[0];
    // Worked count: 40 港, the quote from &ldquo;, 53 港 and the ship make 95 characters. The
    // closing quote and "船尾" fall past the cut. Then come two spaces, the link, two spaces and the
    // signature.
    const QString expected = lead.left(40) + QStringLiteral("\"") + lead.mid(40) + ship + QStringLiteral("  ") + link
                             + QStringLiteral("  分享自@鹭洲晨刊");
    EXPECT_EQ(sheet->content().text, expected);
    EXPECT_EQ(sheet->content().image, PageShare::appPicture());
    // Opening the sheet also stores the link under "copyurl".
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("copyurl")), link);
    EXPECT_EQ(sheet->services().last(), ShareSheet::Service::CopyLink);

    // Every app is reported installed while Sina is chosen; the check is reset right after.
    SocialApps::setInstalledCheck([](SocialApps::App) { return true; });
    sheet->choose(ShareSheet::Service::Sina);
    SocialApps::setInstalledCheck({});
    ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
    // The request carries the link as its default URL and the article's title, not the cleaned
    // text.
    EXPECT_EQ(ShareSheet::sentRequests()[0].content.defaultUrl, link);
    EXPECT_EQ(ShareSheet::sentRequests()[0].content.title, QStringLiteral("夜航"));

    Clipboard::setText(QString());
    // A second sheet is opened; last() picks it, since the first may still be listed.
    screen->shareAction();
    ShareSheet::visibleSheets().last()->choose(ShareSheet::Service::CopyLink);
    EXPECT_EQ(Clipboard::text(), link);
    ASSERT_FALSE(AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(AlertView::visibleAlerts().last()->message(), QStringLiteral("拷贝成功"));
}

// A paragraph of several lines pasted into the comment box, the box closed and opened again:
// scrolled to its end, every line in sight shows whole, the first as much as the one written on,
// and the field lies wholly inside the box, at the small and the large phone's width.
class CommentBoxOnPhone : public PhoneSized<ArticleActions>
{
};

TEST_P(CommentBoxOnPhone, ItsLinesShowWholeWhenItOpensAgain)
{
    // The window is shown and made active so the field can really take focus and lay itself out;
    // the focus and geometry checks depend on it.
    auto *screen = openNews(News);
    AppWindow *window = AppWindow::instance();
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(screen->commentEntryButton(), Qt::LeftButton);
    ArticleCommentBar *comments = screen->commentBar();
    ASSERT_TRUE(comments);
    UIMessageInputView *bar = comments->bar();
    UIPlaceHolderTextView *field = bar->getInputTextView();
    // Every line in sight whole: none crosses the viewport's top or bottom edge.
    const auto cutLines = [field] {
        QStringList cut;
        const int top = field->verticalScrollBar()->value();
        const int bottom = top + field->viewport()->height();
        QAbstractTextDocumentLayout *layout = field->document()->documentLayout();
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
            const qreal blockTop = layout->blockBoundingRect(block).top();
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                const qreal y0 = blockTop + line.y(), y1 = y0 + line.height();
                if ((y0 < top - 0.5 && y1 > top + 0.5) || (y0 < bottom - 0.5 && y1 > bottom + 0.5))
                    cut << block.text().mid(line.textStart(), line.textLength());
            }
        }
        return cut;
    };
    const auto judge = [&](const char *when) {
        SCOPED_TRACE(when);
        // Waits out the scroll settling, the bar's move and the keyboard, so the geometry checked
        // is final.
        clock.advance(ScrollView::SettleMs + UIMessageInputView::MoveMs + Keyboard::DurationMs);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(cutLines(), QStringList());
        // The field's geometry is in the bar's coordinates, so it must fall inside the bar's own
        // rectangle.
        EXPECT_TRUE(QRect(QPoint(), bar->size()).contains(field->geometry())) << "the field pokes out of the box";
        const QRect cursor = field->cursorRect();
        // cursorRect is in viewport coordinates, so containment means the line being written on is
        // in sight.
        EXPECT_TRUE(field->viewport()->rect().contains(cursor)) << "the line written on is out of sight";
        // A picture of the window is saved for each stage and phone width.
        window->grab().save(testOutputPath(QStringLiteral("comment-box-lines-%1-%2.png").arg(when).arg(GetParam().width())));
    };
    // Four lines split by \n, so the field holds four blocks, some of which may wrap.
    QApplication::clipboard()->setText(QStringLiteral("市民反映：湖滨路的路灯已经坏了一周。\n晚上出行很不方便。\n希望有关部门尽快修复。\n谢谢！"));
    field->paste();
    judge("pasted");
    // Closing waits for the bar's move and the keyboard before isOpen is checked.
    QTest::mouseClick(comments->dimLayer(), Qt::LeftButton, {}, QPoint(20, 20));
    clock.advance(UIMessageInputView::MoveMs + Keyboard::DurationMs);
    EXPECT_FALSE(comments->isOpen());
    QTest::mouseClick(screen->commentEntryButton(), Qt::LeftButton);
    judge("reopened");
    // Typed on at the end, a key at a time.
    for (const QChar c : QStringLiteral("再补充一句：附近的小区也一样。")) {
        // Key_unknown carrying text makes the field take the character as typed input, one event
        // per character.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
    judge("written-on");
}
// Runs at the small and the large screen. Each suite is named by width, "W" followed by the width
// in pixels.
INSTANTIATE_TEST_SUITE_P(Sizes, CommentBoxOnPhone, ::testing::Values(Screen::Small, Screen::Large),
                         [](const auto &info) { return "W" + std::to_string(info.param.width()); });
