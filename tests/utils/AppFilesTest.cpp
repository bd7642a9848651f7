/*
 * Checks the app's file helpers against a throwaway data folder: the first-use marker, pictures
 * saved into the documents and caches folders, upload cache folders, the device identifier file,
 * cities read from a preference, image scaling and the column comparison. gtest builds a new
 * fixture object for each test, so each fixture test gets its own FreshDataFolder; the column
 * check uses plain TEST and no folder. Most cases write through ApplicationUtils, CacheHelpers or
 * FileExistUtil. They then read the files or preferences directly to see where data landed and
 * what was refused.
 */
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "support/TestSupport.h"
#include "utils/ApplicationUtils.h"
#include "utils/CacheHelpers.h"
#include "utils/FileExistUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

class AppFilesTest : public ::testing::Test
{
protected:
    // Constructed anew for every test along with the fixture; the tests reach its folders only
    // through DataFolders.
    FreshDataFolder data;

    static QImage sample()
    {
        // A 4x2 picture in one colour, so any pixel, even after a PNG round trip or stretching,
        // can be compared with that colour.
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(QColor(255, 136, 0));
        return image;
    }
};

TEST_F(AppFilesTest, FirstUseMarkerIsReadFromTheFileOnly)
{
    EXPECT_TRUE(ApplicationUtils::ChekFirstUse());
    // The argument is not what gets stored: both the marker file and the preference end up holding
    // hasUsed.
    ApplicationUtils::writeAppUseTypeDate(QStringLiteral("ignored"));
    EXPECT_FALSE(ApplicationUtils::ChekFirstUse());
    const auto marker = PropertyList::read(DataFolders::documentsFile(QStringLiteral("AppUseInfo.plist")));
    ASSERT_TRUE(marker);
    EXPECT_EQ(*marker, (QVariantMap{{"AppUseType", "hasUsed"}}));
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("AppUseType")), "hasUsed");

    // The documents folder emptied (the user cleared the app's files): first use again, although
    // the preference still says otherwise.
    ASSERT_TRUE(QDir(DataFolders::documents()).removeRecursively());
    EXPECT_TRUE(ApplicationUtils::ChekFirstUse());
    EXPECT_EQ(Preferences::instance().string(QStringLiteral("AppUseType")), "hasUsed");

    // A marker without the key does not count.
    PropertyList::write(DataFolders::documentsFile(QStringLiteral("AppUseInfo.plist")), {{"Other", "x"}});
    EXPECT_TRUE(ApplicationUtils::ChekFirstUse());
}

