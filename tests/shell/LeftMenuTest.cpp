// The left menu: cached entries first, then the server's; where each entry and button leads; the
// reader's header and the footer.
#include "DBHelper/LeftViewDao.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableViewCell.h"
#include "server/DemoAssets.h"
#include "server/DemoContent.h"
#include "shell/ClassRegistry.h"
#include "shell/LeftViewController.h"
#include "shell/ShellPictures.h"
#include "shell/ZaravevViewController.h"
#include "ShellTestSupport.h"
#include "support/AppTest.h"
#include "support/PhoneSized.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

// Class names that menu entries and buttons open; SetUp registers a named ColourScreen for each,
// so a test can tell which screen was pushed by its object name.
const QStringList kScreens{"SubscribeViewController", "PushInfoViewController", "ZorvYJFK",
                           "RightViewController",     "ZorvSZ",                 "RecommendViewController"};

// One menu entry as the server's reply lists it: type picks what the entry opens, Url is used by
// web-page entries, and desc is the row's subtitle (empty gives a centred title).
QJsonObject entry(const char *name, const char *type, const char *url = "", const char *desc = "说明")
{
    return {{"Name", name}, {"type", type}, {"Logo", ""}, {"Url", url}, {"desc", desc}};
}

class LeftMenuTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The test server has to be running before any menu is made, because loading a menu's view
        // requests the entry list.
        startServer();
        // The screens of other areas, as stand-ins named like them.
        for (const QString &name : kScreens)
            ClassRegistry::add(name, [name] {
                auto *screen = new ColourScreen;
                screen->setObjectName(name);
                return screen;
            });
    }
    void TearDown() override
    {
        // The registrations are removed after the base teardown so that later tests do not open
        // these screens.
        AppTest::TearDown();
        for (const QString &name : kScreens)
            ClassRegistry::remove(name);
    }
    // Makes the server answer the get_left_list action with statecode 1 and the given arrays; top
    // becomes table section 0 and foot becomes section 1.
    void answerEntries(const QJsonArray &top, const QJsonArray &foot)
    {
        const QJsonObject reply{{"statecode", 1}, {"data", QJsonObject{{"top", top}, {"foot", foot}}}};
        server->onAction(QStringLiteral("get_left_list"), [reply](const RecordedRequest &) { return StandInReply::json(reply); });
    }
    // Every request to the content script then fails with HTTP 503, so the menu can only use what
    // it has cached.
    void refuse() { server->setBehaviour(StandInServer::kContentScript, Behaviour::fixed(StandInReply::raw("x", "text/plain", 503))); }
    // A menu made and loaded as start-up makes it; deleted with the test's window.
    LeftViewController *newMenu()
    {
        // Made on the app window so that it is deleted with it; calling view() loads the view,
        // which reads the cache and starts the fetch.
        auto *menu = new LeftViewController(delegate->getWindow());
        menu->view();
        return menu;
    }
    // Row counts of section 0 (top entries) and section 1 (foot entries).
    static QList<int> rows(LeftViewController *menu)
    {
        return {menu->numberOfRows(menu->tableView(), 0), menu->numberOfRows(menu->tableView(), 1)};
    }
    // The menu held on the left of the launched app's slider.
    LeftViewController *menu() const { return qobject_cast<LeftViewController *>(slider()->LeftVC()); }
    ViewController *top() const { return rootNav()->topViewController(); }
};

