// The reader who cannot use a mouse: from launch, with keys alone (QTest's key events, nothing
// else acting on the app), against the stand-in server with the real page engine and the real
// video process, they open a column, an article, its comments, post a comment, keep the article,
// change its text size, play its video, open a photo set, sign in, open every entry of the side
// menu and every tab, and each time they come back the focus is where it was.
#include "account/AccountHud.h"
#include "account/RightViewController.h"
#include "account/ZorvDL.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "detail/ArticleCommentBar.h"
#include "detail/VideoPlayerViewController.h"
#include "detail/ZihaoChooseView.h"
#include "e2e/ArticleInEngine.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/HomeViewController.h"
#include "home/IndexNewsItemFrame.h"
#include "home/NewsVController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/player/MoviePlayer.h"
#include "platform/widgets/TableView.h"
#include "shell/LeftViewController.h"
#include "shell/ZaravevViewController.h"
#include "support/NewsRows.h"
#include "support/ProcessWatch.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "viewers/UqPhotoPagesController.h"
#include "viewers/Zorvzixunpinglun.h"

#include <QWebEngineView>

namespace {

class KeyboardJourney : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        useStandInAndRealEngine();
        // The first-run hints are not the journey's.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    QWidget *focus() const { return window->focusWidget(); }
    // Presses `k` until `reached` holds (at most `limit` times): whether it did.
    bool pressUntil(int k, const std::function<bool()> &reached, int limit = 120, Qt::KeyboardModifiers mods = {})
    {
        for (int i = 0; i < limit; ++i) {
            if (reached())
                return true;
            WebView *page = pageHolding(focus());
            if (page)
                evaluateNow(*page, QStringLiteral("window.keyTestBefore = document.activeElement; true"));
            key(k, mods);
            // In a page the engine moves the focus in its own time: until it has, or the page
            // has handed it on.
            if (page && !waitForAnswer(*page, QStringLiteral("document.activeElement !== window.keyTestBefore || !document.hasFocus()"),
                                       [](const QVariant &v) { return v.toBool(); }))
                return false;
        }
        return reached();
    }
    WebView *pageHolding(QWidget *w) const
    {
        for (; w; w = w->parentWidget())
            if (auto *page = qobject_cast<WebView *>(w))
                return page;
        return nullptr;
    }
    bool tabTo(QWidget *control, int limit = 120) { return pressUntil(Qt::Key_Tab, [this, control] { return holds(control, focus()); }, limit); }
    static bool holds(const QWidget *area, const QWidget *w) { return w && area && (w == area || area->isAncestorOf(w)); }
    // The slides and presentations the keys started, and what they asked of the server.
    void settled()
    {
        clock.advance(NavigationController::SlideMs + ViewController::PresentMs);
        settleWithPictures();
        flushDeletes();
    }
    // The row of a list the focus is on.
    static std::optional<IndexPath> focusedRow(TableView *table, QWidget *f)
    {
        for (QWidget *w = f; w; w = w->parentWidget())
            if (auto *cell = qobject_cast<TableViewCell *>(w); cell && cell->parentWidget() == table->contentWidget())
                return table->indexPathForCell(cell);
        return std::nullopt;
    }
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    static QString idOfRow(NewsVController *list, int row)
    {
        const std::shared_ptr<IndexNewsItemModel> item = newsItemOfRow(list->newsItemFrames().value(row).get());
        return item ? item->ID.value_or(QString()) : QString();
    }
    // The page's element that has the focus, by what a tap on it does.
    QString focusedInPage(WebView &page)
    {
        return evaluateNow(page, QStringLiteral("(function () { var e = document.activeElement;"
                                                " return e && e.getAttribute ? (e.getAttribute('onclick') || e.tagName) : ''; })()"))
            .toString();
    }

    AppWindow *window = nullptr;
};

