// The video player screen with Qt's real media player, against the stand-in server and servers
// that misbehave on purpose: the article's video plays over http; an address that fails, a server
// that stalls, trickles, breaks off or sends what no player can read, and a media back end that
// lacks its parts each leave the screen saying why the video cannot play; the window never waits
// for a server, and "完成" always closes the screen at once.
#include "detail/VideoPlayerViewController.h"
#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Scheduler.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/MoviePlayer.h"
#include "support/Mp4Boxes.h"
#include "support/PhoneSized.h"
#include "support/ScriptedHttpServer.h"
#include "support/StandInScreenTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <algorithm>

#include <malloc.h>
#include <zlib.h>

namespace {

const char kVideo[] = "/video/night-ferry.mp4"; // 480 × 270, four seconds, sound

QByteArray clip()
{
    QFile file(QStringLiteral(QIYU_DEMO_CONTENT_DIR) + QLatin1String(kVideo));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QIYU_TEST_FIXTURES_DIR "/video/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// A gzip file of `megabytes` megabytes of zeros, about a thousandth of that on the wire. Each
// megabyte is compressed on its own (a full flush), so that one compressed megabyte serves for all.
QByteArray gzipOfZeros(int megabytes)
{
    const QByteArray megabyte(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const auto compress = [&](const QByteArray &in, int flush) {
        QByteArray out(in.size() / 100 + 1024, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.truncate(out.size() - z.avail_out);
        return out;
    };
    QByteArray file = compress(megabyte, Z_FULL_FLUSH); // with the gzip header
    const QByteArray each = compress(megabyte, Z_FULL_FLUSH);
    for (int i = 2; i < megabytes; ++i)
        file += each;
    file += each + compress({}, Z_FINISH).chopped(8); // the last, empty block; its own check is for two
    deflateEnd(&z);
    const uLong one = crc32(0, reinterpret_cast<const Bytef *>(megabyte.constData()), uInt(megabyte.size()));
    uLong all = one;
    for (int i = 1; i < megabytes; ++i)
        all = crc32_combine(all, one, megabyte.size());
    return file + le32(quint32(all)) + le32(quint32(qint64(megabytes) << 20));
}

// How many files of the caches folder this process holds open: the copies of videos.
int openVideoCopies()
{
    const QString folder = QDir(DataFolders::caches()).canonicalPath();
    int open = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        open += fd.symLinkTarget().startsWith(folder + u'/');
    return open;
}

// The longest time the main thread went without running its event loop while it is watched.
class MainThreadWatch
{
public:
    MainThreadWatch()
    {
        m_ticks.setInterval(20);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_ticks.start();
    }
    qint64 longestGapMs() { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_ticks;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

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
        AppConfig::instance().reset();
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
    // The reader taps "完成": the player goes and its window shows the article again; how long
    // that took.
    qint64 close(VideoPlayerViewController *player)
    {
        QPointer<VideoPlayerViewController> alive(player);
        QElapsedTimer took;
        took.start();
        player->doneButton()->click();
        flushDeletes();
        const qint64 ms = took.elapsed();
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_FALSE(alive);
        return ms;
    }
    // Waits in real time for `done`, the app's clock moving along with it (the player's checks
    // run on the app's clock).
    bool waitAsTimePasses(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        qint64 moved = 0;
        while (!done()) {
            if (waited.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const qint64 due = waited.elapsed() - moved;
            clock.advance(due);
            moved += due;
        }
        return true;
    }

    int finished = 0;
};

// Real media parts: the committed news video comes over http from the stand-in and Qt's player
// decodes its pictures at their size while its position moves; a jump near the end ends playback
// once. (Without a sound device the video plays without sound.)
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
    ASSERT_TRUE(playing) << pictures << " pictures; the screen says: " << says(player).toStdString();
    EXPECT_EQ(says(player), QString());
    EXPECT_TRUE(player->videoWidget()->isVisible());
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    EXPECT_EQ(finished, 0);
    // Fetched once, whole, by the network layer: the player itself never asks a server.
    const auto asked = server->requestsTo(QLatin1String(kVideo));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().method, QStringLiteral("GET"));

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

// The server answers well; the bytes are the attack. Only an MP4 or QuickTime file with H.264 or
// H.265 pictures no larger than 3840 × 2160 reaches the player: every other file says it cannot
// be read at once, before any decoder has seen it, and no file takes the app's memory up by more
// than 500 MB while it opens or plays. A playlist or session file naming addresses never makes
// the player ask for them. The news video, the largest picture that plays and an H.265 video play.
TEST_F(VideoPlayerTest, OnlyVideosOfTheKindsThatPlayReachThePlayer)
{
    constexpr qint64 memoryBound = 500LL << 20;
    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    const QString base = server->baseUrl();
    server->onPath(QStringLiteral("/elsewhere/segment.mp4"), [video](const RecordedRequest &) {
        return StandInReply::raw(video, "video/mp4");
    });
    using namespace Mp4Boxes;
    const auto changed = [&video](const std::function<void(QByteArray &)> &change) {
        QByteArray file = video;
        change(file);
        return file;
    };
    const QByteArray zeroedIndex = changed([](QByteArray &f) { zeroContent(f, find(f, "moov").value(0)); });
    const QByteArray soundOnly = changed([](QByteArray &f) { rename(f, track(f, "vide"), "free"); });
    const QByteArray otherPictures = changed([](QByteArray &f) {
        rename(f, find(f, "moov/trak/mdia/minf/stbl/stsd/avc1").value(0), "mp4v");
    });
    const QByteArray externalData = changed([](QByteArray &f) {
        const qsizetype url = find(f, "moov/trak/mdia/minf/dinf/dref/url ").value(0);
        f[url + 11] = 0; // the media is not in this file
    });
    const QByteArray compressedIndex = changed([](QByteArray &f) { rename(f, find(f, "moov/mvhd").value(0), "cmov"); });
    Movie inBand; // a picture of 480 × 272 whose first sample names one of 8192 × 8192
    inBand.samples = {sample({H264Sps{8192, 8192}.nal(), QByteArray("\x65\x88\x84\x00\x33", 5)})};

    enum class Outcome { Plays, Refused };
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray type;
        Outcome outcome;
        QSize picture;
    } cases[] = {
        {"a gzip file of 1 GiB of zeros", gzipOfZeros(1024), "video/mp4", Outcome::Refused, {}},
        {"the same as a gzip file", gzipOfZeros(1024), "application/gzip", Outcome::Refused, {}},
        {"an H.264 MP4 of 8192 × 8192", fixture("picture-8192.mp4"), "video/mp4", Outcome::Refused, {}},
        {"a picture of 8192 × 8192 named in a sample", inBand.bytes(), "video/mp4", Outcome::Refused, {}},
        {"a Matroska file", fixture("night-ferry.mkv"), "video/x-matroska", Outcome::Refused, {}},
        {"a streamed playlist",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\n" + base.toUtf8()
             + "/elsewhere/segment.mp4\n#EXT-X-ENDLIST\n",
         "application/vnd.apple.mpegurl", Outcome::Refused, {}},
        {"a session description",
         "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=news\nc=IN IP4 127.0.0.1\nt=0 0\nm=video 5004 RTP/AVP 96\n"
         "a=rtpmap:96 H264/90000\n",
         "application/sdp", Outcome::Refused, {}},
        {"a fragmented MP4", fixture("night-ferry-fragmented.mp4"), "video/mp4", Outcome::Refused, {}},
        {"the news video with its index zeroed", zeroedIndex, "video/mp4", Outcome::Refused, {}},
        {"the news video's sound alone", soundOnly, "video/mp4", Outcome::Refused, {}},
        {"pictures of a kind that does not play", otherPictures, "video/mp4", Outcome::Refused, {}},
        {"media kept in another file", externalData, "video/mp4", Outcome::Refused, {}},
        {"a compressed index", compressedIndex, "video/mp4", Outcome::Refused, {}},
        {"the news video", video, "video/mp4", Outcome::Plays, {480, 270}},
        {"3840 × 2160", fixture("picture-3840x2160.mp4"), "video/mp4", Outcome::Plays, {3840, 2160}},
        {"the news video in H.265", fixture("night-ferry-hevc.mp4"), "video/mp4", Outcome::Plays, {480, 270}},
    };
    int served = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = QStringLiteral("/hostile/%1.mp4").arg(++served);
        server->onPath(path, [c](const RecordedRequest &) { return StandInReply::raw(c.bytes, c.type); });
        finished = 0;
        malloc_trim(0); // what earlier cases freed is given back, so that reusing it counts
        const qint64 before = processMemoryKb(QCoreApplication::applicationPid(), "VmRSS");
        resetPeakMemory();
        VideoPlayerViewController *player = present(QUrl(base + path));
        QElapsedTimer took;
        took.start();
        if (c.outcome == Outcome::Refused) {
            EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, 3000))
                << "still nothing said after " << took.elapsed() << " ms";
            EXPECT_EQ(player->failure(), VideoPlayerViewController::Failure::Unreadable);
            EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
            EXPECT_FALSE(player->player()) << "the player was given bytes it should not have seen";
            EXPECT_TRUE(waitAsTimePasses([] { return openVideoCopies() == 0; }, 1000))
                << "the copy of a video that cannot play is kept while the message shows";
        } else {
            QSize shown;
            const auto picture = [&] {
                if (!player->videoWidget())
                    return false;
                shown = player->videoWidget()->videoSink()->videoSize();
                return player->player() && player->player()->picturesShown() > 0;
            };
            EXPECT_TRUE(waitAsTimePasses(picture, 10000)) << says(player).toStdString();
            EXPECT_EQ(shown, c.picture);
            // Played to its end, so that the memory of all of it counts.
            EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, 15000));
            EXPECT_EQ(says(player), QString());
        }
        waitAsTimePasses([] { return false; }, 300);
        const qint64 grew = (processMemoryKb(QCoreApplication::applicationPid(), "VmHWM") - before) << 10;
        std::printf("[ memory   ] %s: +%lld MB\n", c.name, grew >> 20);
        EXPECT_LE(grew, memoryBound);
        close(player);
        EXPECT_TRUE(waitAsTimePasses([] { return MoviePlayer::threadsRunning() == 0; }, 5000));
    }
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/elsewhere/segment.mp4")).empty())
        << "the player asked for an address a file named";
}

