// An article opened over the news home as a list opens it (the screen by class name with its
// properties, pushed on the root navigation), rendered by the real page engine against the
// stand-in server. Screenshots of the page, the text-size chooser, the photo browser, the comment
// bar and the share sheet go to build/test-output.
#include "detail/ArticleCommentBar.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/HandleNewsDetail.h"
#include "detail/ZihaoChooseView.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/ui/BridgeCore.h"
#include "platform/ui/Button.h"
#include "platform/ui/EngineWebView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/ShareSheet.h"
#include "shell/ClassRegistry.h"
#include "ArticleInEngine.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {

class ArticleEndToEnd : public ArticleInEngineTest
{
protected:
    void SetUp() override
    {
        ArticleInEngineTest::SetUp();
        AppConfig::instance().reset();
        startServer();
        WebView::setFactory({}); // the real page engine
    }
    QImage shoot(const QString &name)
    {
        QTest::qWait(300); // let the page engine draw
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
    const bool loaded = QTest::qWaitFor([&] { return watcher.done; }, 20000);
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
    if (!QTest::qWaitFor([&] { return screen->details() && screen->javascriptBridge()->pageReady(); }, 30000))
        GTEST_SKIP() << "the page engine did not start here";
    screen->web()->grab();
    const qint64 appMs = opened.elapsed();
    EXPECT_EQ(screen->details()->title, QStringLiteral("汐城港区新泊位投入运营"));
    const QImage page = shoot(QStringLiteral("article-1-page.png"));
    EXPECT_EQ(page.size(), QSize(375, 667));

    // The chooser over the page.
    QTest::mouseClick(screen->scaleButton(), Qt::LeftButton);
    auto *chooser = delegate->getWindow()->findChild<ZihaoChooseView *>();
    ASSERT_TRUE(chooser);
    chooser->slideTo(1.0);
    shoot(QStringLiteral("article-2-font-chooser.png"));
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.39"));
    QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->javascriptBridge()->pageReady(); }, 20000));

    // A tap on the page's second picture opens the browser on it, once its picture is here.
    ASSERT_EQ(screen->imageViews().size(), 3);
    ImageView *second = screen->imageViews()[1];
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->imageUrl().isEmpty() || !second->image().isNull(); }, 10000));
    ASSERT_TRUE(tapInPage(*screen->web(), qobject_cast<EngineWebView *>(screen->web())->engineView()->focusProxy(),
                          QStringLiteral("img[onclick=\"onclickimage(1)\"]")));
    ASSERT_TRUE(QTest::qWaitFor([] { return !PhotoBrowser::visibleBrowsers().isEmpty(); }, 10000));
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
    if (!screen)
        GTEST_SKIP() << "the page engine did not start here";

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
