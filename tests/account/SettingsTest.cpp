// The settings screen: measuring and emptying the caches folder, what clearing leaves alone, the
// push row and the way a reader gets there.
#include "AccountTest.h"

#include "account/YYTJViewController.h"
#include "account/ZorvSZ.h"
#include "DBHelper/KeywordHistory.h"
#include "DBHelper/Stores.h"
#include "platform/widgets/Label.h"
#include "shell/LeftViewController.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeBytes(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(bytes));
}

// The size of the folder entries themselves, which the measurement counts too.
qint64 folderEntries(const QString &root)
{
    qint64 sum = 0;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        sum += QFileInfo(it.next()).size();
    return sum;
}

QString rowValue(TableView *table, const IndexPath &index)
{
    TableViewCell *cell = table->cellForRow(index);
    Label *value = cell ? cell->findChild<Label *>(QStringLiteral("value")) : nullptr;
    return value ? value->text() : QStringLiteral("<none>");
}

TEST(SettingsCacheFiles, MeasuresEveryEntryAndEmptiesTheFolderButKeepsIt)
{
    QTemporaryDir dir;
    const QString caches = dir.path() + QStringLiteral("/Caches");

    // Missing: nothing to measure, nothing to remove, and the folder is not made.
    EXPECT_EQ(ZorvSZ::documentSizeAtPath(caches), 0);
    EXPECT_EQ(ZorvSZ::cacheRowText(ZorvSZ::documentSizeAtPath(caches)), QStringLiteral("0.0M"));
    EXPECT_EQ(ZorvSZ::clearedText(0), QStringLiteral("0.0MB缓存被清理"));
    EXPECT_FALSE(ZorvSZ::deletefileInDocument(caches));

    // Five MiB spread over nested folders, a hidden file among them.
    for (const char *name : {"a.bin", "img/b.bin", "img/deep/c.bin", "upload/d.bin", "upload/.e.bin"})
        writeBytes(caches + u'/' + QString::fromLatin1(name), 1048576);
    const qint64 measured = ZorvSZ::documentSizeAtPath(caches);
    EXPECT_EQ(measured, 5 * 1048576 + folderEntries(caches));
    EXPECT_EQ(ZorvSZ::cacheRowText(measured), QStringLiteral("5.0M"));
    EXPECT_EQ(ZorvSZ::clearedText(measured), QStringLiteral("5.0MB缓存被清理"));

    EXPECT_TRUE(ZorvSZ::deletefileInDocument(caches));
    EXPECT_TRUE(QFileInfo(caches).isDir());
    EXPECT_TRUE(QDir(caches).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(ZorvSZ::documentSizeAtPath(caches), 0);
}

TEST(SettingsCacheFiles, FormatsInSinglePrecisionTenths)
{
    const struct { qint64 bytes; const char *shown; } cases[] = {
        {0, "0.0"}, {1048576 / 20 - 1, "0.0"}, {1048576 / 2, "0.5"}, {1048576 + 1048576 / 4, "1.2"}, {1258291, "1.2"}, {1048576 * 3 - 1, "3.0"},
        {qint64(1048576) * 1024, "1024.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZorvSZ::megabytes(c.bytes), QString::fromLatin1(c.shown)) << c.bytes;
}

TEST(SettingsCacheFiles, RefusesFoldersThatAreNotTheAppsOwn)
{
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/outside.txt");
    writeBytes(outside, 10);
    // A link named like a caches folder leads elsewhere: nothing behind it is removed.
    const QString link = dir.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(dir.path(), link));
    for (const QString &path : {QString(), QStringLiteral("/"), QDir::homePath(), link, outside})
        EXPECT_FALSE(ZorvSZ::deletefileInDocument(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside));
}

class SettingsTest : public AccountTest
{
protected:
    ZorvSZ *openFromMenu()
    {
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1")); // no hint over the shots
        launchToMainScreen();
        auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
        menu->settingAction();
        clock.advance(400);
        auto *screen = qobject_cast<ZorvSZ *>(slider()->navigationController()->topViewController());
        return screen;
    }
};

TEST_F(SettingsTest, ClearingReportsTheSizeBeforeAndKeepsTheDocumentsAndLaterSaves)
{
    SearchDao::addKeywordItem(KeywordItem{std::nullopt, QStringLiteral("保存在清理之前")});
    Preferences::instance().setString(QStringLiteral("UserName"), QStringLiteral("13812345678"));
    signInAs();
    ZorvSZ *screen = openFromMenu();
    ASSERT_TRUE(screen);
    // What the start-up left in the folder goes first, so the sizes below are the test's own: its
    // pictures are kept first, or they would land in the folder afterwards.
    settleWithPictures();
    ASSERT_TRUE(ZorvSZ::deletefileInDocument(DataFolders::caches()));
    for (const char *name : {"one.bin", "pics/two.bin", "pics/a/three.bin", "four.bin", "up/five.bin"})
        writeBytes(DataFolders::cachesFile(QString::fromLatin1(name)), 1048576);
    slider()->navigationController()->pushViewController(new ViewController, false);
    slider()->navigationController()->popViewControllerAnimated(false);
    EXPECT_EQ(rowValue(screen->table(), {0, 0}), QStringLiteral("5.0M"));
    shoot(QStringLiteral("settings.png"));

    screen->didSelectRow(screen->table(), {0, 0});
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), QStringLiteral("5.0MB缓存被清理"));
    EXPECT_EQ(lastAlert()->buttonTitle(0), QStringLiteral("确定"));
    EXPECT_EQ(rowValue(screen->table(), {0, 0}), QStringLiteral("0.0M"));
    EXPECT_TRUE(QFileInfo(DataFolders::caches()).isDir());
    EXPECT_TRUE(analytics.events().contains(QStringLiteral("CleanCache")));

    // The stores were closed for the clearing; they open again, and what they hold stays.
    SearchDao::addKeywordItem(KeywordItem{std::nullopt, QStringLiteral("保存在清理之后")});
    Stores::closeAll();
    QStringList kept;
    for (const KeywordItem &k : SearchDao::getAllKeywordItemFromDB())
        kept << k.keyword.value_or(QString());
    EXPECT_EQ(kept, (QStringList{QStringLiteral("保存在清理之后"), QStringLiteral("保存在清理之前")}));
    EXPECT_TRUE(SignInState::isSignedIn());
    EXPECT_TRUE(QFileInfo::exists(SignInState::recordPath()));
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("UserName")), QStringLiteral("13812345678"));
}