TEST_F(LeftMenuTest, ShowsTheCachedEntriesAtOnceAndTheServersOnceTheyCome)
{
    // With the server refusing and nothing cached, this is an offline first run.
    refuse();
    LeftViewController *first = newMenu();
    // Runs queued work so that the failed fetch has finished before the rows are counted.
    Dispatch::drain();
    EXPECT_EQ(rows(first), (QList<int>{0, 0})); // a first run offline: header, empty table, footer
    EXPECT_EQ(first->userName()->title(), QStringLiteral("登录/注册"));
    EXPECT_TRUE(first->settingButton()->isVisibleTo(first->view()));
    // A failed fetch leaves nothing in the cache.
    EXPECT_FALSE(LeftViewDao::getLeftViewData());

    // The server serves its sample menu again; this successful fetch also fills the cache used by
    // the third menu.
    server->clearBehaviours();
    LeftViewController *second = newMenu();
    Dispatch::drain();
    EXPECT_EQ(rows(second), (QList<int>{5, 2})); // the sample menu
    // The list request carries version 3.9 in its form.
    EXPECT_EQ(server->requestsFor(QStringLiteral("get_left_list")).back().form.value(QStringLiteral("version")),
              QStringLiteral("3.9"));

    refuse();
    LeftViewController *third = newMenu();
    // The rows come from the cache while view() runs, before any queued reply is handled.
    EXPECT_EQ(rows(third), (QList<int>{5, 2})); // from the cache, before any reply
    Dispatch::drain();
    EXPECT_EQ(rows(third), (QList<int>{5, 2}));   // a failed fetch keeps them

    // A cached row that no longer maps leaves the table empty.
    LeftViewDao::deleteLeftViewData();
    // A cached array of plain numbers holds no entries, so no rows are shown for it.
    LeftViewDao::saveLeftViewData(QJsonArray{1, 2});
    EXPECT_EQ(rows(newMenu()), (QList<int>{0, 0}));
}

// One case of the routing table: the section and row to select, and what should end up on top of
// the root navigation.
struct Route
{
    const char *name;
    int section;
    int row;
    QString opens;     // class or stand-in name; empty: nothing
    QString urllink;   // for the web page
};

class LeftMenuRouting : public LeftMenuTest, public ::testing::WithParamInterface<Route>
{
};

TEST_P(LeftMenuRouting, EachEntryOpensItsScreen)
{
    // Seven top entries of types 1 to 7, and two foot entries, one of which has no type; each
    // parameter picks one of them by section and row.
    answerEntries({entry("首页", "1"), entry("无", "2"), entry("订阅", "3"), entry("推送", "4"),
                   entry("服务", "5", "http://luzhouchenkan.com/s"), entry("反馈", "6"), entry("新的", "7", "http://x/")},
                  {entry("活动", "9", "http://luzhouchenkan.com/hd"), entry("跑步", "", "http://luzhouchenkan.com/run")});
    launchToMainScreen();
    Dispatch::drain();
    // Each parameter names one row of this fixed reply.
    const Route &r = GetParam();
    LeftViewController *left = menu();
    ASSERT_EQ(rows(left), (QList<int>{7, 2}));

    // Selecting a row pushes after a transition, so the clock is moved on 300 ms before checking.
    left->didSelectRow(left->tableView(), {r.section, r.row});
    clock.advance(300);
    // Entries that open nothing leave the slider on top.
    if (r.opens.isEmpty()) {
        EXPECT_EQ(top(), slider());
        return;
    }
    ASSERT_NE(top(), slider());
    if (r.opens == QLatin1String("ZaravevViewController")) {
        auto *page = qobject_cast<ZaravevViewController *>(top());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->urllink, r.urllink);
        // The page is opened with some pushtype other than 1.
        EXPECT_NE(page->pushtype, QStringLiteral("1"));
    } else {
        EXPECT_EQ(top()->objectName(), r.opens);
    }
    // The row's selection is cleared once it has been acted on.
    EXPECT_FALSE(left->tableView()->indexPathForSelectedRow());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeftMenuRouting,
    ::testing::Values(Route{"Kind2", 0, 1, {}, {}}, Route{"Subscriptions", 0, 2, "SubscribeViewController", {}},
                      Route{"PushHistory", 0, 3, "PushInfoViewController", {}},
                      Route{"WebPage", 0, 4, "ZaravevViewController", "http://luzhouchenkan.com/s"},
                      Route{"Feedback", 0, 5, "ZorvYJFK", {}}, Route{"UnknownKind", 0, 6, {}, {}},
                      Route{"HotActivity", 1, 0, "ZaravevViewController", "http://luzhouchenkan.com/hd"},
                      Route{"HotActivityWithoutKind", 1, 1, "ZaravevViewController", "http://luzhouchenkan.com/run"}),
    [](const auto &info) { return std::string(info.param.name); });