TEST_F(AppFilesTest, SavedPicturesStayInsideTheDocumentsFolder)
{
    // A bare name lands directly in the documents folder; the PNG signature in the first bytes and
    // the fill colour at (1,1) confirm that a real PNG of the sample was written.
    ASSERT_TRUE(ApplicationUtils::saveImage(sample(), QStringLiteral("complaint.png")));
    const QString saved = DataFolders::documentsFile(QStringLiteral("complaint.png"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    EXPECT_EQ(QImage(saved).pixelColor(1, 1), QColor(255, 136, 0));

    // Parent references, a subfolder, the bare dot-dot name and an empty name are each refused,
    // and nothing appears one level above documents.
    for (const char *name : {"../escaped.png", "sub/dir.png", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ApplicationUtils::saveImage(sample(), QString::fromUtf8(name)));
    }
    EXPECT_FALSE(QFile::exists(DataFolders::root() + QStringLiteral("/escaped.png")));
    EXPECT_FALSE(ApplicationUtils::saveImage(QImage(), QStringLiteral("empty.png")));
}

TEST_F(AppFilesTest, CacheHelpersKeepToTheCachesFolder)
{
    // The .jpg save comes back as JPEG bytes; a name with no file behind it yields an empty
    // optional rather than empty data.
    ASSERT_TRUE(CacheHelpers::saveImage(sample(), QStringLiteral("a.jpg")));
    const auto bytes = CacheHelpers::loadImageDataWithName(QStringLiteral("a.jpg"));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("\xff\xd8")); // JPEG
    EXPECT_FALSE(CacheHelpers::loadImageDataWithName(QStringLiteral("missing.jpg")));

    // Names reaching out of the caches folder are refused, whatever the operation.
    Preferences::instance().setString(QStringLiteral("probe"), QStringLiteral("1"));
    EXPECT_FALSE(CacheHelpers::loadImageDataWithName(QStringLiteral("../../Preferences.json")));
    EXPECT_FALSE(CacheHelpers::deleteCacheWithPath(QStringLiteral("..")));
    EXPECT_FALSE(CacheHelpers::createDirInCache(QStringLiteral("../Outside")));
    EXPECT_FALSE(CacheHelpers::saveImage(sample(), QStringLiteral("../b.jpg")));
    EXPECT_TRUE(QFile::exists(DataFolders::root() + QStringLiteral("/Preferences.json")));
    EXPECT_FALSE(QFileInfo::exists(DataFolders::root() + QStringLiteral("/Outside")));

    // Deleting the image cache removes its folder; in this fresh folder the response cache delete,
    // save and load all report failure.
    EXPECT_TRUE(CacheHelpers::deleteImageCache());
    EXPECT_FALSE(QFileInfo::exists(CacheHelpers::pathInCacheDirectory(QStringLiteral("ImageCache"))));
    EXPECT_FALSE(CacheHelpers::deleteResponseCache()); // nothing stands there
    EXPECT_FALSE(CacheHelpers::saveResponseData("x", QStringLiteral("r")));
    EXPECT_FALSE(CacheHelpers::loadResponseWithPath(QStringLiteral("r")));
}

TEST_F(AppFilesTest, UploadCacheFolders)
{
    // A file where a folder should be is left alone.
    QFile blocker(DataFolders::cachesFile(QStringLiteral("upload")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Called twice to show a repeat is harmless; ImageCaches is still created, while the plain
    // file named upload stays a file.
    FileExistUtil::checkComplainsImageCache();
    FileExistUtil::checkComplainsImageCache();
    EXPECT_TRUE(QFileInfo(DataFolders::cachesFile(QStringLiteral("ImageCaches"))).isDir());
    EXPECT_TRUE(QFileInfo(DataFolders::cachesFile(QStringLiteral("upload"))).isFile());
}

TEST_F(AppFilesTest, DeviceUuidIsStableAndOwnerOnly)
{
    const QString uuid = ApplicationUtils::getUUID();
    // 36 characters is the hyphenated UUID form; the value must be upper case, equal across calls,
    // and kept out of Preferences.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_EQ(ApplicationUtils::getUUID(), uuid);
    EXPECT_FALSE(Preferences::instance().contains(QStringLiteral("UUID")));
    const QString file = DataFolders::root() + QStringLiteral("/Identifiers.json");
    ASSERT_TRUE(QFile::exists(file));
    // Masking with the group and other bits and comparing with empty permissions allows only owner
    // bits.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// Target type for getOtherCity; each QString field takes the key of the same name from a stored
// object.
struct City
{
    QString cityid, cityname, lbo;
};

TEST_F(AppFilesTest, FurtherCitiesFromThePreference)
{
    // With no citys preference the result is an empty optional, not an empty list.
    EXPECT_FALSE(ApplicationUtils::getOtherCity<City>());
    const QJsonArray stored{QJsonObject{{"cityid", 12}, {"cityname", "海港"}, {"lbo", "2800"}},
                            QJsonObject{{"cityname", "山城"}}};
    // The second object lacks cityid and lbo, which come back as empty strings.
    Preferences::instance().setValue(QStringLiteral("citys"), stored.toVariantList());
    const auto cities = ApplicationUtils::getOtherCity<City>();
    ASSERT_TRUE(cities);
    ASSERT_EQ(cities->size(), 2);
    EXPECT_EQ((*cities)[0].cityid, "12"); // a number arrives as its text
    EXPECT_EQ((*cities)[0].cityname, QStringLiteral("海港"));
    EXPECT_EQ((*cities)[0].lbo, "2800");
    EXPECT_EQ((*cities)[1].cityid, "");
}

TEST_F(AppFilesTest, ScaleToSizeStretches)
{
    // 4x2 stretched to 30x30 ignores the aspect ratio; a zero width yields a null image.
    const QImage scaled = ApplicationUtils::scaleToSize(sample(), QSize(30, 30));
    EXPECT_EQ(scaled.size(), QSize(30, 30));
    EXPECT_EQ(scaled.pixelColor(15, 15), QColor(255, 136, 0));
    EXPECT_TRUE(ApplicationUtils::scaleToSize(sample(), QSize(0, 10)).isNull());
}

struct Column
{
    // Fields compared by checkNewsItemExists; when version is present the callback is asked about
    // it.
    QString classid, orders, flag, foucusId;
    std::optional<QString> version;
    QString defaults, subscribe;
};

TEST(ColumnCheck, ServerColumnAgainstStoredColumn)
{
    const Column stored{"2373", "1", "0", "2703", std::nullopt, "1", "1"};
    // Builds a callback that ignores its argument and returns the given fixed text as the version
    // answer.
    auto answer = [](const char *a) { return [a](const QString &) { return QString::fromLatin1(a); }; };
    struct Case { const char *name; Column server; const char *versionAnswer; bool same; };
    // With no version, differing defaults and subscribe still count as the same while a different
    // orders does not; with a version, EQUAL counts as same despite differing defaults, NOHAVE
    // counts as same when defaults match, and NOTEQUAL with differing defaults counts as changed.
    const Case cases[] = {
        {"same, no version", {"2373", "1", "0", "2703", std::nullopt, "0", ""}, "", true},
        {"other order", {"2373", "2", "0", "2703", std::nullopt, "1", ""}, "", false},
        {"version, other answer", {"2373", "1", "0", "2703", "5", "0", ""}, "EQUAL", true},
        {"version missing locally, same default", {"2373", "1", "0", "2703", "5", "1", ""}, "NOHAVE", true},
        {"version changed, other default", {"2373", "1", "0", "2703", "5", "0", ""}, "NOTEQUAL", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplicationUtils::checkNewsItemExists(c.server, stored, answer(c.versionAnswer)), c.same);
    }
    EXPECT_TRUE(ApplicationUtils::InitFirstUseColumns<Column>().isEmpty());
}

}
