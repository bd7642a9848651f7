// What the app writes under its data and caches folders is the owner's alone, whatever the mask
// it was started with: the real program on a first start, and a whole session (sign in, a tip-off
// with pictures, a saved photo-set picture, the cache cleared). After the clearing the picture
// disk cache keeps working: a picture shown then comes from it on the next start.
#include "account/AccountTest.h"
#include "account/ZorvSZ.h"
#include "participation/ComplainsTest.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/core/OwnerOnly.h"
#include "platform/widgets/Animator.h"
#include "shell/LeftViewController.h"
#include "support/LargePictures.h"
#include "viewers/UqCaptionView.h"
#include "viewers/UqPhotoPagesController.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Every entry below `root` (itself included) that lets the group or others in, with its mode.
QStringList openToOthers(const QString &root)
{
    QStringList out;
    auto check = [&](const QString &path) {
        if (modeOf(path) & 077)
            out << QStringLiteral("%1 %2").arg(path.mid(root.size())).arg(modeOf(path), 3, 8, QLatin1Char('0'));
    };
    check(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    return out;
}

// Files somewhere below `root` whose name contains `part`.
QStringList filesNamed(const QString &root, const QString &part)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().contains(part))
            out << path;
    }
    return out;
}

// The real program, started with the usual mask that leaves new files readable by everyone.
TEST(PrivateFilesProcessTest, AFirstStartLeavesNothingOpenToOthers)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    QTemporaryDir data;
    const QString root = data.path() + QStringLiteral("/share/qiyu");
    const QString shot = testOutputPath(QStringLiteral("qiyu-private-files.png"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), root);
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), server.baseUrl());
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QStringLiteral("9000"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    const mode_t mask = ::umask(022);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
    const bool ended = app.waitForFinished(60000);
    ::umask(mask);
    server.stop();
    ASSERT_TRUE(ended);
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    // The stores, the advert's picture and the picture disk cache were written.
    for (const char *name : {"Preferences.json", "Documents/zorv.db", "Documents/download.png", "Caches/pictures"})
        EXPECT_TRUE(QFileInfo::exists(root + u'/' + QLatin1StringView(name))) << name;
    EXPECT_FALSE(filesNamed(root + QStringLiteral("/Caches/pictures"), QStringLiteral(".d")).isEmpty());
    EXPECT_EQ(openToOthers(root), QStringList());
}

