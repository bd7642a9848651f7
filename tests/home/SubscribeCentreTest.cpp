// The subscription centre against the stand-in server: the groups of the column tree, the kinds
// of children, subscribing and cancelling (stored at once, told to the server only by a signed-in
// reader, a refusal shown), the "订阅" group's header and footer, reloads and what they keep.
#include "DBHelper/DBUtils.h"
#include "home/DyNewsVController.h"
#include "home/SubscribeCell.h"
#include "home/SubscribeViewController.h"
#include "HomeTestSupport.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/ZaravevViewController.h"
#include "support/UiTest.h"

#include <QPointer>

namespace {

QJsonObject treeEntry(const char *classid, const char *title, const char *flag, const char *defult,
                  const QJsonArray &sub = {}, const char *url = "")
{
    return QJsonObject{{"classid", classid}, {"title", title}, {"flag", flag}, {"defult", defult}, {"url", url},
                       {"desc", QStringLiteral("%1的简介").arg(QString::fromUtf8(title))}, {"sub", sub}};
}

// Two groups: 新闻 with a default, a subscribed and a plain child; 生活 with a link and a plain one.
QJsonArray sampleTree()
{
    return QJsonArray{
        treeEntry("10", "新闻", "0", "0",
              {treeEntry("101", "晨刊评论", "1", "0"), treeEntry("102", "早知道", "0", "1"), treeEntry("103", "深读", "0", "0")}),
        treeEntry("20", "生活", "0", "0",
              {treeEntry("201", "晨刊商城", "2", "0", {}, "https://shop.example.cn/a"), treeEntry("202", "美食", "0", "0")}),
    };
}

class SubscribeCentreTest : public HomeServerTest
{
protected:
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void SetUp() override
    {
        HomeServerTest::SetUp();
        Analytics::setCurrent(&analytics);
        Screen::setSize(QSize(320, 568));
        serveTree(sampleTree());
        server().onAction(QStringLiteral("set_news_dingyue"), [this](const RecordedRequest &) {
            return refuse.isEmpty() ? StandInReply::ok(QStringLiteral("订阅成功")) : StandInReply::refused(refuse);
        });
        nav = new NavigationController;
        AppWindow::instance()->setRootViewController(nav);
        AppWindow::instance()->show();
        UserMgrInfo::instance()->allColumnReload = false;
    }
    void TearDown() override
    {
        HomeServerTest::TearDown();
        Analytics::setCurrent(nullptr);
        Screen::setSize(Screen::Default);
        UserMgrInfo::instance()->allColumnReload = false;
    }
    void serveTree(const QJsonArray &tree)
    {
        server().onAction(QStringLiteral("get_dingyue_class"), [tree](const RecordedRequest &) {
            return StandInReply::json(QJsonObject{{"statecode", 1}, {"version", "3.9"}, {"data", tree}});
        });
    }
    SubscribeViewController *open()
    {
        centre = new SubscribeViewController;
        nav->pushViewController(centre, false);
        Dispatch::drain();
        return centre;
    }
    QStringList groupTitles() const
    {
        QStringList titles;
        for (const ColumnModel &g : centre->allColumnModel())
            titles << g.columnItem.title.value_or(QString());
        return titles;
    }
    QStringList childTitles() const
    {
        QStringList titles;
        for (const ColumnItem &c : centre->childColumnItem())
            titles << c.title.value_or(QString());
        return titles;
    }
    static QString storedDefults(const char *classid)
    {
        const auto row = DBUtils::sharedManager()->getSingleColumnItem(QString::fromLatin1(classid));
        return row ? row->defults.value_or(QString()) : QStringLiteral("(none)");
    }
    // The button of the shown child row, tapped as a reader does (its action is queued).
    void tapButton(int row)
    {
        Button *button = centre->buttonForRow(row);
        ASSERT_TRUE(button) << row;
        button->click();
        QCoreApplication::processEvents();
        Dispatch::drain();
    }
    std::vector<RecordedRequest> subscriptionPosts() { return server().requestsFor(QStringLiteral("set_news_dingyue")); }
    int subscribedGroup() const { return int(centre->allColumnModel().size()) - 1; }