// Entry addresses come from the menu reply: a web page entry whose address is no web address
// opens nothing, in either section.
TEST_F(LeftMenuTest, WebPageEntriesOpenWebAddressesOnly)
{
    // Four addresses that are not http or https, one of them a bare path, and one https address;
    // each sits at the same row in both sections.
    const char *const addresses[] = {"file:///etc/passwd", "data:text/html,<p>x</p>", "javascript:alert(1)",
                                     "/zorv/service.html", "https://web.example/s"};
    QJsonArray topEntries, footEntries;
    for (const char *address : addresses) {
        topEntries.append(entry("服务", "5", address));
        footEntries.append(entry("活动", "9", address));
    }
    answerEntries(topEntries, footEntries);
    launchToMainScreen();
    Dispatch::drain();
    LeftViewController *left = menu();
    ASSERT_EQ(rows(left), (QList<int>{5, 5}));
    for (int section : {0, 1}) {
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(addresses[row]);
            left->didSelectRow(left->tableView(), {section, row});
            clock.advance(300);
            // Only row 4, the https address, may open a page; that page is popped so every case
            // starts with the slider on top.
            const bool opens = row == 4;
            auto *page = qobject_cast<ZaravevViewController *>(top());
            ASSERT_EQ(page != nullptr, opens);
            if (page) {
                EXPECT_EQ(page->urllink, QString::fromLatin1(addresses[row]));
                rootNav()->popViewControllerAnimated(false);
            }
            EXPECT_EQ(top(), slider());
        }
    }
}

TEST_F(LeftMenuTest, TheNewsHomeEntryClosesTheMenuOnTheFirstTab)
{
    answerEntries({entry("首页", "1")}, {});
    launchToMainScreen();
    Dispatch::drain();
    // Moves to tab 2 and opens the menu, with 400 ms for the slide to finish.
    tabs()->selectedIndex(2);
    slider()->showLeftViewController();
    clock.advance(400);
    ASSERT_TRUE(slider()->showingLeft());

    // The home entry closes the menu and goes back to tab 0 without pushing anything.
    menu()->didSelectRow(menu()->tableView(), {0, 0});
    clock.advance(400);
    EXPECT_FALSE(slider()->showingLeft());
    EXPECT_EQ(tabs()->selectedIndex(), 0);
    EXPECT_EQ(top(), slider());
}

TEST_F(LeftMenuTest, HeaderAndFooterButtonsOpenTheirScreens)
{
    // Sharing is on, so the recommend button is shown and can be clicked.
    Preferences::instance().setValue(QStringLiteral("shareState"), QStringLiteral("1"));
    launchToMainScreen();
    const struct {
        Button *button;
        const char *opens;
    } cases[] = {{menu()->avatarButton(), "RightViewController"}, {menu()->userName(), "RightViewController"},
                 {menu()->settingButton(), "ZorvSZ"}, {menu()->recommendButton(), "RecommendViewController"}};
    for (const auto &c : cases) {
        c.button->click();
        clock.advance(300);
        EXPECT_EQ(top()->objectName(), QString::fromLatin1(c.opens));
        // Popping back to the slider lets every button start from the same state.
        rootNav()->popToRootViewControllerAnimated(false);
    }
}

