// The last step of a news item's road: from its article, the comment list opens, the signed-in
// reader posts a comment and finds it at the top under the account's name, also after the list is
// pulled again.
#include "account/ZorvDL.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/Label.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "viewers/ZorvPinglunCell.h"
#include "viewers/Zorvzixunpinglun.h"

namespace {

class CommentRoadTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_GT(server.start(0), 0);
        pointAppAt(server);
    }
    void TearDown() override
    {
        Dispatch::drain();
        AppTest::TearDown();
        server.stop();
        resetAppServers();
    }
    void settle()
    {
        Dispatch::drain();
        QCoreApplication::processEvents();
    }

    StandInServer server;
};

TEST_F(CommentRoadTest, FromAnArticleTheReaderPostsAndSeesTheCommentFirst)
{
    // Signed in as the stand-in's sample reader, as the sign-in screen does it.
    const std::optional<QJsonObject> signedIn = ZorvDL::LoginToUserToWeb(QStringLiteral("13812345678"), QStringLiteral("qiyu1234"));
    ASSERT_TRUE(ZorvDL::isAccepted(signedIn));
    const QString name = signedIn->value(QStringLiteral("username")).toString();
    ASSERT_TRUE(ZorvDL::writeUserDateInfile(name, signedIn->value(QStringLiteral("uid")).toString(),
                                            signedIn->value(QStringLiteral("auth")).toString(), QString(), QString(), QString()));
    launchToMainScreen();
    settle();
    ASSERT_TRUE(rootNav());

    // What the article screen does with its comment-list button.
    ViewController *opened = ClassRegistry::create(QStringLiteral("Zorvzixunpinglun"));
    ASSERT_TRUE(opened);
    opened->setProperty("Titlename", QStringLiteral("汐城新区三条公交线路今日起调整"));
    opened->setProperty("Id", QStringLiteral("5001"));
    opened->setProperty("classid", QStringLiteral("12"));
    opened->setProperty("clickFrom", QStringLiteral("comment"));
    opened->setProperty("newsType", QStringLiteral("200"));
    opened->setProperty("pushType", QStringLiteral("2"));
    rootNav()->pushViewController(opened, true);
    clock.advance(NavigationController::SlideMs);
    settle();
    auto *list = qobject_cast<Zorvzixunpinglun *>(opened);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tableViewDataSource().size(), 10);
    EXPECT_EQ(list->PinlunTitle()->text(), QStringLiteral("汐城新区三条公交线路今日起调整"));

    list->AddPinlun();
    clock.advance(UIMessageInputView::MoveMs);
    list->myMsgInputView()->getInputTextView()->setText(QStringLiteral("公交线路调整后换乘方便多了，点赞！"));
    list->myMsgInputView()->sendTextStr();
    settle();
    clock.advance(UIMessageInputView::MoveMs);
    QCoreApplication::processEvents();
    auto *first = qobject_cast<ZorvPinglunCell *>(list->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lbContent()->text(), QStringLiteral("公交线路调整后换乘方便多了，点赞！"));
    EXPECT_EQ(std::get<CommentItem>(list->tableViewDataSource().first()).author, name);
    const QImage shot = delegate->getWindow()->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(320, 568));
    EXPECT_TRUE(shot.save(testOutputPath(QStringLiteral("comment-list-posted.png"))));

    // The server kept it: the list pulled again still starts with it.
    clock.advance(1000);
    list->headerRefresh();
    settle();
    EXPECT_EQ(std::get<CommentItem>(list->tableViewDataSource().first()).content,
              QStringLiteral("公交线路调整后换乘方便多了，点赞！"));
    EXPECT_EQ(std::get<CommentItem>(list->tableViewDataSource().first()).author, name); // as the server kept it
    EXPECT_EQ(list->tableViewDataSource().size(), 10);

    list->backButton()->click();
    clock.advance(NavigationController::SlideMs);
    flushDeletes();
    EXPECT_EQ(rootNav()->viewControllers().size(), 1);
}

} // namespace