    Analytics analytics;
    NavigationController *nav = nullptr;
    SubscribeViewController *centre = nullptr;
    QString refuse;
};

TEST_F(SubscribeCentreTest, GroupsOfTheTreeAndTheKindsOfTheirChildren)
{
    open();
    ASSERT_EQ(server().requestsFor(QStringLiteral("get_dingyue_class")).size(), 1u);
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_dingyue_class"))[0].form,
              (QMap<QString, QString>{{"action", "get_dingyue_class"}, {"version", "3.9"}, {"oauth_token", ""}}));
    EXPECT_EQ(centre->navTitle(), "栏目订阅");
    EXPECT_EQ(groupTitles(), (QStringList{"新闻", "生活", "订阅"}));
    EXPECT_EQ(centre->leftTable()->numberOfRows(0), 3);
    auto *chosen = qobject_cast<SubscribeCell *>(centre->leftTable()->cellForRow({0, 0}));
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->viewShow()->isVisible());
    EXPECT_EQ(chosen->category()->textColor(), QColor(231, 0, 18));
    EXPECT_EQ(chosen->category()->textFormat(), Qt::PlainText); // titles come from the server
    EXPECT_EQ(childTitles(), (QStringList{"晨刊评论", "早知道", "深读"}));
    // The default and the subscribed children make the group "订阅".
    centre->selectParent(subscribedGroup());
    EXPECT_EQ(childTitles(), (QStringList{"晨刊评论", "早知道"}));

    const struct {
        int group;
        int row;
        QString picture; // "" for no button
        bool selected;
    } kinds[] = {{0, 0, "dingyueSelected", false}, {0, 1, "dingyueAdd", true}, {0, 2, "dingyueAdd", false},
                 {1, 0, "", false},                {1, 1, "dingyueAdd", false}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(k.group).arg(k.row).toStdString());
        centre->selectParent(k.group);
        EXPECT_EQ(SubscribeViewController::buttonPicture(centre->childColumnItem().at(k.row)),
                  k.picture.isEmpty() ? QString() : (k.selected ? QStringLiteral("dingyueseled") : k.picture));
        Button *button = centre->buttonForRow(k.row);
        ASSERT_EQ(button != nullptr, !k.picture.isEmpty());
        if (!button)
            continue;
        EXPECT_EQ(button->image().toImage(), HomePictures::named(k.picture).toImage());
        EXPECT_EQ(button->isSelected(), k.selected);
    }

    centre->selectParent(0);
    AppWindow::instance()->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(AppWindow::instance()->grab().save(testOutputPath(QStringLiteral("subscription-centre.png"))));
}

TEST_F(SubscribeCentreTest, ASignedOutReadersToggleIsStoredAndShownButNotSent)
{
    open();
    tapButton(2); // 深读
    EXPECT_EQ(storedDefults("103"), "1");
    EXPECT_EQ(toasts(centre->view()), QStringList{"订阅成功!"});
    EXPECT_TRUE(centre->buttonForRow(2)->isSelected());
    centre->selectParent(subscribedGroup());
    EXPECT_EQ(childTitles(), (QStringList{"晨刊评论", "早知道", "深读"}));

    // Cancelled while "订阅" is the chosen group, the row leaves the right table.
    tapButton(2);
    EXPECT_EQ(storedDefults("103"), "0");
    EXPECT_EQ(childTitles(), (QStringList{"晨刊评论", "早知道"}));
    EXPECT_EQ(centre->rightTable()->numberOfRows(0), 2);
    EXPECT_TRUE(toasts(centre->view()).contains("取消订阅成功!"));

    // A default column refuses and nothing is stored.
    tapButton(0);
    EXPECT_EQ(storedDefults("101"), "0");
    EXPECT_TRUE(toasts(centre->view()).contains("默认订阅栏目，不能取消!"));
    EXPECT_TRUE(subscriptionPosts().empty());
}

TEST_F(SubscribeCentreTest, ASignedInReadersToggleIsSentAndARefusalIsShown)
{
    setPref("token", QStringLiteral("tok-7"));
    open();
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_dingyue_class"))[0].form.value("oauth_token"), "tok-7");
    tapButton(1); // 早知道, subscribed: cancel
    ASSERT_EQ(subscriptionPosts().size(), 1u);
    EXPECT_EQ(subscriptionPosts()[0].form, (QMap<QString, QString>{{"action", "set_news_dingyue"},
                                                                    {"classid", "102"},
                                                                    {"mt", "0"},
                                                                    {"version", "3.9"},
                                                                    {"oauth_token", "tok-7"}}));
    EXPECT_EQ(toasts(centre->view()), QStringList{"取消订阅成功!"});

    refuse = QStringLiteral("订阅人数已满，请稍后再试");
    tapButton(2);
    ASSERT_EQ(subscriptionPosts().size(), 2u);
    EXPECT_EQ(subscriptionPosts()[1].form.value("mt"), "1");
    // The change stays stored; the reader learns the server did not take it.
    EXPECT_EQ(storedDefults("103"), "1");
    EXPECT_TRUE(toasts(centre->view()).contains(refuse));

    tapButton(0); // default: nothing sent
    EXPECT_EQ(subscriptionPosts().size(), 2u);
}