// A video whose pictures never decode (their data replaced with filler) says so as soon as the
// player has read it all, and its copy goes at once, while the message shows.
TEST_F(VideoPlayerTest, AVideoWhosePicturesNeverDecodeSaysSoAndLetsItsCopyGo)
{
    using namespace Mp4Boxes;
    QByteArray filler = clip();
    ASSERT_GT(filler.size(), 30000);
    int replaced = 0;
    for (const auto &[offset, size] : samplePlaces(filler, track(filler, "vide")))
        for (qint64 at = offset; at + 4 < offset + size; at += 4 + readBe32(filler, at)) {
            const int type = quint8(filler[at + 4]) & 0x1f;
            if (type == 1 || type == 5) {
                filler[at + 4] = 12;
                ++replaced;
            }
        }
    ASSERT_GT(replaced, 50);
    server->onPath(QStringLiteral("/video/filler.mp4"), [filler](const RecordedRequest &) {
        return StandInReply::raw(filler, "video/mp4");
    });
    VideoPlayerViewController *player = present(QUrl(server->baseUrl() + QStringLiteral("/video/filler.mp4")));
    EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, VideoPlayerViewController::FirstPictureMs + 1500));
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    EXPECT_TRUE(waitAsTimePasses([] { return openVideoCopies() == 0 && MoviePlayer::threadsRunning() == 0; }, 3000))
        << openVideoCopies() << " copies still open while the message shows";
    close(player);
}

