// The video player screen with Qt's real media player, against the stand-in server: the article's
// video plays over http; an address that fails, a silent server and a media back end that lacks
// its parts each leave the screen saying that the video cannot play, and "完成" still closes it.
#include "detail/VideoPlayerViewController.h"
#include "net/HttpTransport.h"
#include "platform/ui/Button.h"
#include "support/PhoneSized.h"
#include "support/StandInScreenTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <algorithm>

namespace {

const char kVideo[] = "/video/night-ferry.mp4"; // 480 × 270, four seconds, sound

class VideoPlayerTest : public StandInScreenTest
{
protected:
    void SetUp() override
    {
        StandInScreenTest::SetUp();
        startStandIn();
        showNavigation();
    }
    void TearDown() override
    {
        HttpTransport::setDefaultIdleTimeoutMs(10000);
        StandInScreenTest::TearDown();
        stopStandIn();
    }

    // Presented as the article screens present it; counts its ends.
    VideoPlayerViewController *present(const QUrl &address)
    {
        auto *player = new VideoPlayerViewController(address);
        QObject::connect(player, &VideoPlayerViewController::playbackDidFinish, player, [this] { ++finished; });
        nav->presentViewController(player, false);
        return player;
    }
    static QString says(VideoPlayerViewController *player) { return player->message(); }
    static QString failureMessage(VideoPlayerViewController::Failure failure)
    {
        return VideoPlayerViewController::FailureTitle + u'\n' + VideoPlayerViewController::reasonText(failure);
    }
    // The reader taps "完成": the player goes and its window shows the article again.
    void close(VideoPlayerViewController *player)
    {
        QPointer<VideoPlayerViewController> alive(player);
        player->doneButton()->click();
        flushDeletes();
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_FALSE(alive);
    }

    int finished = 0;
};

// Real media parts: the committed news video comes over http from the stand-in (by parts, as the
// player asks) and Qt's player decodes its pictures at their size while its position moves; a
// jump near the end ends playback once. (Without a sound device the video plays without sound.)
TEST_F(VideoPlayerTest, PlaysTheArticleVideoServedOverHttp)
{
    VideoPlayerViewController *player = present(QUrl(server->baseUrl() + QLatin1String(kVideo)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->videoWidget() || player->playbackEnded(); }, 10000));
    ASSERT_TRUE(player->videoWidget()) << says(player).toStdString();

    QObject frames;
    int pictures = 0;
    QObject::connect(player->videoWidget()->videoSink(), &QVideoSink::videoFrameChanged, &frames,
                     [&](const QVideoFrame &frame) {
                         if (frame.isValid() && frame.size() == QSize(480, 270))
                             ++pictures;
                     });
    const bool playing = QTest::qWaitFor([&] { return pictures >= 10 && player->player()->position() >= 300; }, 10000);
    EXPECT_TRUE(playing) << pictures << " pictures at " << player->player()->position() << " ms; the screen says: "
                         << says(player).toStdString();
    EXPECT_EQ(says(player), QString());
    EXPECT_TRUE(player->videoWidget()->isVisible());
    EXPECT_EQ(finished, 0);
    const auto asked = server->requestsTo(QLatin1String(kVideo));
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const RecordedRequest &r) {
        const QString range = r.headers.value(QStringLiteral("range"));
        return range.startsWith(QLatin1String("bytes=")) && range != QLatin1String("bytes=0-0");
    })) << "the player's own requests did not reach the stand-in";

    player->player()->setPosition(3600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackEnded(); }, 10000));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(says(player), QString());
    close(player);
    EXPECT_EQ(finished, 1);
}

// An address that fails leaves the screen saying so, for its reason, once the reason is known;
// playback ends once, and "完成" still closes the screen. Only http(s) addresses are opened.
TEST_F(VideoPlayerTest, AnAddressThatFailsSaysTheVideoCannotPlay)
{
    server->onPath(QStringLiteral("/video/damaged.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(QByteArray(40000, 'x'), "video/mp4");
    });
    using Failure = VideoPlayerViewController::Failure;
    const QString base = server->baseUrl();
    const struct {
        const char *name;
        QUrl address;
        Failure failure;
    } cases[] = {
        {"not http", QUrl(QStringLiteral("ftp://127.0.0.1/video.mp4")), Failure::Address},
        {"a file of this machine", QUrl::fromLocalFile(QStringLiteral(QIYU_DEMO_CONTENT_DIR) + QLatin1String(kVideo)),
         Failure::Address},
        {"no server there", QUrl(QStringLiteral("http://127.0.0.1:9/video.mp4")), Failure::Unreachable},
        {"not on the server", QUrl(base + QStringLiteral("/video/none.mp4")), Failure::Unreachable},
        {"a web page", QUrl(base + QStringLiteral("/web/page.html")), Failure::Unreadable},
        {"no video inside", QUrl(base + QStringLiteral("/video/damaged.mp4")), Failure::Unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        finished = 0;
        VideoPlayerViewController *player = present(c.address);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackEnded(); }, 10000));
        EXPECT_EQ(player->failure(), c.failure);
        EXPECT_EQ(says(player), failureMessage(c.failure));
        EXPECT_FALSE(player->videoWidget() && player->videoWidget()->isVisible());
        EXPECT_EQ(finished, 1);
        close(player);
        EXPECT_EQ(finished, 1);
    }
}