class PrivateFilesTest : public ComplainsTest
{
protected:
    void SetUp() override
    {
        // The usual mask, then what the program does first thing at start.
        m_mask = ::umask(022);
        OwnerOnly::restrictNewFiles();
        ComplainsTest::SetUp();
        ImageDownloader::instance().reset();
        AppConfig::instance().setValue(QStringLiteral("PICTURES_DIR"), album.path());
        server->onPath(QStringLiteral("/img/after-clearing.png"), [](const RecordedRequest &) {
            return LargePictures::pictureReply(LargePictures::encoded(LargePictures::squares(QSize(640, 480))));
        });
    }
    void TearDown() override
    {
        ComplainsTest::TearDown();
        ImageDownloader::instance().reset();
        ::umask(m_mask);
    }
    UqPhotoPagesController *openPhotoSet(const QString &picture)
    {
        IndexNewsItemModel set;
        set.ID = QStringLiteral("2003");
        set.ClassID = QStringLiteral("2");
        set.IsAtlas = QStringLiteral("1");
        set.title = QStringLiteral("组图：枫渡老街改造后重新开放");
        IndexAtlasItemModel p;
        p.ID = 1;
        p.ImageUrl = server->baseUrl() + QStringLiteral("/img/") + picture;
        p.Content = QStringLiteral("修缮后的石板路迎来第一批游客");
        set.tuji << p;
        auto *viewer = new UqPhotoPagesController(set);
        rootNav()->pushViewController(viewer, false);
        settleWithPictures();
        clock.advance(UqCaptionView::FadeOutMs + UqCaptionView::FadeInMs);
        return viewer;
    }
    void sendTipOffWithPictures()
    {
        ComplainsViewController *form = openForm();
        fillLookups();
        fillForm(form);
        // The reader's own pictures, outside the app's folders.
        const QString folder = photoLibrary.path();
        QList<PhotoAsset> photos;
        for (int i = 0; i < 2; ++i) {
            QFile f(folder + QStringLiteral("/%1.jpg").arg(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(encoded(picture(640, 480, i ? QColor(200, 120, 40) : QColor(40, 110, 180)), "JPEG"));
            photos.append({f.fileName()});
        }
        form->addImageAction();
        AppWindow::instance()->findChild<ActionSheet *>()->dismissWithClickedButtonIndex(1);
        Animator::finishAll();
        ASSERT_TRUE(media.pendingPhotos);
        media.pendingPhotos(photos);
        Dispatch::drain();
        flushDeletes();
        form->ComplainsSubmit();
        Dispatch::drain();
        ASSERT_EQ(server->content().state(QStringLiteral("older_tipoffs")).toArray().size(), 1);
        clock.advance(ComplainsViewController::kNoticeMs);
        Animator::finishAll();
        flushDeletes();
    }

    QTemporaryDir album;
    QTemporaryDir photoLibrary;
    mode_t m_mask = 0;
};

TEST_F(PrivateFilesTest, ASessionLeavesNothingOpenToOthersAndTheDiskCacheWorksAfterClearing)
{
    signInThroughServer(QStringLiteral("13812345678"), QStringLiteral("qiyu1234"));
    sendTipOffWithPictures();
    const QString root = DataFolders::root();
    // The tip-off's copies, full and small, are in the caches folder.
    EXPECT_EQ(filesNamed(DataFolders::cachesFile(QStringLiteral("upload")), QStringLiteral("small_")).size(), 2);

    UqPhotoPagesController *viewer = openPhotoSet(QStringLiteral("bridge.jpg"));
    ASSERT_TRUE(viewer->photoViewAt(0)->hasPicture());
    viewer->barItem(PhotoBarItem::Kind::Save)->click();
    settleWithPictures();
    ASSERT_EQ(QDir(album.path()).entryList(QDir::Files).size(), 1);
    rootNav()->popViewControllerAnimated(false);
    EXPECT_EQ(openToOthers(root), QStringList());

    // 清空缓存 in the settings.
    auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
    menu->settingAction();
    clock.advance(400);
    auto *settings = qobject_cast<ZorvSZ *>(slider()->navigationController()->topViewController());
    ASSERT_TRUE(settings);
    settings->didSelectRow(settings->table(), {0, 0});
    EXPECT_FALSE(QFileInfo::exists(DataFolders::cachesFile(QStringLiteral("upload"))));
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    slider()->navigationController()->popViewControllerAnimated(false);

    // A picture shown after the clearing is kept on disk.
    viewer = openPhotoSet(QStringLiteral("after-clearing.png"));
    ASSERT_TRUE(viewer->photoViewAt(0)->hasPicture());
    rootNav()->popViewControllerAnimated(false);
    EXPECT_EQ(openToOthers(root), QStringList());

    // The next start: nothing in memory, the disk cache answers.
    Dispatch::drain();
    UiTest::TearDown();
    delegate.reset();
    flushDeletes();
    ImageDownloader::instance().reset();
    UiTest::SetUp();
    delegate = std::make_unique<AppDelegate>();
    launchToMainScreen();
    settleWithPictures();
    viewer = openPhotoSet(QStringLiteral("after-clearing.png"));
    EXPECT_TRUE(viewer->photoViewAt(0)->hasPicture());
    EXPECT_EQ(server->requestsTo(QStringLiteral("/img/after-clearing.png")).size(), 1u);
    EXPECT_EQ(openToOthers(root), QStringList());
}

}
