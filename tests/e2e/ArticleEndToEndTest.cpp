// An article opened over the news home as a list opens it (the screen by class name with its
// properties, pushed on the root navigation), rendered by the real page engine against the
// stand-in server. Screenshots of the page, the text-size chooser, the photo browser, the comment
// bar and the share sheet go to build/test-output. The video article's first picture plays its
// video in Qt's real player.
#include "ArticleInEngine.h"
#include "detail/ArticleCommentBar.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsDetail.h"
#include "detail/VideoPlayerViewController.h"
#include "detail/ZihaoChooseView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/PhotoBrowser.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/VideoPictureView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"
#include "support/ProcessWatch.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>

namespace {

class ArticleEndToEnd : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        useStandInAndRealEngine();
    }
    QImage shoot(const QString &name)
    {
        waitForPagesDrawn(delegate->getWindow());
        const QImage image = delegate->getWindow()->grab().toImage();
        image.save(testOutputPath(name));
        return image;
    }
};

// The time from loading a page into a view until the view has drawn it.
qint64 msToFirstPaint(WebView &view, const std::function<void()> &load)
{
    struct : WebViewDelegate {
        bool done = false;
        void didFinishLoad(WebView &) override { done = true; }
    } watcher;
    WebViewDelegate *before = view.delegate();
    view.setDelegate(&watcher);
    QElapsedTimer t;
    t.start();
    load();
    const bool loaded = waitForEngine([&] { return watcher.done; });
    view.grab(); // the first paint of the loaded page
    view.setDelegate(before);
    return loaded ? t.elapsed() : -1;
}

}