// A player whose time runs on the app's clock (as where a video's sound plays) but that never
// shows a picture, nor ends, nor fails.
class TimeWithoutPictures : public MoviePlayer
{
public:
    using MoviePlayer::MoviePlayer;
    void play(std::unique_ptr<QIODevice> source) override
    {
        m_source = std::move(source);
        emit ready();
        tellStatus(QMediaPlayer::BufferedMedia);
        Scheduler::current().scheduleRepeating(100, this, [this] { tellPosition(position() + 100); });
    }

private:
    std::unique_ptr<QIODevice> m_source;
};

// While the video is still coming, a player whose time runs is playing, pictures or not; once
// every byte has come, 5 s without a picture end it as unreadable, whatever its time does.
TEST_F(VideoPlayerTest, OnceEveryByteHasComeFiveSecondsWithoutAPictureEndIt)
{
    VideoPlayerViewController::setPlayerMaker([](QObject *parent) { return new TimeWithoutPictures(parent); });
    const QByteArray video = clip();
    std::atomic<bool> sendTheRest{false};
    std::atomic<bool> allSent{false};
    ScriptedHttpServer slow([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(video.size())}));
        c.send(video.left(20000));
        while (!sendTheRest)
            if (!c.pause(10))
                return;
        allSent = c.send(video.mid(20000));
    });
    VideoPlayerViewController *player = present(QUrl(slow.baseUrl() + QStringLiteral("/clip.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->player() || player->playbackEnded(); }, 5000));
    const auto runClock = [&](int ms) {
        for (int moved = 0; moved < ms && !player->playbackEnded(); moved += 50) {
            clock.advance(50);
            QCoreApplication::processEvents();
        }
    };
    // Longer than the player may go without a picture, while bytes are still to come.
    runClock(VideoPlayerViewController::FirstPictureMs + 1500);
    EXPECT_FALSE(player->playbackEnded()) << "ended while the video was still coming: " << says(player).toStdString();
    EXPECT_GT(player->player()->position(), VideoPlayerViewController::FirstPictureMs);

    sendTheRest = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSent.load(); }, 5000));
    QTest::qWait(300); // the last bytes reach the app
    runClock(VideoPlayerViewController::FirstPictureMs - 500);
    EXPECT_FALSE(player->playbackEnded()) << says(player).toStdString();
    runClock(1000);
    EXPECT_TRUE(player->playbackEnded());
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    close(player);
    VideoPlayerViewController::setPlayerMaker({});
}