TEST_F(SubscribeCentreTest, TheSubscribedGroupAloneShowsItsHeaderAndFooterAfterItIsTapped)
{
    // Even when "订阅" is the only group, nothing shows before a tap.
    server().setBehaviour(StandInServer::kContentScript, Behaviour::status500());
    open();
    EXPECT_EQ(groupTitles(), QStringList{"订阅"}); // offline first visit: one empty group
    EXPECT_TRUE(centre->childColumnItem().isEmpty());
    EXPECT_FALSE(centre->rightTable()->tableHeaderView());
    nav->popViewControllerAnimated(false);
    flushDeletes();

    server().clearBehaviours();
    open();
    EXPECT_FALSE(centre->rightTable()->tableHeaderView());
    centre->selectParent(subscribedGroup());
    QWidget *header = centre->rightTable()->tableHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->height(), SubscribeViewController::HeaderHeight);
    EXPECT_EQ(header->findChild<Label *>()->text(), "    推荐订阅");
    ASSERT_TRUE(centre->rightTable()->tableFooterView());
    EXPECT_EQ(centre->rightTable()->tableFooterView()->height(), SubscribeViewController::FooterHeight);
    centre->selectParent(1);
    EXPECT_FALSE(centre->rightTable()->tableHeaderView());
    EXPECT_FALSE(centre->rightTable()->tableFooterView());
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ClickSubSuperColumn")), 2);
}

TEST_F(SubscribeCentreTest, ChildTapsOpenTheColumnPageOrTheLinkAndTheColumnPageAsksForAReload)
{
    open();
    centre->selectChild(0);
    auto *page = qobject_cast<DyNewsVController *>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->classid, "101");
    EXPECT_EQ(page->headTitle, "晨刊评论");
    EXPECT_EQ(page->flag, "1");
    EXPECT_EQ(page->defaults, "1"); // a default column counts as subscribed
    EXPECT_EQ(page->desc, "晨刊评论的简介");
    EXPECT_EQ(page->clickFrom, "SubscribeViewController");
    EXPECT_EQ(analytics.labels(QStringLiteral("ClickSubChildColumn")), QStringList{"晨刊评论"});
    nav->popViewControllerAnimated(false);

    // The right end of the bar, which shows no picture, opens the search screen.
    centre->rightBtn()->click();
    EXPECT_EQ(ClassRegistry::classNameOf(nav->topViewController()), "SearchTableViewController");
    nav->popViewControllerAnimated(false);

    centre->selectParent(1);
    centre->selectChild(0);
    auto *web = qobject_cast<ZaravevViewController *>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->urllink, "https://shop.example.cn/a");
    nav->popViewControllerAnimated(false);

    // A subscription changed on the column page: back here, the tree is fetched again and the
    // chosen parent stays.
    centre->selectChild(1);
    page = qobject_cast<DyNewsVController *>(nav->topViewController());
    ASSERT_TRUE(page);
    Dispatch::drain();
    server().clearRequests();
    page->dingyue();
    EXPECT_TRUE(UserMgrInfo::instance()->allColumnReload);
    nav->popViewControllerAnimated(false);
    Dispatch::drain();
    EXPECT_FALSE(UserMgrInfo::instance()->allColumnReload);
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_dingyue_class")).size(), 1u);
    EXPECT_EQ(centre->leftTableClickIndex(), 1);
    EXPECT_EQ(childTitles(), (QStringList{"晨刊商城", "美食"}));
    EXPECT_EQ(storedDefults("202"), "1");
}

