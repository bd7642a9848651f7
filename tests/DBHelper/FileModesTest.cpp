// What the app leaves in its data folder is the owner's alone from the first start on, whatever
// the process's file-creation mask would let through: folders 0700, stores and lists 0600.
#include "DBHelper/DBUtils.h"
#include "DBHelper/DbOpenUtil.h"
#include "DBHelper/FavDBHelper.h"
#include "DBHelper/NewsDetailCollectDao.h"
#include "DBHelper/Stores.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

class FileModes : public ::testing::Test
{
protected:
    // The usual mask, which by itself leaves new files readable by everyone.
    void SetUp() override { m_mask = ::umask(022); }
    void TearDown() override { ::umask(m_mask); }

    // Points the app at a data folder that does not exist yet, under missing parents.
    QString freshRoot()
    {
        const QString root = data.path() + QStringLiteral("/share/qiyu");
        DataFolders::setRoot(root);
        Preferences::instance().reload();
        return root;
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
    }

    // Every entry of `root` (itself included) that lets the group or others in, with its mode.
    static QStringList openToOthers(const QString &root)
    {
        QStringList out;
        auto check = [&](const QString &path) {
            if (modeOf(path) & 077)
                out << QStringLiteral("%1 %2").arg(path).arg(modeOf(path), 3, 8, QLatin1Char('0'));
        };
        check(root);
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            check(it.next());
        return out;
    }

    FreshDataFolder data;
    mode_t m_mask = 0;
};

TEST_F(FileModes, FirstStartLeavesNothingOpenToOthers)
{
    const QString root = freshRoot();
    Preferences::instance().setString(QStringLiteral("token"), QStringLiteral("tok-1"));
    ASSERT_TRUE(PropertyList::write(DataFolders::documentsFile(QStringLiteral("AppUseInfo.plist")),
                                    {{QStringLiteral("type"), QStringLiteral("1")}}));
    DataFolders::caches();
    ASSERT_TRUE(DBUtils::sharedManager()->initDbHandler());
    ASSERT_TRUE(NewsDetailCollectDao::saveNewsDetail(QJsonValue(), QStringLiteral("21"), QStringLiteral("501"),
                                                     QStringLiteral("newsvote"), QStringLiteral("newsvote"),
                                                     QStringLiteral("投票"), QString()));
    ASSERT_TRUE(FavDBHelper().setNewsID(QStringLiteral("9"), QStringLiteral("标题"), {}, {}, {}));
    ASSERT_TRUE(DbOpenUtil::openDB());

    // Each kind of store and list is there, so the walk below has something to look at.
    for (const char *name : {"Preferences.json", "Caches", "Documents/AppUseInfo.plist", "Documents/zorv.db",
                             "Documents/qel.sqlite", "Documents/lanting.sqlite", "Documents/lanting_res.sqlite",
                             "Documentation/qel.sqlite"})
        EXPECT_TRUE(QFileInfo::exists(root + u'/' + QLatin1StringView(name))) << name;
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(DataFolders::documents()), 0700u);
    EXPECT_EQ(modeOf(DataFolders::documentsFile(QStringLiteral("qel.sqlite"))), 0600u);
    EXPECT_EQ(openToOthers(root), QStringList());
}

// Folders an older version (or the reader) made open to others are the owner's alone once the app
// starts, as the folders it makes itself are; a link in a folder's place and a folder of another
// kind (shared, sticky like /tmp) are left as they are.
TEST_F(FileModes, OlderFoldersAreTightenedAtStart)
{
    const QString root = data.path() + QStringLiteral("/share/qiyu");
    const QString elsewhere = data.path() + QStringLiteral("/elsewhere");
    const struct {
        const char *name;
        QString path;
        mode_t before;
        mode_t after;
    } cases[] = {
        {"the data folder", root, 0755, 0700},
        {"documents", root + QStringLiteral("/Documents"), 0755, 0700},
        {"caches", root + QStringLiteral("/Caches"), 0775, 0700},
        {"the stores' folder", root + QStringLiteral("/Documentation"), 0750, 0700},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(QDir().mkpath(c.path));
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.before), 0);
    }
    // A shared folder of sticky mode, and a folder reached through a link.
    const QString shared = data.path() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(elsewhere, shared + QStringLiteral("/linked")));

    // What a start touches first: the preferences, the stores, the caches.
    DataFolders::setRoot(root);
    Preferences::instance().reload();
    ASSERT_TRUE(DBUtils::sharedManager()->initDbHandler());
    ASSERT_TRUE(DbOpenUtil::openDB());
    DataFolders::caches();
    for (const auto &c : cases)
        EXPECT_EQ(modeOf(c.path), c.after) << c.name;

    DataFolders::setRoot(shared);
    DataFolders::documents();
    EXPECT_EQ(modeOf(shared), 0777u);
    EXPECT_EQ(modeOf(shared + QStringLiteral("/Documents")), 0700u);
    DataFolders::setRoot(shared + QStringLiteral("/linked"));
    DataFolders::documents();
    EXPECT_EQ(modeOf(elsewhere), 0755u);
}

// Stores left open to others by an older version are closed to them the next time they open.
TEST_F(FileModes, OlderStoresAreTightenedWhenOpened)
{
    freshRoot();
    const QString path = DataFolders::documentsFile(QStringLiteral("qel.sqlite"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(modeOf(path), 0644u);
    NewsDetailCollectDao::getAllCollectNewsDetail();
    EXPECT_EQ(modeOf(path), 0600u);
}

}