TEST(LeftMenuNameTest, AMobileNumberShowsOnlyItsEnds)
{
    const struct {
        const char *name;
        const char *shown;
    } cases[] = {{"13812345678", "138****5678"}, {"15912345678", "159****5678"}, {"seagull", "seagull"},
                 {"1381234567", "1381234567"}, {"12812345678", "12812345678"}, {"鹭洲读者", "鹭洲读者"}};
    for (const auto &c : cases)
        EXPECT_EQ(LeftViewController::shownName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

TEST_F(LeftMenuTest, TheHeaderFollowsTheSignInAtEachAppearance)
{
    refuse();
    LeftViewController *left = newMenu();
    EXPECT_EQ(left->userName()->title(), QStringLiteral("登录/注册"));

    // Both the user-info file and the preference name the user; the header reads them at its next
    // appearance, not when they change.
    ASSERT_TRUE(PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                                    {{QStringLiteral("UserName"), QStringLiteral("13812345678")}}));
    Preferences::instance().setValue(QStringLiteral("UserName"), QStringLiteral("13812345678"));
    Preferences::instance().setValue(QStringLiteral("photo"), QStringLiteral("http://luzhouchenkan.com/a.png"));
    // An appearance transition is what refreshes the header from the sign-in.
    left->beginAppearanceTransition(true, false);
    left->endAppearanceTransition();
    EXPECT_EQ(left->userName()->title(), QStringLiteral("138****5678"));
    EXPECT_EQ(left->userImageView()->imageUrl(), QStringLiteral("http://luzhouchenkan.com/a.png"));
    // The 70-point avatar is centred in a panel 0.8125 of the screen wide, 30 from the top; on a
    // 320-wide screen the panel is 260, so x = 130 - 35 = 95.
    EXPECT_EQ(left->userImageView()->geometry(), QRect(qRound(Screen::width() * 0.8125) / 2 - 35, 30, 70, 70));
}

// The header's "登录/注册" (18-point) and a signed-in name are drawn whole inside their button and
// the header, at the small and the large phone's width.
class LeftMenuHeaderSize : public LeftMenuTest, public ::testing::WithParamInterface<QSize>
{
protected:
    void TearDown() override
    {
        LeftMenuTest::TearDown();
        // Restores the default screen size so that later tests are not laid out at this width.
        Screen::setSize(Screen::Default);
    }
};

TEST_P(LeftMenuHeaderSize, TheNameIsNotClipped)
{
    // The size is set before launch so that the menu is laid out at it.
    Screen::setSize(GetParam());
    refuse();
    launchToMainScreen();
    delegate->getWindow()->show();
    slider()->showLeftViewController();
    clock.advance(1000);
    LeftViewController *left = menu();
    ASSERT_TRUE(left);
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn) {
            ASSERT_TRUE(PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")),
                                            {{QStringLiteral("UserName"), QStringLiteral("13812345678")}}));
            Preferences::instance().setValue(QStringLiteral("UserName"), QStringLiteral("13812345678"));
            // Disappearing and then appearing again refreshes the header the way reopening the
            // menu would.
            left->beginAppearanceTransition(false, false);
            left->endAppearanceTransition();
            left->beginAppearanceTransition(true, false);
            left->endAppearanceTransition();
        }
        Button *name = left->userName();
        EXPECT_EQ(name->title(), signedIn ? QStringLiteral("138****5678") : QStringLiteral("登录/注册"));
        const QFontMetrics metrics(name->titleFont());
        // The rectangle the button draws its title in must lie within the button and be at least
        // one font line high.
        const QRect text = name->titleRectForContentRect(name->contentRectForBounds(name->rect()));
        EXPECT_TRUE(name->rect().contains(text)) << "title " << text.y() << ".." << text.bottom() << " in a button of height "
                                                 << name->height();
        EXPECT_GE(text.height(), metrics.height());
        const QRect inHeader = name->geometry();
        // The name stays at least two points above the header's bottom edge and below the avatar.
        EXPECT_LE(inHeader.bottom(), LeftViewController::HeaderHeight - 2);
        EXPECT_GE(inHeader.top(), left->userImageView()->geometry().bottom());
        QCoreApplication::processEvents();
        EXPECT_TRUE(delegate->getWindow()->grab().save(testOutputPath(
            QStringLiteral("left-menu-%1-%2.png").arg(signedIn ? "signed-in" : "signed-out").arg(GetParam().width()))));
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneWidths, LeftMenuHeaderSize, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });

class LeftMenuFooter : public LeftMenuTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(LeftMenuFooter, RecommendShowsOnlyWhenSharingIsOn)
{
    // An empty parameter leaves shareState unset.
    if (*GetParam())
        Preferences::instance().setValue(QStringLiteral("shareState"), QString::fromLatin1(GetParam()));
    refuse();
    LeftViewController *left = newMenu();
    // As wide as the part of the menu the container shows.
    const int width = qRound(Screen::width() * LeftViewController::PanelWidthRatio);
    // Only "1" counts as sharing; "0", "2" and an unset value all hide the recommend button.
    const bool sharing = QByteArray(GetParam()) == "1";
    EXPECT_EQ(left->recommendButton()->isVisibleTo(left->view()), sharing);
    const QRect settings = left->settingButton()->geometry();
    // With sharing on, the two footer buttons split the width less a one-point gap, so at 260 wide
    // each is 129; without sharing, settings takes the whole width.
    EXPECT_EQ(settings.width(), sharing ? (width - 1) / 2 : width);
    // The footer is a 40-high strip along the bottom of the screen.
    EXPECT_EQ(left->settingButton()->parentWidget()->geometry(), QRect(0, Screen::height() - 40, width, 40));
    if (sharing) {
        EXPECT_EQ(left->recommendButton()->geometry().left(), settings.right() + 2);
        EXPECT_EQ(left->recommendButton()->geometry().size(), settings.size());
        EXPECT_LE(left->recommendButton()->geometry().right(), width - 1);
    }
    EXPECT_EQ(left->settingButton()->title(), QStringLiteral("  设置"));
    EXPECT_EQ(left->recommendButton()->title(), QStringLiteral("  推荐给朋友"));
}

INSTANTIATE_TEST_SUITE_P(ShareState, LeftMenuFooter, ::testing::Values("1", "0", "2", ""),
                         [](const auto &info) { return *info.param ? std::string("Is") + info.param : std::string("Absent"); });

// The menu's logos did not come at start (the server did not answer; the entries came from the
// cache): they keep their placeholder only until the menu shows again, whether opened or come
// back to from a screen it opened, when they are asked for again and come.
class LeftMenuLogos : public PhoneSized<LeftMenuTest>
{
protected:
    // Launches with the entries of the run before and no answer from the server.
    void launchWhileTheServerDoesNotAnswer()
    {
        // Caches the server's sample menu with its addresses resolved against the server base,
        // then makes both the content script and the path of each top entry's logo fail with 503.
        const QJsonObject entries = DemoAssets::withBase(
            server->content().file(QStringLiteral("advert/left_list.json")), server->baseUrl()).toObject();
        LeftViewDao::saveLeftViewData(entries);
        refuse();
        for (const QJsonValue &e : entries.value(QStringLiteral("top")).toArray())
            server->setBehaviour(QUrl(e.toObject().value(QStringLiteral("Logo")).toString()).path(),
                                 Behaviour::fixed(StandInReply::raw("busy", "text/plain", 503)));
        launchToMainScreen();
        shownWindow();
        settleWithPictures();
        ASSERT_TRUE(menu());
        // There is one logo view per cached top entry, and each is left on the placeholder after
        // its failed load.
        ASSERT_EQ(icons().size(), entries.value(QStringLiteral("top")).toArray().size());
        for (ImageView *icon : icons()) {
            EXPECT_TRUE(icon->imageUrlFailed()) << icon->imageUrl().toStdString();
            EXPECT_EQ(icon->image().toImage(), placeholder());
        }
    }
    void expectTheLogosCame(const char *shot)
    {
        // Waits out the slider animation and the picture loads, then checks that the menu is open
        // over the slider, with every logo loaded and none left on the placeholder.
        clock.advance(QHSliderViewController::AnimationMs);
        settleWithPictures();
        EXPECT_EQ(top(), slider());
        EXPECT_TRUE(slider()->showingLeft());
        for (ImageView *icon : icons()) {
            EXPECT_FALSE(icon->imageUrlFailed()) << icon->imageUrl().toStdString();
            EXPECT_NE(icon->image().toImage(), placeholder()) << icon->imageUrl().toStdString();
        }
        QCoreApplication::processEvents();
        delegate->getWindow()->grab().save(testOutputPath(QStringLiteral("%1-%2.png").arg(QLatin1StringView(shot)).arg(Screen::width())));
    }
    // Logo views are found inside the table by their object name, icon.
    QList<ImageView *> icons() const { return menu()->tableView()->findChildren<ImageView *>(QStringLiteral("icon")); }
    static QImage placeholder() { return ShellPictures::named(QStringLiteral("icon_a28")).toImage(); }
};