TEST_F(SubscribeCentreTest, AReloadWithFewerGroupsShowsTheFirstAndKeepsASignedOutReadersChoices)
{
    open();
    tapButton(2); // 深读 subscribed here only
    centre->selectParent(2);

    // The server now knows fewer groups, and its flags do not know the reader's change.
    serveTree(QJsonArray{sampleTree().at(0)});
    UserMgrInfo::instance()->allColumnReload = true;
    nav->pushViewController(new ViewController, false);
    nav->popViewControllerAnimated(false);
    Dispatch::drain();
    EXPECT_EQ(groupTitles(), (QStringList{"新闻", "订阅"}));
    EXPECT_EQ(centre->leftTableClickIndex(), 0);
    EXPECT_EQ(childTitles(), (QStringList{"晨刊评论", "早知道", "深读"}));
    EXPECT_EQ(storedDefults("103"), "1");

    // A signed-in reader's flags are the server's.
    setPref("token", QStringLiteral("tok-7"));
    UserMgrInfo::instance()->allColumnReload = true;
    nav->pushViewController(new ViewController, false);
    nav->popViewControllerAnimated(false);
    Dispatch::drain();
    EXPECT_EQ(storedDefults("103"), "0");
}

// A tree that arrives after the screen has gone is stored as any tree is, and nothing else
// happens: no toast anywhere, nothing more asked.
TEST_F(SubscribeCentreTest, ATreeThatArrivesAfterTheScreenHasGoneChangesNothingOnIt)
{
    serveTree(QJsonArray{treeEntry("30", "体育", "0", "0", {treeEntry("301", "足球", "0", "0")})});
    server().setBehaviour(StandInServer::kContentScript, Behaviour::delay(200));
    nav->pushViewController(new ViewController, false); // the screen it was opened from
    centre = new SubscribeViewController;
    nav->pushViewController(centre, false);
    QPointer<SubscribeViewController> watched(centre);
    nav->popViewControllerAnimated(false);
    flushDeletes();
    ASSERT_FALSE(watched); // gone before its reply
    centre = nullptr;
    Dispatch::drain(); // the reply lands with nobody to show it
    EXPECT_EQ(server().requestsFor(QStringLiteral("get_dingyue_class")).size(), 1u);
    EXPECT_EQ(server().requests().size(), 1u);
    QStringList stored;
    for (const ColumnModel &group : DBUtils::sharedManager()->getAllColumnItemFromDB())
        stored << group.columnItem.title.value_or(QString());
    EXPECT_TRUE(stored.contains(QStringLiteral("体育")));
    int toastsShown = 0;
    for (QWidget *w : QApplication::allWidgets())
        toastsShown += qobject_cast<ToastOverlay *>(w) ? 1 : 0;
    EXPECT_EQ(toastsShown, 0);
}

// The whole visible subscribe button takes a finger, in the narrow and the wide window: no title
// lies over it, and a tap on any part of it subscribes instead of opening the column.
TEST_F(SubscribeCentreTest, EveryPartOfTheSubscribeButtonTakesTheTap)
{
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        AppWindow::destroy();
        nav = new NavigationController;
        AppWindow::instance()->setRootViewController(nav);
        AppWindow::instance()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(AppWindow::instance()));
        open();
        QCoreApplication::processEvents();

        Button *button = centre->buttonForRow(2); // 深读
        ASSERT_TRUE(button);
        QWidget *row = button->parentWidget();
        const QRect shown = button->geometry() & row->rect(); // what the table does not cut off
        EXPECT_GE(shown.width(), 44);
        EXPECT_GE(shown.height(), 44);
        for (const Label *label : row->findChildren<Label *>())
            EXPECT_FALSE(label->geometry().intersects(button->geometry())) << label->text().toStdString();

        // Its left edge, its picture and the rest of it, as a finger taps them.
        const QList<QPoint> spots{QPoint(3, shown.height() / 2), QPoint(28, shown.height() / 2),
                                  QPoint(shown.width() - 4, shown.height() / 2)};
        QString expected = storedDefults("103") == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
        for (const QPoint spot : spots) {
            SCOPED_TRACE(spot.x());
            Button *current = centre->buttonForRow(2);
            ASSERT_TRUE(current);
            Finger(AppWindow::instance()).tap(spot, current);
            QCoreApplication::processEvents();
            Dispatch::drain();
            EXPECT_EQ(storedDefults("103"), expected);
            EXPECT_EQ(nav->topViewController(), centre); // no column page opened
            expected = expected == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
        }
        clock.advance(3000); // the toasts go
        QCoreApplication::processEvents();
        EXPECT_TRUE(AppWindow::instance()->grab().save(
            testOutputPath(QStringLiteral("subscription-centre-%1.png").arg(size.width()))));
        nav->popViewControllerAnimated(false);
        flushDeletes();
    }
}

} // namespace