TEST_F(SettingsTest, PushRowFollowsTheTokenOnEachAppearance)
{
    ZorvSZ *screen = openFromMenu();
    ASSERT_TRUE(screen);
    EXPECT_EQ(rowValue(screen->table(), {0, 1}), QStringLiteral("未开启"));
    screen->didSelectRow(screen->table(), {0, 1});
    EXPECT_EQ(analytics.labels(QStringLiteral("ClickPushSetting")), QStringList{QStringLiteral("打开推送")});

    // The push service hands over a token while the screen is covered.
    Preferences::instance().setString(QStringLiteral("deviceToken"), QStringLiteral("a1b2c3"));
    screen->didSelectRow(screen->table(), {1, 0});
    clock.advance(ViewController::PresentMs);
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(nav);
    auto *page = qobject_cast<YYTJViewController *>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QStringLiteral("应用推荐"));
    EXPECT_TRUE(page->urllink.endsWith(QStringLiteral("/3g/api/?action=recommend&source=zorv")));
    page->BackHome();
    clock.advance(ViewController::PresentMs);
    EXPECT_FALSE(topPresented());
    EXPECT_EQ(rowValue(screen->table(), {0, 1}), QStringLiteral("已开启"));
    EXPECT_EQ(ZorvSZ::pushStateText(), QStringLiteral("已开启"));
}

}