// A server that sends the start of the video at once and the rest slowly: the first pictures show
// while the rest is still on its way.
TEST_F(VideoPlayerTest, StartsBeforeTheWholeVideoHasCome)
{
    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    std::atomic<qsizetype> sent{0};
    ScriptedHttpServer slow([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(video.size())}));
        const qsizetype first = 20000;
        c.send(video.left(first));
        sent = first;
        for (qsizetype at = first; at < video.size(); at += 500) {
            if (!c.pause(200) || !c.send(video.mid(at, 500)))
                return;
            sent = std::min(video.size(), at + 500);
        }
    });
    VideoPlayerViewController *player = present(QUrl(slow.baseUrl() + QStringLiteral("/clip.mp4")));
    ASSERT_TRUE(waitAsTimePasses([&] { return player->player() && player->player()->picturesShown() > 0; }, 10000))
        << says(player).toStdString();
    EXPECT_LT(sent.load(), video.size()) << "the first picture waited for the whole video";
    EXPECT_TRUE(player->videoWidget()->isVisible());
    close(player);
}

// Whatever the video's server does, the window keeps running (no gap of 500 ms), "完成" closes the
// player within a second, also while the server holds it up, and the screen says why the video
// cannot play, each within its bound: "无法获取视频" once the server has sent nothing for the
// idle limit (shortened here), "视频内容无法读取" within seconds of bytes no player can read.
TEST_F(VideoPlayerTest, NoVideoServerHoldsTheWindow)
{
    // The app's bound on a stall: the network layer's idle limit.
    EXPECT_EQ(HttpTransport::defaultIdleTimeoutMs(), 10000);
    const int idleMs = 1500;
    HttpTransport::setDefaultIdleTimeoutMs(idleMs);
    AppConfig::instance().setValue(QStringLiteral("VIDEO_REPLY_LIMIT_BYTES"), QStringLiteral("8000000"));

    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    const auto mp4 = [](qint64 length) {
        return ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(length)});
    };
    const auto serve = [mp4](const QByteArray &body) {
        return [mp4, body](ScriptedHttpServer::Connection &c) {
            c.send(mp4(body.size()));
            c.send(body);
        };
    };
    // Damaged copies of the clip: its index tables written over, its pictures' bytes replaced
    // with noise, or only its first 6000 bytes.
    QByteArray scribbled = video;
    QRandomGenerator noise(7);
    for (const char *table : {"stsz", "stco"}) {
        for (qsizetype at = scribbled.indexOf(table); at > 0; at = scribbled.indexOf(table, at + 4)) {
            const qsizetype box = at - 4;
            const quint32 size = quint8(scribbled[box]) << 24 | quint8(scribbled[box + 1]) << 16
                                 | quint8(scribbled[box + 2]) << 8 | quint8(scribbled[box + 3]);
            for (qsizetype i = box + 16; i < box + qsizetype(size); ++i)
                scribbled[i] = char(noise.bounded(256));
        }
    }
    QByteArray fourMegabytesOfNoise(4000000, Qt::Uninitialized);
    noise.fillRange(reinterpret_cast<quint32 *>(fourMegabytesOfNoise.data()), fourMegabytesOfNoise.size() / 4);
    QByteArray noisy = video;
    for (qsizetype i = noisy.indexOf("mdat") + 8; i < noisy.size(); ++i)
        noisy[i] = char(noise.bounded(256));

    enum class Outcome { Fails, Plays, StillLoading };
    using Failure = VideoPlayerViewController::Failure;
    const struct
    {
        const char *name;
        ScriptedHttpServer::Script script;
        Outcome outcome;
        Failure failure;
        int withinMs; // from the screen's start to the outcome
    } cases[] = {
        {"headers and 1000 bytes, then nothing",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(mp4(video.size()));
             c.send(video.left(1000));
             c.hold();
         },
         Outcome::Fails, Failure::Unreachable, idleMs + 2500},
        {"never answers", [](ScriptedHttpServer::Connection &c) { c.hold(); }, Outcome::Fails, Failure::Unreachable,
         idleMs + 2500},
        {"headers, then nothing",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(mp4(video.size()));
             c.hold();
         },
         Outcome::Fails, Failure::Unreachable, idleMs + 2500},
        {"the video at 1 KB/s",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(mp4(video.size()));
             for (qsizetype at = 0; at < video.size(); at += 100)
                 if (!c.send(video.mid(at, 100)) || !c.pause(100))
                     return;
         },
         // Longer than the player may hold bytes without a picture: waiting for them does not count.
         Outcome::StillLoading, Failure::None, VideoPlayerViewController::FirstPictureMs + 1500},
        {"closed mid-way",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(mp4(video.size()));
             c.send(video.left(10000));
         },
         Outcome::Fails, Failure::Unreachable, 3000},
        {"index written over", serve(scribbled), Outcome::Fails, Failure::Unreadable, 5000},
        {"pictures' bytes are noise", serve(noisy), Outcome::Fails, Failure::Unreadable, 5000},
        {"cut at 6000 bytes", serve(video.left(6000)), Outcome::Fails, Failure::Unreadable, 5000},
        {"4 MB of noise", serve(fourMegabytesOfNoise), Outcome::Fails, Failure::Unreadable, 5000},
        {"an endless video of no declared length",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Connection: close"}));
             // The start of an MP4 whose media run to its end, the index never coming.
             c.send(video.left(video.indexOf("moov") - 4) + QByteArray("\0\0\0\0mdat", 8));
             const QByteArray piece(64 * 1024, 'x');
             while (c.send(piece)) {
             }
         },
         Outcome::Fails, Failure::Unreachable, 5000},
        {"redirected to the video",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(ScriptedHttpServer::head(302, {"Location: " + (server->baseUrl() + QLatin1String(kVideo)).toUtf8(),
                                                   "Content-Length: 0"}));
         },
         Outcome::Plays, Failure::None, 10000},
        {"redirected round in a circle",
         [&](ScriptedHttpServer::Connection &c) {
             c.send(ScriptedHttpServer::head(302, {"Location: /again.mp4", "Content-Length: 0"}));
         },
         Outcome::Fails, Failure::Unreachable, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A first request for one byte, as a probe of the server, is answered well: each server
        // misbehaves only when the video itself is asked for.
        ScriptedHttpServer hostile([&c](ScriptedHttpServer::Connection &connection) {
            if (connection.request().contains("Range: bytes=0-0\r\n"))
                connection.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "Content-Range: bytes 0-0/34499",
                                                               "Content-Length: 1"})
                                + QByteArray(1, '\0'));
            else
                c.script(connection);
        });
        const QUrl address(hostile.baseUrl() + QStringLiteral("/video.mp4"));
        MainThreadWatch watch;

        // The reader gives up early, whatever the server is doing then.
        VideoPlayerViewController *early = present(address);
        waitAsTimePasses([] { return false; }, 600);
        EXPECT_LT(close(early), 1000);
        EXPECT_TRUE(waitAsTimePasses([] { return MoviePlayer::threadsRunning() == 0; }, 3000))
            << "a player's thread still runs after its screen closed";

        finished = 0;
        VideoPlayerViewController *player = present(address);
        QElapsedTimer took;
        took.start();
        switch (c.outcome) {
        case Outcome::Fails:
            EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, c.withinMs))
                << "still nothing said after " << took.elapsed() << " ms";
            EXPECT_EQ(player->failure(), c.failure);
            EXPECT_EQ(says(player), failureMessage(c.failure));
            EXPECT_EQ(finished, 1);
            EXPECT_FALSE(player->loadingIndicator()->isAnimating());
            break;
        case Outcome::Plays:
            EXPECT_TRUE(waitAsTimePasses([&] { return player->player() && player->player()->picturesShown() > 0; },
                                         c.withinMs))
                << says(player).toStdString();
            break;
        case Outcome::StillLoading:
            waitAsTimePasses([] { return false; }, c.withinMs);
            EXPECT_FALSE(player->playbackEnded()) << says(player).toStdString();
            EXPECT_TRUE(player->loadingIndicator()->isAnimating());
            break;
        }
        EXPECT_LT(close(player), 1000);
        EXPECT_LT(watch.longestGapMs(), 500);
        std::printf("[ gap      ] %s: longest main-thread gap %lld ms\n", c.name, qint64(watch.longestGapMs()));
    }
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

// While the video is on its way the loading wheel turns in the middle of the picture's place,
// under "完成".
TEST_P(VideoPlayerOnPhone, TheLoadingWheelTurnsWhereThePictureWillBe)
{
    ScriptedHttpServer silent([](ScriptedHttpServer::Connection &c) { c.hold(); });
    VideoPlayerViewController *player = present(QUrl(silent.baseUrl() + QStringLiteral("/video.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->loadingIndicator()->isAnimating(); }, 2000));
    const QRect wheel = player->loadingIndicator()->geometry();
    const QRect root = player->view()->rect();
    EXPECT_GT(wheel.top(), player->doneButton()->geometry().bottom());
    EXPECT_NEAR(wheel.center().x(), root.center().x(), 1);
    EXPECT_TRUE(player->loadingIndicator()->isVisible());
    const QString shot = QStringLiteral("video-player-loading-%1.png").arg(Screen::width());
    EXPECT_TRUE(AppWindow::instance()->grab().save(testOutputPath(shot)));
    close(player);
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, VideoPlayerOnPhone, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1").arg(info.param.width()).toStdString();
                         });

}