TEST_F(ArticleEndToEnd, ArticlePageChooserAndPhotoBrowser)
{
    launchToMainScreen();
    delegate->getWindow()->show();
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));

    QElapsedTimer opened;
    opened.start();
    ViewController *made = ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController"));
    auto *screen = qobject_cast<GeneralNewsDetailsController *>(made);
    ASSERT_TRUE(screen);
    screen->setProperty("newsid", QStringLiteral("2361001"));
    screen->setProperty("classid", QStringLiteral("2361"));
    screen->setProperty("newsItemType", 0);
    rootNav()->pushViewController(screen, false);
    ASSERT_EQ(rootNav()->topViewController(), screen);
    ASSERT_TRUE(waitForEngine([&] { return screen->details() && screen->javascriptBridge()->pageReady(); }))
        << "the page engine did not start";
    ASSERT_TRUE(waitForLaidOut(*screen->web()));
    screen->web()->grab();
    const qint64 appMs = opened.elapsed();
    EXPECT_EQ(screen->details()->title, QStringLiteral("汐城港区新泊位投入运营"));
    const QImage page = shoot(QStringLiteral("article-1-page.png"));
    EXPECT_EQ(page.size(), QSize(320, 568));

    // The chooser over the page; the page is built anew at the size chosen.
    QTest::mouseClick(screen->scaleButton(), Qt::LeftButton);
    auto *chooser = delegate->getWindow()->findChild<ZihaoChooseView *>();
    ASSERT_TRUE(chooser);
    QSignalSpy loaded(qobject_cast<EngineWebView *>(screen->web())->engineView()->page(), &QWebEnginePage::loadFinished);
    chooser->slideTo(1.0);
    shoot(QStringLiteral("article-2-font-chooser.png"));
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.39"));
    QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForEngine([&] { return !loaded.isEmpty() && screen->javascriptBridge()->pageReady(); }));
    ASSERT_TRUE(waitForLaidOut(*screen->web()));

    // A tap on the page's second picture opens the browser on it, once its picture is here.
    ASSERT_EQ(screen->imageViews().size(), 3);
    ImageView *second = screen->imageViews()[1];
    ASSERT_TRUE(waitForEngine([&] { return second->imageUrl().isEmpty() || !second->image().isNull(); }));
    ASSERT_TRUE(tapInPage(*screen->web(), qobject_cast<EngineWebView *>(screen->web())->engineView()->focusProxy(),
                          QStringLiteral("img[onclick=\"onclickimage(1)\"]")));
    ASSERT_TRUE(waitForEngine([] { return !PhotoBrowser::visibleBrowsers().isEmpty(); }));
    clock.advance(PhotoBrowser::ZoomMs);
    EXPECT_EQ(PhotoBrowser::visibleBrowsers()[0]->startIndex(), 1);
    shoot(QStringLiteral("article-3-photo-browser.png"));
    PhotoBrowser::visibleBrowsers()[0]->dismiss();
    clock.advance(PhotoBrowser::ZoomMs);

    // A figure for people, not a check: the whole road (request, page build, load, first paint)
    // against the engine loading the same page from a file.
    QTemporaryDir dir;
    const NewsContentReply &article = screen->article();
    QElapsedTimer build;
    build.start();
    const QString built = GeneralNewsDetailsController::Variant::news().page(article, false, 1.2);
    const qint64 buildUs = build.nsecsElapsed() / 1000;
    QFile file(dir.filePath(QStringLiteral("article.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(built.toUtf8());
    file.close();
    QWidget host;
    host.resize(375, 553);
    auto *plain = new EngineWebView(&host);
    plain->resize(host.size());
    host.show();
    const qint64 fileMs = msToFirstPaint(*plain, [&] { plain->load(QUrl::fromLocalFile(file.fileName())); });
    const qint64 inAppMs = msToFirstPaint(*screen->web(), [&] { screen->showWebViewContent(1.2); });
    RecordProperty("open_to_first_paint_ms", int(appMs));
    RecordProperty("page_build_us", int(buildUs));
    RecordProperty("reload_to_first_paint_ms", int(inAppMs));
    RecordProperty("file_load_to_first_paint_ms", int(fileMs));
    std::printf("article: open to first paint %lld ms (request, build %lld us, load); reload in the screen %lld ms; "
                "the same HTML from a file %lld ms\n",
                appMs, buildUs, inAppMs, fileMs);
}

// The bar actions over the page: the comment bar open over the dimmed article (and a comment
// posted from it) and the share sheet.
TEST_F(ArticleEndToEnd, CommentBarAndShareSheet)
{
    auto *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";

    // The comment bar over the dimmed article, with a comment typed.
    QTest::mouseClick(screen->commentEntryButton(), Qt::LeftButton);
    UIMessageInputView *bar = screen->commentBar()->bar();
    bar->getInputTextView()->setText(QStringLiteral("新泊位什么时候开放参观？"));
    clock.advance(UIMessageInputView::MoveMs);
    const QImage open = shoot(QStringLiteral("article-actions-1-comment-bar.png"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(delegate->getWindow()->rect().contains(bar->geometry()));

    bar->sendTextStr();
    Dispatch::drain();
    const auto posts = server->requestsTo(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php"));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].form.value(QStringLiteral("content")), QStringLiteral("新泊位什么时候开放参观？"));
    EXPECT_TRUE(bar->getInputTextView()->text().isEmpty());
    clock.advance(ArticleCommentBar::ResultMs + UIMessageInputView::MoveMs);

    // The share sheet over the article.
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    clock.advance(ShareSheet::SlideMs);
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    const QImage sheet = shoot(QStringLiteral("article-actions-2-share-sheet.png"));
    EXPECT_NE(sheet, open);
    ShareSheet::visibleSheets()[0]->cancel();
    clock.advance(ShareSheet::SlideMs);
}

namespace {

// The reader taps the video article's first picture: the video comes over http from the
// stand-in and plays in the real video process, its pictures on the screen, in the window turned
// to landscape. (The crash hunt walked into this tap and the app went down where the media back
// end lacked its parts.) Played to its end, the player closes itself and the article is back in
// the portrait window, as often as the reader plays it (QIYU_TEST_VIDEO_PLAYS times; once here).
TEST_F(ArticleEndToEnd, TappingTheVideoPicturePlaysTheVideo)
{
    auto *screen = openArticle(QStringLiteral("2361004"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    auto *engine = qobject_cast<EngineWebView *>(screen->web());
    ASSERT_TRUE(engine);
    const QSize portrait = delegate->getWindow()->size();
    ASSERT_TRUE(tapInPage(*engine, engine->engineView()->focusProxy(), QStringLiteral("img")));

    VideoPlayerViewController *player = nullptr;
    const auto pictures = [&] { return player && player->player() ? player->player()->picturesShown() : 0; };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        player = screen->videoPlayer();
        return player && (pictures() >= 10 || player->playbackEnded());
    }, ProcessWatch::PatienceMs));
    EXPECT_GE(pictures(), 10) << "the screen says: " << player->message().toStdString();
    EXPECT_TRUE(player->pictureView()->isVisible());
    EXPECT_EQ(player->message(), QString());
    EXPECT_EQ(player->view()->size(), portrait.transposed());
    player->done();
    flushDeletes();
    EXPECT_FALSE(screen->videoPlayer());
    EXPECT_TRUE(QTest::qWaitFor([] { return MoviePlayer::processesRunning() == 0; }, ProcessWatch::PatienceMs));

    const int plays = qMax(1, qEnvironmentVariableIntValue("QIYU_TEST_VIDEO_PLAYS"));
    int closedThemselves = 0;
    for (int play = 0; play < plays; ++play) {
        SCOPED_TRACE(play);
        ASSERT_TRUE(tapInPage(*engine, engine->engineView()->focusProxy(), QStringLiteral("img")));
        QPointer<VideoPlayerViewController> playing;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (playing = screen->videoPlayer()); }, ProcessWatch::PatienceMs));
        // A video that cannot play keeps its message; one that played to its end goes by itself.
        const bool closed = QTest::qWaitFor([&] { return !playing || playing->playbackEnded(); }, ProcessWatch::PatienceMs)
                            && QTest::qWaitFor([&] { return !playing; }, ProcessWatch::PatienceMs);
        EXPECT_TRUE(closed) << (playing ? playing->message().toStdString() : std::string());
        if (!closed) {
            playing->done();
            flushDeletes();
            continue;
        }
        ++closedThemselves;
        EXPECT_FALSE(screen->videoPlayer());
        EXPECT_EQ(delegate->getWindow()->size(), portrait);
        EXPECT_TRUE(screen->view()->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([] { return MoviePlayer::processesRunning() == 0; }, ProcessWatch::PatienceMs));
    }
    std::printf("[ video    ] played to its end %d of %d times, the article back each time\n", closedThemselves, plays);
}

// The same road in the narrow window the layouts are drawn for.
class ArticleOnNarrowScreen : public ArticleEndToEnd
{
protected:
    void SetUp() override
    {
        Screen::setSize(Screen::Small);
        ArticleEndToEnd::SetUp();
    }
    void TearDown() override
    {
        ArticleEndToEnd::TearDown();
        Screen::setSize(Screen::Default);
    }
    // The size the engine draws the article's body text at, in the window's pixels: its CSS
    // size times the page's zoom.
    static QString drawnTextSizeScript()
    {
        return QStringLiteral("(function () { var e = document.querySelector('.content_text');"
                              " return e ? parseFloat(getComputedStyle(e).fontSize)"
                              " * window.devicePixelRatio : 0; })()");
    }
    // What the engine holds as the page's zoom, and the scale its document declares: said when
    // the size drawn is not the one chosen.
    static std::string zoomOf(WebView &web)
    {
        auto *engine = dynamic_cast<EngineWebView *>(&web);
        const QVariant declared = evaluateNow(web, QStringLiteral("(function () { var m = document.querySelector('meta[name=viewport]');"
                                                                  " return m ? m.content : ''; })()"));
        return " (the engine's zoom " + std::to_string(engine ? engine->engineView()->page()->zoomFactor() : 0.0)
               + ", the viewport " + declared.toString().toStdString() + ")";
    }
    // Waits for a page reloaded with a new size to show it; the last size seen.
    static double drawnTextSizeOnceAt(WebView &web, double expected)
    {
        QVariant seen;
        const auto drawn = [expected](const QVariant &v) { return std::abs(v.toDouble() - expected) < 0.05; };
        (void)waitForAnswer(web, drawnTextSizeScript(), drawn, &seen); // the caller checks what was seen
        return seen.toDouble();
    }
};

}

TEST_F(ArticleOnNarrowScreen, TheChosenTextSizeReachesThePageAndTheArticlesAfterIt)
{
    auto *screen = openArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
    ASSERT_TRUE(screen) << "the page engine did not start";
    constexpr double bodyPx = 14; // the article text's CSS size
    // Nothing chosen yet: the smallest size.
    EXPECT_NEAR(drawnTextSizeOnceAt(*screen->web(), bodyPx * 1.2), bodyPx * 1.2, 0.05);

    struct Case { const char *label; double position; double scale; const char *shot; };
    const Case cases[] = {
        {"大", 2, 1.6, "article-text-size-large.png"},
        {"中", 1, 1.39, "article-text-size-middle.png"},
        {"小", 0, 1.2, nullptr},
        {"大 again", 2, 1.6, nullptr},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(screen->scaleButton(), Qt::LeftButton);
        auto *chooser = delegate->getWindow()->findChild<ZihaoChooseView *>();
        ASSERT_TRUE(chooser) << c.label;
        chooser->slideTo(c.position);
        QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
        flushDeletes();
        EXPECT_NEAR(drawnTextSizeOnceAt(*screen->web(), bodyPx * c.scale), bodyPx * c.scale, 0.05) << c.label << zoomOf(*screen->web());
        if (c.shot)
            EXPECT_EQ(shoot(QString::fromLatin1(c.shot)).size(), Screen::Small);
    }

    // Every article opened afterwards comes at the chosen size, whichever screen opens it.
    rootNav()->popViewControllerAnimated(false);
    flushDeletes();
    auto *next = pushArticle(QStringLiteral("2361002"), QStringLiteral("2361"));
    ASSERT_TRUE(next);
    EXPECT_NEAR(drawnTextSizeOnceAt(*next->web(), bodyPx * 1.6), bodyPx * 1.6, 0.05);
    shoot(QStringLiteral("article-text-size-next-article.png"));
}

// The touch that puts the first-open hint away ends there: the page under it hears nothing of it,
// wherever on the hint it lands and also when the hint's time runs out while the finger is down.
TEST_F(ArticleOnNarrowScreen, TheTouchClosingTheFirstOpenHintStaysOffThePage)
{
    enum class Ends { Tap, TimeOutWhileDown };
    struct Case { const char *name; double pageY; Ends ends; };
    // Where on the page (a fraction of its height) the finger lands.
    const Case cases[] = {
        {"on the hint's words", 0.25, Ends::Tap},
        {"low on the dimmed page", 0.8, Ends::Tap},
        {"held until the hint's time is up", 0.5, Ends::TimeOutWhileDown},
    };
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen();
    AppWindow *window = delegate->getWindow();
    window->show();
    bool shotTaken = false;
    for (const Case &c : cases) {
        Preferences::instance().remove(GeneralNewsDetailsController::GuideKey); // as on a first open
        auto *screen = pushArticle(QStringLiteral("2361001"), QStringLiteral("2361"));
        ASSERT_TRUE(screen) << "the page engine did not start";
        ASSERT_TRUE(screen->guideBackdrop() && screen->guideBackdrop()->isVisible()) << c.name;
        if (!shotTaken)
            shoot(QStringLiteral("article-first-open-hint.png"));
        shotTaken = true;
        // The page notes every press, release and click it is given.
        evaluateNow(*screen->web(), QStringLiteral(
            "window.heard = []; ['mousedown', 'mouseup', 'click', 'pointerdown', 'pointerup'].forEach(function (t) {"
            " document.addEventListener(t, function () { window.heard.push(t); }, true); }); true"));
        const QRect page = screen->web()->geometry();
        const QPoint at = screen->web()->mapTo(window, QPoint(page.width() / 2, int(page.height() * c.pageY)));

        Finger finger(window);
        finger.press(at);
        if (c.ends == Ends::TimeOutWhileDown)
            clock.advance(GeneralNewsDetailsController::GuideMs);
        finger.release();
        letEngineRun(300); // time for the page to have answered, had it heard anything
        Dispatch::drain();
        QCoreApplication::processEvents();
        EXPECT_TRUE(!screen->guideBackdrop() || !screen->guideBackdrop()->isVisible()) << c.name;
        EXPECT_EQ(evaluateNow(*screen->web(), QStringLiteral("window.heard.join(' ')")).toString(), QString()) << c.name;
        EXPECT_TRUE(PhotoBrowser::visibleBrowsers().isEmpty()) << c.name;

        // The page itself still answers the reader's next tap.
        finger.tap(at);
        EXPECT_TRUE(waitForScript(*screen->web(), QStringLiteral("window.heard.indexOf('click') >= 0"), true)) << c.name;
        for (PhotoBrowser *b : PhotoBrowser::visibleBrowsers())
            b->dismiss();
        clock.advance(PhotoBrowser::ZoomMs);
        rootNav()->popViewControllerAnimated(false);
        flushDeletes();
    }
}
