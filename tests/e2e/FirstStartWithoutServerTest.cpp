// The app's first start while its server refuses the column list, or with no network: the empty
// news home says so with the error page (picture, two lines, reload button) that a screen reader
// hears and the keyboard reaches, and the reload button, F5 and the network coming back each load
// the columns, after which the home stands as after a start with its server. Screenshots of the
// page go to build/test-output, one per window width.
#include "home/HomeViewController.h"
#include "home/NewsVController.h"
#include "platform/core/Reachability.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"
#include "support/AccessibleWalk.h"
#include "support/AppTest.h"
#include "support/PhoneSized.h"
#include "support/ScreenReaderListener.h"
#include "ui/EaseBlankPageView.h"
#include "ui/LandscapeTableView.h"
#include "ui/SegmentTableView.h"

#include <QAccessible>

#include <vector>

namespace {

const QString kNotice = QStringLiteral("网络貌似出了点差错，真忧伤呢");

class FirstStartBase : public AppTest
{
protected:
    HomeViewController *home() const
    {
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(0));
        return nav ? qobject_cast<HomeViewController *>(nav->viewControllers().value(0)) : nullptr;
    }
    QWidget *window() const { return delegate->getWindow(); }
    void refuseColumns()
    {
        server->setBehaviourWhere(QString::fromLatin1(StandInServer::kContentScript), QStringLiteral("action"),
                                  QStringLiteral("get_dingyue_list"), Behaviour::status500());
    }
    // The first start: the launch screen, then the first-run hint's five seconds.
    void firstStart()
    {
        launchToMainScreen();
        settleWithPictures();
        activeWindow();
        clock.advance(HomeViewController::HintMs);
        settleWithPictures();
        ASSERT_TRUE(home());
    }
    // Whether a press at the middle of `w` reaches it.
    bool reachable(QWidget *w) const
    {
        const QPoint at = w->mapTo(window(), w->rect().center());
        QWidget *under = window()->childAt(at);
        return under && (under == w || w->isAncestorOf(under));
    }
    // The page, whole and in reach on the home: picture, texts, a named button the keyboard stops at.
    void expectErrorPage()
    {
        EaseBlankPageView *page = home()->loadFailurePage();
        ASSERT_TRUE(page) << "no error page on the empty home";
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->pictureName(), QStringLiteral("blankpage_image_loadFail"));
        EXPECT_FALSE(page->monkeyView()->image().isNull());
        EXPECT_EQ(page->tipLabel()->text(), QStringLiteral("网络貌似出了点差错\n真忧伤呢"));
        Button *reload = page->reloadButton();
        ASSERT_TRUE(reload);
        EXPECT_TRUE(reload->isVisible());
        EXPECT_TRUE(reachable(reload));
        const QRect shown(reload->mapTo(window(), QPoint(0, 0)), reload->size());
        EXPECT_EQ(shown & window()->rect(), shown) << "the button is cut by the window";
        EXPECT_EQ(Accessible::nameOf(reload), QStringLiteral("重新加载"));
        EXPECT_TRUE(KeyFocus::chain(window()).contains(reload));
        // The page lies where the pager does: the side menu's button stays in reach.
        EXPECT_EQ(page->mapTo(home()->view(), QPoint(0, 0)), home()->contentTable()->pos());
        auto *menu = home()->view()->findChild<Button *>(QStringLiteral("menu"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(menu);
        EXPECT_TRUE(reachable(menu));
        EXPECT_TRUE(home()->segmentTable()->cellDataSource().isEmpty());
    }
    // The home as after a start with its server: the server's columns in the bar, one page each,
    // rows in the first, the page gone, one set of the bar's buttons with the shades over the strip.
    void expectColumnsShown()
    {
        EXPECT_FALSE(home()->loadFailurePage());
        for (EaseBlankPageView *page : home()->view()->findChildren<EaseBlankPageView *>())
            EXPECT_FALSE(page->isVisible());
        EXPECT_EQ(home()->segmentTable()->cellDataSource(),
                  (QStringList{"要闻", "汐城", "订阅", "岑问", "光影", "政声", "财经", "文旅"}));
        EXPECT_EQ(home()->contentTable()->cellDataSource(), home()->controllerArray());
        EXPECT_EQ(home()->contentTable()->geometry(),
                  QRect(0, HomeViewController::PagerTop, home()->view()->width(),
                        home()->view()->height() - HomeViewController::PagerTop));
        auto *first = qobject_cast<NewsVController *>(home()->controllerArray().value(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->newsItemFrames().size(), 10);
        for (const char *name : {"menu", "leftShade", "rightShade"}) {
            const QList<Button *> found = home()->view()->findChildren<Button *>(QString::fromLatin1(name),
                                                                                 Qt::FindDirectChildrenOnly);
            ASSERT_EQ(found.size(), 1) << name;
            EXPECT_TRUE(reachable(found.first())) << name;
        }
        EXPECT_TRUE(reachable(home()->segmentTable()->titleLabel(0)));
    }
};

class FirstStartOnPhone : public PhoneSized<FirstStartBase>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        startServer();
    }
    void TearDown() override
    {
        Reachability::setProbe({});
        PhoneSized::TearDown();
    }
};

