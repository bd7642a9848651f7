// From the left menu against the stand-in server: the push history, a topic it lists, the
// topic's section list and an article of the topic, as a reader reaches them (a screenshot of
// each, in build/test-output, at the small phone's width).
#include "home/PushInfoViewController.h"
#include "home/TopicListViewController.h"
#include "home/TopicMoreListViewController.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "support/AppTest.h"

#include <QLabel>

namespace {

class TopicAndPushJourneyTest : public AppTest
{
protected:
    void SetUp() override
    {
        Screen::setSize(Screen::Small);
        AppTest::SetUp();
        startServer();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    ViewController *top() const { return rootNav()->topViewController(); }
    void settle()
    {
        clock.advance(1000); // slides
        settleWithPictures();
        clock.advance(1000); // the refresh header folds away once the reply is in
    }
    // The texts the reader sees in `widget`'s labels and buttons.
    static QStringList shownTexts(QWidget *widget)
    {
        QStringList texts;
        for (QLabel *l : widget->findChildren<QLabel *>())
            if (l->isVisibleTo(widget))
                texts << l->text();
        for (Button *b : widget->findChildren<Button *>())
            if (b->isVisibleTo(widget))
                texts << b->title();
        return texts;
    }
};

TEST_F(TopicAndPushJourneyTest, PushHistoryTopicSectionListAndArticle)
{
    Preferences::instance().setString(QStringLiteral("registrationID"), QStringLiteral("reg-demo"));
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1")); // no search hint
    launchToMainScreen();
    settleWithPictures();

    // The left menu's push entry.
    auto *left = qobject_cast<LeftViewController *>(slider()->LeftVC());
    ASSERT_TRUE(left);
    // The sample menu's third entry, "推送消息", is of the push history's kind.
    ASSERT_GE(left->numberOfRows(left->tableView(), 0), 3);
    left->didSelectRow(left->tableView(), {0, 2});
    settle();
    auto *history = qobject_cast<PushInfoViewController *>(top());
    ASSERT_TRUE(history);
    ASSERT_EQ(server->requestsFor(QStringLiteral("get_push_list")).size(), 1u);
    EXPECT_EQ(server->requestsFor(QStringLiteral("get_push_list"))[0].form.value(QStringLiteral("userid")),
              QStringLiteral("reg-demo"));
    ASSERT_EQ(history->newsItemFrames().size(), 10);
    const QStringList historyTexts = shownTexts(history->view());
    EXPECT_TRUE(historyTexts.contains(QStringLiteral("24小时要闻")));
    EXPECT_TRUE(historyTexts.contains(QStringLiteral("汐城港区新泊位投入运营")));
    shoot(QStringLiteral("push_history.png"));

    // Its topic row opens the topic.
    history->table_view()->scrollToRow({0, 6}, TableView::ScrollPosition::Middle, false);
    settleWithPictures();
    EXPECT_TRUE(shownTexts(history->view()).contains(QStringLiteral("专题｜文明城市创建进行时")));
    history->didSelectRow(history->table_view(), {0, 6});
    settle();
    auto *topic = qobject_cast<TopicListViewController *>(top());
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->tid, QStringLiteral("2361005"));
    EXPECT_EQ(topic->iconTitle()->text(), QStringLiteral("文明城市创建进行时"));
    ASSERT_EQ(topic->table_view()->numberOfSections(), 6);
    const QStringList topicTexts = shownTexts(topic->view());
    for (const char *text : {"概要", "最新进展", "本地快讯", "1", "/ 6", "  最新进展", "更多>>"})
        EXPECT_TRUE(topicTexts.contains(QString::fromUtf8(text))) << text;
    shoot(QStringLiteral("topic_page.png"));

    // "更多>>" of the first section: its section list, a page at a time.
    Button *more = topic->table_view()->findChild<Button *>(QStringLiteral("more"));
    ASSERT_TRUE(more);
    more->click();
    settle();
    auto *list = qobject_cast<TopicMoreListViewController *>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("最新进展"));
    EXPECT_EQ(list->newsItemFrames().size(), 10);
    list->loadMore();
    settle();
    EXPECT_EQ(list->newsItemFrames().size(), 20);
    shoot(QStringLiteral("topic_section_list.png"));
    list->backHome();
    settle();
    ASSERT_EQ(top(), topic);

    // A row of the topic opens its article as a topic row.
    topic->didSelectRow(topic->table_view(), {0, 0});
    settle();
    EXPECT_EQ(ClassRegistry::classNameOf(top()), QStringLiteral("GeneralNewsDetailsController"));
    EXPECT_EQ(top()->property("newsid").toString(), QStringLiteral("2361001"));
    EXPECT_EQ(top()->property("newsItemType").toInt(), 1);
}

}