// A server that keeps the video waiting never freezes the window (Qt's player would wait for it
// on the main thread): the player gives up after the idle limit and says so.
TEST_F(VideoPlayerTest, ASilentServerNeverFreezesTheWindow)
{
    HttpTransport::setDefaultIdleTimeoutMs(300);
    server->setBehaviour(QLatin1String(kVideo), Behaviour::delay(3000));
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticks.start();

    VideoPlayerViewController *player = present(QUrl(server->baseUrl() + QLatin1String(kVideo)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackEnded(); }, 2500));
    EXPECT_EQ(player->failure(), VideoPlayerViewController::Failure::Unreachable);
    EXPECT_LT(longestGap, 1000);
    close(player);
}

// Qt takes its media back end once per process: each case runs the real-player test above in a
// child process whose back end lacks its parts. Where they are missing the child's test fails
// saying that the video cannot play for a missing part, and the child does not crash; without a
// sound device the video plays (without sound).
TEST_F(VideoPlayerTest, AMediaBackendWithoutItsPartsSaysSoAndTheAppLives)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString noPlugins = empty.filePath(QStringLiteral("plugins"));
    ASSERT_TRUE(QDir().mkpath(noPlugins));
    const struct {
        const char *name;
        QList<QPair<QString, QString>> environment;
        bool plays;
    } cases[] = {
        {"a back end that does not load (as where FFmpeg's is missing)",
         {{QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("none-such")}}, false},
        {"GStreamer without its plugin packages",
         {{QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer")},
          {QStringLiteral("GST_PLUGIN_SYSTEM_PATH"), noPlugins},
          {QStringLiteral("GST_PLUGIN_PATH"), noPlugins},
          {QStringLiteral("GST_REGISTRY"), empty.filePath(QStringLiteral("registry.bin"))}},
         false},
        {"no sound device", {{QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent")}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"));
        environment.remove(QStringLiteral("GST_PLUGIN_PATH_1_0"));
        for (const auto &[name, value] : c.environment)
            environment.insert(name, value);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=VideoPlayerTest.PlaysTheArticleVideoServedOverHttp")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        if (c.plays) {
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        } else {
            EXPECT_EQ(child.exitCode(), 1) << output.toStdString();
            EXPECT_TRUE(output.contains(failureMessage(VideoPlayerViewController::Failure::MissingPart)))
                << output.toStdString();
        }
    }
}

class VideoPlayerOnPhone : public PhoneSized<VideoPlayerTest>
{
};

// What the screen says stands centred in the picture's place, under "完成", whole, at both
// phone sizes. Screenshots go to build/test-output.
TEST_P(VideoPlayerOnPhone, TheMessageStandsWhereThePictureWouldBe)
{
    VideoPlayerViewController *player = present(QUrl(QStringLiteral("http://127.0.0.1:9/video.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackEnded(); }, 10000));
    QWidget *root = player->view();
    const QRect done = player->doneButton()->geometry();
    int below = done.bottom();
    for (const QString &line : says(player).split(u'\n')) {
        SCOPED_TRACE(line.toStdString());
        QLabel *label = nullptr;
        for (QLabel *l : root->findChildren<QLabel *>())
            if (l->text() == line && l->isVisible())
                label = l;
        ASSERT_TRUE(label);
        const QRect frame = label->geometry();
        EXPECT_GT(frame.top(), below);
        EXPECT_EQ(frame.left(), root->width() - 1 - frame.right()); // centred
        EXPECT_EQ(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_GE(frame.width(), label->fontMetrics().horizontalAdvance(line));
        EXPECT_GE(frame.height(), label->fontMetrics().height());
        below = frame.bottom();
    }
    EXPECT_LT(below, root->height());
    const QString shot = QStringLiteral("video-player-cannot-play-%1.png").arg(Screen::width());
    EXPECT_TRUE(AppWindow::instance()->grab().save(testOutputPath(shot)));
    close(player);
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, VideoPlayerOnPhone, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

}
