/*
 * Exercises writing a file under a name no other file holds, and the photo album kept in the
 * folder set as PICTURES_DIR. UniqueFile::write draws names from a generator until one is free in
 * the folder. It returns an empty path when the folder is missing, no offered name is free or a
 * name points outside the folder. The PhotoLibraryTest fixture points PICTURES_DIR at a temporary
 * folder before each test and resets AppConfig afterwards. So listing, saving and storing
 * originals act only on that folder, and no setting leaks into later tests.
 */
#include "platform/core/AppConfig.h"
#include "platform/core/PhotoLibrary.h"
#include "platform/core/UniqueFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// An ASSERT here returns only from this helper, not from the calling test; the file is closed when
// the QFile leaves scope.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(UniqueFile, NeverTakesTheNameOfAnExistingFile)
{
    QTemporaryDir dir;
    writeText(dir.filePath("7.jpg"), "older picture");
    // Names are taken in order: 7.jpg already exists and is offered twice, then 8.jpg is free, so
    // the write lands in 8.jpg and the older file keeps its bytes.
    QStringList names = {"7.jpg", "7.jpg", "8.jpg"};
    const QString path = UniqueFile::write(dir.path(), [&names] { return names.takeFirst(); }, "new picture");
    EXPECT_EQ(path, dir.filePath("8.jpg"));
    QFile older(dir.filePath("7.jpg"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older picture");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new picture");
}

TEST(UniqueFile, FailsWithoutFolderOrFreeNameAndRefusesPathsInNames)
{
    QTemporaryDir dir;
    EXPECT_EQ(UniqueFile::write(dir.filePath("missing"), [] { return QStringLiteral("1.jpg"); }, "x"), "");
    writeText(dir.filePath("1.jpg"), "kept");
    // With a limit of 5, every offer is the taken 1.jpg, so no free name is found and the path
    // comes back empty.
    EXPECT_EQ(UniqueFile::write(dir.path(), [] { return QStringLiteral("1.jpg"); }, "x", 5), "");
    EXPECT_EQ(UniqueFile::write(dir.path(), [] { return QStringLiteral("../escape.jpg"); }, "x", 3), "");
    // Looks in the temporary folder's parent, where "../escape.jpg" would have landed.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).dir().filePath("escape.jpg")));
}

class PhotoLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { AppConfig::instance().setValue("PICTURES_DIR", m_dir.path()); }
    void TearDown() override { AppConfig::instance().reset(); }
    // Each test gets its own empty folder, removed when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(PhotoLibraryTest, ListsOnlyPhotosOfTheFolder)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(m_dir.filePath("a.jpg")));
    ASSERT_TRUE(red.save(m_dir.filePath("b.png")));
    writeText(m_dir.filePath("notes.txt"), "text");
    // Content decides, not the suffix: fake.jpg holds text, clip.mp4 holds a video header and
    // sub.png is a folder, so none of them is listed.
    writeText(m_dir.filePath("fake.jpg"), "not a picture at all");
    writeText(m_dir.filePath("clip.mp4"), "....ftypisom");
    QDir(m_dir.path()).mkdir("sub.png");

    QStringList names;
    for (const PhotoAsset &a : PhotoLibrary::photos())
        names << QFileInfo(a.path).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.png"}));
    EXPECT_EQ(PhotoLibrary::fullResolutionImage({m_dir.filePath("b.png")}).size(), QSize(40, 30));
    // A file with a picture suffix but no image data gives a null image.
    EXPECT_TRUE(PhotoLibrary::fullResolutionImage({m_dir.filePath("fake.jpg")}).isNull());
}

TEST_F(PhotoLibraryTest, AlbumKeepsEveryPictureUnderItsOwnName)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString first = PhotoLibrary::saveToAlbum(picture);
    const QString second = PhotoLibrary::saveToAlbum(picture);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The same picture saved twice gets two different names in the same folder, so neither
    // overwrites the other.
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).dir().absolutePath(), QDir(m_dir.path()).absolutePath());
    EXPECT_EQ(QImageReader(second).size(), QSize(64, 48));
    EXPECT_EQ(PhotoLibrary::photos().size(), 2);
    // A null image is not stored and gives an empty path.
    EXPECT_EQ(PhotoLibrary::saveToAlbum(QImage()), "");
}

// A picture's file goes into the album as it came, whatever its size, named for its content;
// another kind of picture is stored as a photo, and bytes that are no picture not at all.
TEST_F(PhotoLibraryTest, OriginalsAreKeptAsTheyCame)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const auto encoded = [&picture](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    // A JPEG header that declares 20,000 x 20,000: far past what the app decodes.
    QByteArray huge = encoded("JPEG");
    // The baseline JPEG frame marker is FF C0; after two length bytes and a precision byte come
    // height at offset 5 and width at offset 7, each big-endian 16-bit, so only the declared size
    // changes.
    const qsizetype frame = huge.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    qToBigEndian(quint16(20000), huge.data() + frame + 5);
    qToBigEndian(quint16(20000), huge.data() + frame + 7);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *suffix; // nullptr: nothing stored
        // When false, the stored file is checked by its decoded size instead, because it was
        // re-encoded.
        bool same;          // stored byte for byte
    } cases[] = {
        {"a JPEG", encoded("JPEG"), ".jpg", true},
        {"a PNG", encoded("PNG"), ".png", true},
        {"a JPEG too large to decode", huge, ".jpg", true},
        {"an icon", encoded("ICO"), ".jpg", false},
        {"no picture", QByteArray("<html>not a picture</html>"), nullptr, false},
        {"nothing", QByteArray(), nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PhotoLibrary::saveOriginalToAlbum(c.bytes);
        // Cases with no suffix expect nothing stored and an empty path.
        if (!c.suffix) {
            EXPECT_EQ(path, "");
            continue;
        }
        ASSERT_TRUE(path.endsWith(QLatin1String(c.suffix))) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QDir(m_dir.path()).absolutePath());
        QFile stored(path);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        if (c.same)
            EXPECT_EQ(stored.readAll(), c.bytes);
        else
            EXPECT_EQ(QImageReader(path).size(), QSize(64, 48));
    }
}

} // namespace