// The server refuses the column list on the first start: the empty home shows the error page,
// and a screen reader hears it come and reads its lines and its button.
TEST_P(FirstStartOnPhone, TheServerRefusingShowsTheErrorPage)
{
    refuseColumns();
    ScreenReaderListener listener;
    firstStart();
    expectErrorPage();
    EXPECT_TRUE(listener.heard(kNotice)) << "the page was not said as it came";

    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(window());
    ASSERT_TRUE(tree);
    bool noticeRead = false, buttonRead = false;
    AccessibleWalk::visit(tree, [&](QAccessibleInterface *iface, int) {
        if (iface->role() == QAccessible::Notification && iface->text(QAccessible::Name) == kNotice)
            noticeRead = true;
        if (iface->role() == QAccessible::Button && iface->text(QAccessible::Name) == QStringLiteral("重新加载"))
            buttonRead = true;
    });
    EXPECT_TRUE(noticeRead);
    EXPECT_TRUE(buttonRead);
    EXPECT_EQ(AccessibleWalk::faults(tree), QStringList());
    shoot(QStringLiteral("first-start-error-page-%1.png").arg(Screen::width()));
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, FirstStartOnPhone, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// What brings the columns to the page.
struct Way
{
    const char *name;
    bool offline;                                    // started without a network, else refused
    std::function<void(FirstStartBase &)> act;       // asks again while the columns cannot come
};

void PrintTo(const Way &way, std::ostream *os) { *os << way.name; }

class FirstStartReload : public FirstStartBase, public ::testing::WithParamInterface<Way>
{
protected:
    void SetUp() override
    {
        FirstStartBase::SetUp();
        startServer();
    }
    void TearDown() override
    {
        Reachability::setProbe({});
        FirstStartBase::TearDown();
    }

public:
    void tapReload()
    {
        EaseBlankPageView *page = home()->loadFailurePage();
        ASSERT_TRUE(page);
        Finger(window()).tap(page->reloadButton()->rect().center(), page->reloadButton());
        settleWithPictures();
    }
    void pressF5()
    {
        QTest::keyClick(window()->windowHandle(), Qt::Key_F5);
        QCoreApplication::processEvents();
        settleWithPictures();
    }
    void networkWatchPasses()
    {
        clock.advance(Reachability::WatchMs);
        settleWithPictures();
    }
    bool online = true;
};

// Asked again while the columns still cannot come, the page comes back and is said again; once the
// server answers (or the network is back), the same way fills the bar and the pager.
TEST_P(FirstStartReload, LoadsTheColumns)
{
    const Way &way = GetParam();
    if (way.offline) {
        online = false;
        Reachability::setProbe([this] { return online; });
    } else {
        refuseColumns();
    }
    firstStart();
    ASSERT_TRUE(home()->loadFailurePage());

    ScreenReaderListener listener;
    const size_t asked = server->requestsFor(QStringLiteral("get_dingyue_list")).size();
    way.act(*this);
    expectErrorPage();
    if (!way.offline) {
        EXPECT_GT(server->requestsFor(QStringLiteral("get_dingyue_list")).size(), asked) << "not asked again";
        EXPECT_TRUE(listener.heard(kNotice)) << "the page came back unsaid";
    }

    if (way.offline)
        online = true;
    else
        server->clearBehaviours();
    way.act(*this);
    expectColumnsShown();
    settleScreens();
    shoot(QStringLiteral("first-start-columns-after-%1.png").arg(QString::fromLatin1(way.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FirstStartReload,
    ::testing::Values(Way{"reload", false, [](FirstStartBase &t) { static_cast<FirstStartReload &>(t).tapReload(); }},
                      Way{"F5", false, [](FirstStartBase &t) { static_cast<FirstStartReload &>(t).pressF5(); }},
                      Way{"network", true,
                          [](FirstStartBase &t) { static_cast<FirstStartReload &>(t).networkWatchPasses(); }}),
    [](const ::testing::TestParamInfo<Way> &info) { return std::string(info.param.name); });

// The columns the reload brought are the next start's: with its server refusing then, that start
// shows them as it does any stored columns, with no error page.
class FirstStartThenAgain : public FirstStartBase
{
protected:
    void SetUp() override
    {
        FirstStartBase::SetUp();
        startServer();
    }
    // Closes the app and makes a new one over the same data folder.
    void restartKeepingData()
    {
        Dispatch::drain();
        UiTest::TearDown();
        delegate.reset();
        flushDeletes();
        UiTest::SetUp();
        delegate = std::make_unique<AppDelegate>();
    }
};

TEST_F(FirstStartThenAgain, TheNextStartWithItsServerRefusingShowsTheColumnsWithoutThePage)
{
    refuseColumns();
    firstStart();
    ASSERT_TRUE(home()->loadFailurePage());
    server->clearBehaviours();
    EaseBlankPageView *page = home()->loadFailurePage();
    Finger(window()).tap(page->reloadButton()->rect().center(), page->reloadButton());
    settleWithPictures();
    ASSERT_FALSE(home()->loadFailurePage());

    restartKeepingData();
    refuseColumns();
    const size_t asked = server->requestsFor(QStringLiteral("get_dingyue_list")).size();
    firstStart();
    EXPECT_GT(server->requestsFor(QStringLiteral("get_dingyue_list")).size(), asked);
    expectColumnsShown();
}

} // namespace
