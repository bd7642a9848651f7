// The demo's pictures as a reader sees them at both phone sizes: the left menu's entry logos, the
// discover tab's service tiles and the live room's chat avatars each show a picture of their own,
// loaded from the stand-in server; a banner topic opens under its banner's title. Screenshots go
// to build/test-output.
#include "discover/DiscoverScrollCell.h"
#include "home/TopicListViewController.h"
#include "participation/LiveSegmentedControl.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/LeftViewController.h"
#include "support/AppTest.h"
#include "support/PhoneSized.h"

#include <QCryptographicHash>

namespace {

// The fixture runs each test once per phone size, taken from the QSize parameter. SetUp starts the
// server, clears the reachability probe and stores "1" under isNewsFirstLogin before the app
// launches. pictureProblems checks what image views show: it looks up each view's picture in the
// downloader's cache for the view's own decode target, then compares the decoded pixels by SHA-1.
// The tests collect logos, tiles or avatars, expect no problems and save a screenshot whose file
// name carries the screen width.
class DemoPictures : public PhoneSized<AppTest>
{
protected:
    void SetUp() override
    {
        PhoneSized::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        settleScreens();
    }
    // For "demo-menu-logos" at width 320 this gives "demo-menu-logos-320.png", so the two sizes do
    // not overwrite each other's shots.
    QString shot(const char *name) const { return QStringLiteral("%1-%2.png").arg(QLatin1String(name)).arg(GetParam().width()); }

    // The pictures the views show, by address: each must have come from the server (no
    // placeholder), and no two views may share one.
    static QStringList pictureProblems(const QList<ImageView *> &views)
    {
        QStringList problems;
        QSet<QByteArray> seen;
        for (ImageView *view : views) {
            const QImage shown = ImageDownloader::instance().cached(QUrl(view->imageUrl()), view->decodeTarget());
            // A view counts as a placeholder if it has no address or if nothing is cached for that
            // address at its size. The continue keeps placeholders out of the duplicate check.
            if (view->imageUrl().isEmpty() || shown.isNull()) {
                problems << QStringLiteral("a placeholder for \"%1\"").arg(view->imageUrl());
                continue;
            }
            // The hash covers the raw pixel bytes, so two different addresses serving the same
            // picture are still reported.
            const QByteArray digest = QCryptographicHash::hash(
                QByteArrayView(shown.constBits(), shown.sizeInBytes()), QCryptographicHash::Sha1);
            if (seen.contains(digest))
                problems << QStringLiteral("the same picture again at %1").arg(view->imageUrl());
            // The first view with a given picture passes; only later views with the same picture
            // are reported.
            seen.insert(digest);
        }
        return problems;
    }
};

TEST_P(DemoPictures, MenuLogosAndServiceTilesEachHaveTheirOwn)
{
    slider()->showLeftViewController();
    clock.advance(1000);
    settleScreens();
    auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
    ASSERT_TRUE(menu);
    QList<ImageView *> logos;
    // Rows without a live cell are skipped, and findChild may return null when no child is named
    // "icon". The count and null checks that follow catch both cases.
    for (int row = 0; row < menu->numberOfRows(menu->tableView(), 0); ++row)
        if (TableViewCell *cell = menu->tableView()->cellForRow({0, row}))
            logos << cell->findChild<ImageView *>(QStringLiteral("icon"));
    ASSERT_EQ(logos.size(), 5);
    ASSERT_FALSE(logos.contains(nullptr));
    EXPECT_EQ(pictureProblems(logos), QStringList());
    shoot(shot("demo-menu-logos"));
    slider()->closeSideBar();
    clock.advance(1000);

    // Index 3 selects the fourth tab; each NewShow tile found in its view adds its HeadView
    // picture.
    tabs()->selectedIndex(3);
    settleScreens();
    QList<ImageView *> tiles;
    for (NewShow *tile : tabs()->selectedViewController()->view()->findChildren<NewShow *>())
        tiles << tile->HeadView;
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(pictureProblems(tiles), QStringList());
    shoot(shot("demo-service-tiles"));
}

TEST_P(DemoPictures, LiveChatReadersEachHaveTheirAvatar)
{
    auto *room = pushRegistered<PhotoLiveViewController>(QStringLiteral("PhotoLiveViewController"),
                                               {{QStringLiteral("_classid"), QStringLiteral("2691")},
                                                {QStringLiteral("_newsid"), QStringLiteral("2691005")}});
    ASSERT_TRUE(room);
    EXPECT_EQ(room->titleLabel()->text(), QStringLiteral("砚江港区夜间作业探访 直播回看"));
    shoot(shot("demo-live-posts"));
    // The click lands in the centre of the second segment, which switches the room to its chat
    // list.
    QTest::mouseClick(room->segmentedControl(), Qt::LeftButton, {}, room->segmentedControl()->segmentRect(1).center());
    settleScreens();
    QList<ImageView *> avatars;
    for (int row = 0; row < room->chatTable()->numberOfRows(0); ++row)
        if (TableViewCell *cell = room->chatTable()->cellForRow({0, row}))
            for (ImageView *view : cell->findChildren<ImageView *>())
                if (view->width() == 35 && view->height() == 35)
                    avatars << view;
    ASSERT_EQ(avatars.size(), 3);
    EXPECT_EQ(pictureProblems(avatars), QStringList());
    shoot(shot("demo-live-chat"));
}

TEST_P(DemoPictures, BannerTopicOpensUnderItsTitle)
{
    auto *topic = pushRegistered<TopicListViewController>(QStringLiteral("TopicListViewController"),
                                                {{QStringLiteral("tid"), QStringLiteral("2691003")},
                                                 {QStringLiteral("titlename"), QStringLiteral("专题｜枫渡跨海大桥合龙")}});
    ASSERT_TRUE(topic && topic->topicData());
    EXPECT_EQ(topic->iconTitle()->text(), QStringLiteral("枫渡跨海大桥合龙"));
    EXPECT_GE(topic->table_view()->numberOfSections(), 2);
    shoot(shot("demo-banner-topic"));
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, DemoPictures, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             // Test names get "W" plus the width, for example W320, so each size's
                             // results can be told apart.
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

}
