// The bar actions over a real article page against the stand-in server: the comment bar open
// over the page (and a comment posted from it) and the share sheet. Screenshots go to
// build/test-output.
#include "detail/ArticleCommentBar.h"
#include "detail/GeneralNewsDetailsController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/ui/BridgeCore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ShareSheet.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"

namespace {

class ArticleActionsEndToEnd : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppConfig::instance().reset();
        startServer();
        WebView::setFactory({}); // the real page engine
    }
    QImage shootPage(const QString &name)
    {
        QTest::qWait(300); // let the page engine draw
        return shoot(name);
    }
};

}

TEST_F(ArticleActionsEndToEnd, CommentBarAndShareSheetOverAnArticle)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1")); // no home hint
    launchToMainScreen();
    delegate->getWindow()->show();
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    auto *screen = qobject_cast<GeneralNewsDetailsController *>(
        ClassRegistry::create(QStringLiteral("GeneralNewsDetailsController")));
    ASSERT_TRUE(screen);
    screen->setProperty("newsid", QStringLiteral("2361001"));
    screen->setProperty("classid", QStringLiteral("2361"));
    rootNav()->pushViewController(screen, false);
    if (!QTest::qWaitFor([&] { return screen->details() && screen->javascriptBridge()->pageReady(); }, 30000))
        GTEST_SKIP() << "the page engine did not start here";

    // The comment bar over the dimmed article, with a comment typed.
    QTest::mouseClick(screen->commentEntryButton(), Qt::LeftButton);
    UIMessageInputView *bar = screen->commentBar()->bar();
    bar->getInputTextView()->setText(QStringLiteral("新泊位什么时候开放参观？"));
    clock.advance(UIMessageInputView::MoveMs);
    const QImage open = shootPage(QStringLiteral("article-actions-1-comment-bar.png"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(delegate->getWindow()->rect().contains(bar->geometry()));

    bar->sendTextStr();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->requestsTo(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php")).empty(); }, 10000));
    Dispatch::drain();
    EXPECT_EQ(server->requestsTo(QStringLiteral("/app/mobile/bbsapi/zorv_commit.php"))[0].form.value(QStringLiteral("content")),
              QStringLiteral("新泊位什么时候开放参观？"));
    EXPECT_TRUE(bar->getInputTextView()->text().isEmpty());
    clock.advance(ArticleCommentBar::ResultMs + UIMessageInputView::MoveMs);

    // The share sheet over the article.
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    clock.advance(ShareSheet::SlideMs);
    ASSERT_EQ(ShareSheet::visibleSheets().size(), 1);
    const QImage sheet = shootPage(QStringLiteral("article-actions-2-share-sheet.png"));
    EXPECT_NE(sheet, open);
    ShareSheet::visibleSheets()[0]->cancel();
    clock.advance(ShareSheet::SlideMs);
}