TEST_F(KeyboardJourney, EverythingByKeysAndBackToWhereTheFocusWas)
{
    launchToMainScreen();
    window = activeWindow();
    settled();
    HomeViewController *news = home();
    ASSERT_TRUE(news);
    TableView *strip = news->segmentTable()->tableView();

    // A column: Tab to the strip, → to 汐城, Enter; then back to 要闻 the same way.
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&] { return focusedRow(strip, focus()).has_value(); }));
    key(Qt::Key_Right);
    ASSERT_EQ(focusedRow(strip, focus()), (IndexPath{0, 1}));
    key(Qt::Key_Return);
    settled();
    EXPECT_EQ(news->currentIndex(), 1);
    EXPECT_EQ(focusedRow(strip, focus()), (IndexPath{0, 1})) << "the focus stays on the column";
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    settled();
    EXPECT_EQ(news->currentIndex(), 0);

    // The first article of 要闻 (its big picture): Tab into the rows, Enter.
    auto *column = qobject_cast<NewsVController *>(news->controllerArray().value(0));
    ASSERT_TRUE(column);
    TableView *rows = column->table_view();
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&] { return focusedRow(rows, focus()).has_value(); }));
    const IndexPath firstRow = *focusedRow(rows, focus());
    ASSERT_EQ(idOfRow(column, firstRow.row), QStringLiteral("2361001"));
    key(Qt::Key_Return);
    settled();
    auto *article = qobject_cast<GeneralNewsDetailsController *>(rootNav()->topViewController());
    ASSERT_TRUE(article);
    ASSERT_TRUE(waitForEngine([&] { return article->details() && article->javascriptBridge()->pageReady(); }));
    ASSERT_TRUE(waitForLaidOut(*article->web()));

    // Its comments, and back to the button that opened them.
    ASSERT_TRUE(tabTo(article->commentListButton()));
    key(Qt::Key_Return);
    settled();
    ASSERT_TRUE(qobject_cast<Zorvzixunpinglun *>(rootNav()->topViewController()));
    key(Qt::Key_Escape);
    settled();
    ASSERT_EQ(rootNav()->topViewController(), article);
    EXPECT_EQ(focus(), article->commentListButton());
    waitForPagesDrawn(window);
    shoot(QStringLiteral("keys-1-article-bar.png"));

    // A comment: Enter on 写评论 opens the box with its field focused; the text, then Return
    // sends it; the box closes and the focus is back on 写评论.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focus(), article->commentEntryButton());
    key(Qt::Key_Return);
    clock.advance(UIMessageInputView::MoveMs);
    ASSERT_TRUE(article->commentBar()->isOpen());
    UIPlaceHolderTextView *box = article->commentBar()->bar()->getInputTextView();
    ASSERT_TRUE(holds(box, focus()));
    const QString comment = QStringLiteral("键盘也能写评论");
    for (const QChar c : comment) // as the desktop's input method hands each character in
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(box->toPlainText(), comment);
    key(Qt::Key_Return);
    settleWithPictures();
    const auto posts = server->requestsTo(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php"));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].form.value(QStringLiteral("content")), comment);
    clock.advance(ArticleCommentBar::ResultMs + UIMessageInputView::MoveMs);
    EXPECT_FALSE(article->commentBar()->isOpen());
    EXPECT_EQ(focus(), article->commentEntryButton());

    // The favourite: kept, the focus staying on its button.
    ASSERT_TRUE(tabTo(article->collectBtn()));
    key(Qt::Key_Space);
    ASSERT_TRUE(waitForEngine([&] { return article->isCollected() && article->collectBtn()->isEnabled(); }));
    EXPECT_TRUE(NewsDetailCollectDao::getNewsDetailByClassid(QStringLiteral("2361"), QStringLiteral("2361001"),
                                                             QStringLiteral("normal")));
    EXPECT_EQ(focus(), article->collectBtn());

    // The text size, a step up: the chooser's 中, kept for every article.
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.39"));
    EXPECT_DOUBLE_EQ(article->webScale(), 1.39);
    ASSERT_TRUE(waitForEngine([&] { return article->javascriptBridge()->pageReady(); }));
    ASSERT_TRUE(waitForLaidOut(*article->web()));
    EXPECT_EQ(focus(), article->collectBtn());

    // Back to the list, the focus on the article's row.
    key(Qt::Key_Escape);
    settled();
    ASSERT_EQ(rootNav()->topViewController(), rootNav()->viewControllers().first());
    EXPECT_EQ(focusedRow(rows, focus()), firstRow);

    // The video article further down: ↓ to it, Enter.
    ASSERT_TRUE(pressUntil(Qt::Key_Down, [&] {
        const auto at = focusedRow(rows, focus());
        return at && idOfRow(column, at->row) == QLatin1String("2361004");
    }, 40));
    const IndexPath videoRow = *focusedRow(rows, focus());
    key(Qt::Key_Return);
    settled();
    article = qobject_cast<GeneralNewsDetailsController *>(rootNav()->topViewController());
    ASSERT_TRUE(article);
    ASSERT_TRUE(waitForEngine([&] { return article->details() && article->javascriptBridge()->pageReady(); }));
    ASSERT_TRUE(waitForLaidOut(*article->web()));

    // The video: Tab into the page, on through it to the video's picture, Enter.
    auto *engine = qobject_cast<EngineWebView *>(article->web());
    ASSERT_TRUE(engine);
    ASSERT_TRUE(tabTo(engine));
    ASSERT_TRUE(waitForAnswer(*engine, QStringLiteral("document.activeElement !== document.body"),
                              [](const QVariant &v) { return v.toBool(); }))
        << "the page took no focus";
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&] { return focusedInPage(*engine) == QLatin1String("onclickimage(0)"); }, 30))
        << "Tab never came to the video's picture: " << focusedInPage(*engine).toStdString();
    waitForPagesDrawn(window);
    shoot(QStringLiteral("keys-2-article-page.png"));
    key(Qt::Key_Return);
    VideoPlayerViewController *player = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        player = article->videoPlayer();
        return player && player->player() && player->player()->picturesShown() >= 1;
    }, ProcessWatch::PatienceMs)) << "the video did not play";
    key(Qt::Key_Escape);
    settled();
    EXPECT_FALSE(article->videoPlayer());
    EXPECT_TRUE(QTest::qWaitFor([] { return MoviePlayer::processesRunning() == 0; }, ProcessWatch::PatienceMs));
    EXPECT_TRUE(holds(engine, focus())) << "the focus is not back in the page";
    EXPECT_EQ(focusedInPage(*engine), QStringLiteral("onclickimage(0)"));

    // Back to the list, the focus on the article's row.
    key(Qt::Key_Escape);
    settled();
    ASSERT_EQ(rootNav()->topViewController(), rootNav()->viewControllers().first());
    EXPECT_EQ(focusedRow(rows, focus()), videoRow);

    // The photo set above it: ↑, Enter, → to its next picture, Escape.
    key(Qt::Key_Up);
    const IndexPath photoRow = *focusedRow(rows, focus());
    ASSERT_EQ(idOfRow(column, photoRow.row), QStringLiteral("2361003"));
    key(Qt::Key_Return);
    settled();
    auto *photos = qobject_cast<UqPhotoPagesController *>(rootNav()->topViewController());
    ASSERT_TRUE(photos);
    const int firstPicture = photos->currentPhotoIndex();
    key(Qt::Key_Right);
    clock.advance(1000);
    EXPECT_EQ(photos->currentPhotoIndex(), firstPicture + 1);
    key(Qt::Key_Escape);
    settled();
    EXPECT_EQ(focusedRow(rows, focus()), photoRow);
    shoot(QStringLiteral("keys-3-news-row.png"));

    // Sign in: F10 opens the side menu with its first control focused, the avatar; Enter on it
    // opens the personal centre, Enter on its name the sign-in form, whose first Tab enters the
    // number; the password, Return. Signed in, the form closes with the focus on the name again,
    // and Escape goes back to the menu with the focus on the avatar.
    key(Qt::Key_F10);
    settled();
    auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(slider()->showingLeft());
    EXPECT_EQ(focus(), menu->avatarButton());
    shoot(QStringLiteral("keys-4-side-menu.png"));
    key(Qt::Key_Return);
    settled();
    auto *centre = qobject_cast<RightViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(centre);
    ASSERT_TRUE(tabTo(centre->nameButton()));
    key(Qt::Key_Return);
    settled();
    auto *form = qobject_cast<NavigationController *>(rootNav()->presentedViewController());
    ASSERT_TRUE(form);
    auto *signIn = qobject_cast<ZorvDL *>(form->topViewController());
    ASSERT_TRUE(signIn);
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), signIn->nameField());
    QTest::keyClicks(focus(), QStringLiteral("13812345678"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), signIn->passwordField());
    QTest::keyClicks(focus(), QStringLiteral("qiyu1234"));
    shoot(QStringLiteral("keys-5-sign-in.png"));
    key(Qt::Key_Return);
    settleWithPictures();
    clock.advance(AccountHud::DefaultMs);
    settled();
    EXPECT_FALSE(rootNav()->presentedViewController());
    EXPECT_TRUE(AppDelegate::ChekInfo()) << "not signed in";
    EXPECT_EQ(focus(), centre->nameButton());
    key(Qt::Key_Escape);
    settled();
    EXPECT_EQ(focus(), menu->avatarButton());

    // Every entry of the menu, one after another: Enter opens it, Escape comes back to it.
    TableView *entries = menu->tableView();
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&] { return focusedRow(entries, focus()).has_value(); }));
    QStringList opened;
    for (int section = 0; section < entries->numberOfSections(); ++section) {
        for (int row = 0; row < entries->numberOfRows(section); ++row) {
            const IndexPath entry{section, row};
            SCOPED_TRACE(testing::Message() << "menu entry " << section << "." << row);
            if (!slider()->showingLeft()) { // an entry that closes the menu: it opens again
                key(Qt::Key_F10);
                settled();
            }
            ASSERT_TRUE(pressUntil(Qt::Key_Down, [&] { return focusedRow(entries, focus()) == entry; }, 40));
            ViewController *before = rootNav()->topViewController();
            key(Qt::Key_Return);
            settled();
            ViewController *now = rootNav()->topViewController();
            if (now == before)
                continue; // the entry opens nothing, or only changes the tab under the menu
            opened << QString::fromLatin1(now->metaObject()->className());
            key(Qt::Key_Escape);
            settled();
            if (auto *page = qobject_cast<ZaravevViewController *>(rootNav()->topViewController())) {
                // An outside page's screen closes by its ✕ (Tab to it, Enter).
                ASSERT_TRUE(tabTo(page->toolbarButton(ZaravevViewController::CloseTag)));
                key(Qt::Key_Return);
                settled();
            }
            ASSERT_EQ(rootNav()->topViewController(), before) << "still on " << opened.last().toStdString();
            EXPECT_EQ(focusedRow(entries, focus()), entry) << "back from " << opened.last().toStdString();
        }
    }
    // The stand-in's menu: 首页 (the news tab under the menu), 栏目订阅, 24小时要闻, a page,
    // 意见反馈, and the two pages of 热门活动.
    EXPECT_EQ(opened, (QStringList{"SubscribeViewController", "PushInfoViewController", "ZaravevViewController", "ZorvYJFK",
                                   "ZaravevViewController", "ZaravevViewController"}));
    // The menu's footer: 设置 and 推荐给朋友.
    for (Button *footer : {menu->settingButton(), menu->recommendButton()}) {
        SCOPED_TRACE(footer->title().toStdString());
        ASSERT_TRUE(tabTo(footer));
        key(Qt::Key_Return);
        settled();
        ASSERT_NE(rootNav()->topViewController(), rootNav()->viewControllers().first());
        key(Qt::Key_Escape);
        settled();
        ASSERT_EQ(rootNav()->topViewController(), rootNav()->viewControllers().first());
        EXPECT_EQ(focus(), footer);
    }

    // F10 closes the menu; every tab by ← and →, each chosen with Enter, and back to the news. A
    // tab chosen opens as a screen does: the focus goes into its screen (the screen itself, said
    // by its title, or the first control of one without), and Tab comes round to the bar again.
    key(Qt::Key_F10);
    settled();
    EXPECT_FALSE(slider()->showingLeft());
    const QList<Button *> bar = tabs()->tabButtons();
    ASSERT_EQ(bar.size(), 4);
    const auto screenOf = [&](int tab) {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(tab));
        return nav && nav->topViewController() ? nav->topViewController()->view() : nullptr;
    };
    ASSERT_TRUE(tabTo(bar[0]));
    for (int tab = 1; tab < bar.size(); ++tab) {
        SCOPED_TRACE(testing::Message() << "tab " << tab);
        key(Qt::Key_Right);
        ASSERT_EQ(focus(), bar[tab]);
        key(Qt::Key_Return);
        settled();
        EXPECT_EQ(tabs()->selectedIndex(), tab);
        EXPECT_TRUE(holds(screenOf(tab), focus())) << "the focus stayed outside the tab's screen";
        shoot(QStringLiteral("keys-6-tab-%1.png").arg(tab));
        ASSERT_TRUE(tabTo(bar[tab]));
    }
    key(Qt::Key_Home);
    key(Qt::Key_Return);
    settled();
    EXPECT_EQ(tabs()->selectedIndex(), 0);
    QWidget *newsScreen = screenOf(0);
    EXPECT_TRUE(holds(newsScreen, focus()) && focus() != newsScreen) << "the news' first control";
}

}
