// The video player with its video process, side by side with the player the app had before: Qt's
// media player inside the app, reading the fetched copy. Two figures, one run each way:
//   first picture: from the tap to the first picture of the news video, fetched at full speed
//                  from the stand-in (the process: no more than 0.3 s later than in the app);
//   pictures a second: shown while a 1920 × 1080 clip of 30 pictures a second plays (the
//                  process: at least 90 % of the app's).
// Not a timed test: it prints what it measured on this machine.
#include "detail/VideoPlayerViewController.h"
#include "net/VideoDownload.h"
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/DataFolders.h"
#include "platform/core/MediaBackend.h"
#include "platform/player/MoviePlayer.h"
#include "platform/widgets/Screen.h"
#include "server/StandInServer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <benchmark/benchmark.h>

namespace {

StandInServer *g_server = nullptr;

QByteArray file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kNews = QStringLiteral("/video/night-ferry.mp4");
const QString kLarge = QStringLiteral("/bench/1080p.mp4");

struct Run
{
    double firstPictureMs = -1;
    double picturesPerSecond = 0;
};

// The reader taps: the player screen fetches the video and its process plays it.
Run withTheProcess(const QString &path, bool toTheEnd)
{
    auto *nav = new NavigationController(new ViewController);
    AppWindow::instance()->setRootViewController(nav);
    Run run;
    QElapsedTimer clock;
    clock.start();
    auto *player = new VideoPlayerViewController(QUrl(g_server->baseUrl() + path));
    nav->presentViewController(player, false);
    const auto shown = [player] { return player->player() ? player->player()->picturesShown() : 0; };
    if (!QTest::qWaitFor([&] { return shown() > 0 || player->playbackEnded(); }, 20000) || shown() == 0)
        return run;
    run.firstPictureMs = double(clock.elapsed());
    if (toTheEnd) {
        const qint64 from = clock.elapsed();
        int pictures = shown();
        QObject counter;
        QObject::connect(player->player(), &MoviePlayer::pictureChanged, &counter, [&] { pictures = shown(); });
        if (!QTest::qWaitFor([&] { return player->playbackEnded(); }, 30000))
            return run;
        run.picturesPerSecond = 1000.0 * (pictures - 1) / double(qMax<qint64>(1, clock.elapsed() - from));
    }
    player->done();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

// As the app played before: the copy fetched by the network layer, Qt's player in the app
// reading it from memory (as it read the file), its pictures taken on the main thread.
Run inTheApp(const QString &path, bool toTheEnd)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(g_server->baseUrl() + path), DataFolders::caches());
    if (!QTest::qWaitFor([&] { return download->progress().state == VideoDownload::State::Complete; }, 20000))
        return run;
    QFile copy;
    copy.open(download->openForReading(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QBuffer bytes;
    bytes.setData(copy.readAll());
    bytes.open(QIODevice::ReadOnly);
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoOutput(&sink);
    int pictures = 0;
    qint64 firstAt = -1;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame &frame) {
        if (!frame.isValid())
            return;
        if (++pictures == 1)
            firstAt = clock.elapsed();
    });
    bool ended = false;
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player, [&](QMediaPlayer::MediaStatus status) {
        ended = ended || status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
    });
    player.setSourceDevice(&bytes);
    player.play();
    if (!QTest::qWaitFor([&] { return pictures > 0 || ended; }, 20000) || pictures == 0)
        return run;
    run.firstPictureMs = double(firstAt);
    if (toTheEnd) {
        if (!QTest::qWaitFor([&] { return ended; }, 30000))
            return run;
        run.picturesPerSecond = 1000.0 * (pictures - 1) / double(qMax<qint64>(1, clock.elapsed() - firstAt));
    }
    player.stop();
    return run;
}

// One run of one player on one clip: "process" 1 for the video process, 0 for Qt's player in the
// app; "large" 1 for the 1920 × 1080 clip played to its end, 0 for the news video's first picture.
void BM_Video(benchmark::State &state)
{
    const bool process = state.range(0) == 1;
    const bool large = state.range(1) == 1;
    for (auto _ : state) {
        const QString path = large ? kLarge : kNews;
        const Run run = process ? withTheProcess(path, large) : inTheApp(path, large);
        state.SetIterationTime(run.firstPictureMs / 1000.0);
        state.counters["first_picture_ms"] = run.firstPictureMs;
        if (run.picturesPerSecond > 0)
            state.counters["pictures_per_s"] = run.picturesPerSecond;
    }
}
// Qt's player goes first: it loads the media libraries the process loads on its own each time.
BENCHMARK(BM_Video)
    ->ArgNames({"process", "large"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MediaBackend::choose();
    MoviePlayer::setProgram(QStringLiteral(QIYU_VIDEO_PROGRAM));
    QApplication app(argc, argv);
    QTemporaryDir data;
    DataFolders::setRoot(data.path());
    Screen::setSize(Screen::Small);
    StandInServer server;
    if (server.start(0) <= 0)
        return 2;
    g_server = &server;
    const QByteArray large = file(QStringLiteral(QIYU_TEST_FIXTURES_DIR "/video/picture-1920x1080.mp4"));
    server.onPath(kLarge, [large](const RecordedRequest &) { return StandInReply::raw(large, "video/mp4"); });
    AppWindow::instance()->show();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stop();
    return 0;
}
