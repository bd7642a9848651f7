// A board item opened from a news list's complaint row and a photo post opened as the photo
// community's feed opens it (both through the router), over the launched app, drawn by the real
// page engine against the stand-in server. A reader's tap on the page's like button goes through
// the real script bridge. Screenshots go to build/test-output.
#include "DBHelper/PoliticsDetailDao.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "detail/HandleNewsClass.h"
#include "detail/PhotographNewsDetailsController.h"
#include "home/ComplainsItemFrame.h"
#include "net/models/PhotographListItem.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/pageengine/BridgeCore.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/ImageView.h"
#include "support/AppTest.h"
#include "support/PageScripts.h"

#include <QWebEngineView>

namespace {

class TemplateDetailEndToEnd : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppConfig::instance().reset();
        startServer();
        WebView::setFactory({}); // the real page engine
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
    }
    QImage shoot(const QString &name)
    {
        waitForPagesDrawn(delegate->getWindow());
        const QImage image = delegate->getWindow()->grab().toImage();
        image.save(testOutputPath(name));
        return image;
    }
    // Pushes the screen the router gave and waits for its page; false when no page came.
    bool open(TemplateDetailScreen *screen, const std::function<bool()> &loaded)
    {
        rootNav()->pushViewController(screen, false);
        return waitForEngine([&] { return loaded() && screen->javascriptBridge()->pageReady(); }) && waitForLaidOut(*screen->web());
    }
    static QWidget *input(TemplateDetailScreen *screen)
    {
        return qobject_cast<EngineWebView *>(screen->web())->engineView()->focusProxy();
    }
    // Waits for every picture view of the screen to have its picture (or give up on it); one
    // that has none within 5 s fails the test at the caller's line.
    static void waitForPictures(TemplateDetailScreen *screen, const char *file = __builtin_FILE(), int line = __builtin_LINE())
    {
        for (ImageView *v : screen->imageViews())
            if (!waitForEngine([v] { return !v || v->imageUrl().isEmpty() || !v->image().isNull(); }))
                ADD_FAILURE_AT(file, line) << "no picture within 5 s from " << v->imageUrl().toStdString();
    }
};

}

TEST_F(TemplateDetailEndToEnd, BoardItemFromANewsRowIsLikedThroughItsPage)
{
    auto item = std::make_shared<ComplainsItemModel>();
    item->ID = QStringLiteral("1002");
    item->title = QStringLiteral("雁岭关菜市场门前排水沟堵塞");
    item->isNews = QStringLiteral("0");
    auto row = std::make_shared<ComplainsItemFrame>();
    row->setComplainsItemModel(item, RowMetrics());
    auto *screen = qobject_cast<ComplainsNewsDetailsController *>(HandleNewsClass::getSkipClass(row));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(open(screen, [screen] { return screen->details().has_value(); })) << "the page engine did not start";

    EXPECT_EQ(screen->details()->title, item->title);
    EXPECT_EQ(screen->details()->offical.size(), 2);
    EXPECT_EQ(screen->entryCommentListBtn()->title(), screen->details()->cmts_num.value_or(QString()) + QStringLiteral("评"));
    const QString shownTitle = evaluateNow(*screen->web(), QStringLiteral("document.querySelector('.page_title').textContent")).toString();
    EXPECT_EQ(shownTitle, item->title);
    waitForPictures(screen);
    shoot(QStringLiteral("board-item-1-page.png"));

    // The official replies and their pictures further down the page.
    evaluateNow(*screen->web(), QStringLiteral("document.querySelector('.share_top').scrollIntoView(); 0"));
    shoot(QStringLiteral("board-item-2-replies.png"));

    // The reader taps the page's like button: onClickZan() reaches the screen through the bridge.
    const QString before = screen->details()->zan.value_or(QString());
    ASSERT_TRUE(tapInPage(*screen->web(), input(screen), QStringLiteral("#sub a")));
    ASSERT_TRUE(waitForEngine([screen] { return screen->isLike(); }));
    const QString after = QString::number(before.toInt() + 1);
    EXPECT_EQ(screen->details()->zan, after);
    ASSERT_EQ(server->requestsFor(QStringLiteral("zan")).size(), 1u);
    EXPECT_EQ(server->requestsFor(QStringLiteral("zan"))[0].form.value(QStringLiteral("isNews")), QStringLiteral("0"));
    EXPECT_TRUE(PoliticsDetailDao::isPoliticsZan(QStringLiteral("1002"), QStringLiteral("0")));
    // The page shows the new count once the screen told it.
    EXPECT_TRUE(waitForScript(*screen->web(), QStringLiteral("document.getElementById('sub_word').textContent"), after));
}

TEST_F(TemplateDetailEndToEnd, PhotoPostAsTheFeedOpensIt)
{
    PhotographListItem post;
    post.ID = QStringLiteral("803");
    post.ClassID = QStringLiteral("32");
    post.IsAtlas = QStringLiteral("0");
    auto *screen = qobject_cast<PhotographNewsDetailsController *>(HandleNewsClass::getPhotographSkipClass(post));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(open(screen, [screen] { return screen->details().has_value(); })) << "the page engine did not start";

    EXPECT_EQ(screen->details()->title, QStringLiteral("雁岭关梯田新绿"));
    EXPECT_EQ(screen->photo().size(), 3);
    const int pictures = evaluateNow(*screen->web(), QStringLiteral("document.querySelectorAll('img[onclick^=\"onclickimage\"]').length")).toInt();
    EXPECT_EQ(pictures, 3);
    waitForPictures(screen);
    shoot(QStringLiteral("photo-post-1-page.png"));

    // Opened from a feed row's comment button: the comment bar over the dimmed post.
    screen->addCommentAction();
    clock.advance(400);
    shoot(QStringLiteral("photo-post-2-comment-bar.png"));
    screen->clickBtnBackgroundBlock();
    clock.advance(400);
}