TEST_P(LeftMenuLogos, AreAskedForAgainWhenTheMenuOpens)
{
    ASSERT_NO_FATAL_FAILURE(launchWhileTheServerDoesNotAnswer());
    server->clearBehaviours(); // the server answers again
    slider()->showLeftViewController();
    expectTheLogosCame("left-menu-logos-on-opening");
}

TEST_P(LeftMenuLogos, AreAskedForAgainBackFromAScreenTheMenuOpened)
{
    ASSERT_NO_FATAL_FAILURE(launchWhileTheServerDoesNotAnswer());
    // The menu is opened while the logos still fail, so the later retry can only come from coming
    // back to it.
    slider()->showLeftViewController(); // while the server still does not answer
    clock.advance(QHSliderViewController::AnimationMs);
    settleWithPictures();
    // Opens the settings screen from the menu; the server recovers while that screen is on top,
    // and popping back has to ask for the logos again.
    menu()->settingAction();
    clock.advance(QHSliderViewController::AnimationMs);
    server->clearBehaviours();
    rootNav()->popViewControllerAnimated(false);
    expectTheLogosCame("left-menu-logos-back-from-a-screen");
}

INSTANTIATE_TEST_SUITE_P(PhoneWidths, LeftMenuLogos, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) { return std::to_string(info.param.width()); });

TEST_F(LeftMenuTest, RowsShowTitleAndSubtitleOrACentredTitle)
{
    answerEntries({entry("订阅", "3", "", "挑选栏目"), entry("反馈", "6", "", "")}, {entry("活动", "9", "http://a/")});
    LeftViewController *left = newMenu();
    Dispatch::drain();
    TableView *table = left->tableView();
    // A row with a subtitle is 55 high and a foot row 35 high; only section 1 has a header, 30
    // high.
    EXPECT_EQ(left->heightForRow(table, {0, 0}), 55);
    EXPECT_EQ(left->heightForRow(table, {1, 0}), 35);
    EXPECT_EQ(left->heightForHeader(table, 0), 0);
    EXPECT_EQ(left->heightForHeader(table, 1), 30);
    // The test takes ownership of the header and cells it asks for and deletes them itself.
    std::unique_ptr<QWidget> header(left->viewForHeader(table, 1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->findChild<Label *>()->text(), QStringLiteral("热门活动"));

    std::unique_ptr<TableViewCell> withDesc(left->cellForRow(table, {0, 0}));
    std::unique_ptr<TableViewCell> withoutDesc(left->cellForRow(table, {0, 1}));
    auto part = [](TableViewCell *cell, const char *name) { return cell->findChild<QWidget *>(QString::fromLatin1(name)); };
    // With a subtitle the title sits at the top; without one there is no subtitle label, and the
    // title is centred on the icon's height.
    EXPECT_EQ(part(withDesc.get(), "title")->geometry().top(), 0);
    EXPECT_EQ(qobject_cast<Label *>(part(withDesc.get(), "subtitle"))->text(), QStringLiteral("挑选栏目"));
    EXPECT_FALSE(part(withoutDesc.get(), "subtitle"));
    EXPECT_EQ(part(withoutDesc.get(), "title")->geometry().center().y(), part(withoutDesc.get(), "icon")->geometry().center().y());
    // Titles are plain text, so markup in an entry's name is not interpreted.
    EXPECT_EQ(qobject_cast<Label *>(part(withoutDesc.get(), "title"))->textFormat(), Qt::PlainText);
}

} // namespace
