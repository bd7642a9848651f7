// An article's video fetched into a private file: read back while the rest is coming and whole
// once complete; a reader waiting for bytes still to come returns at once on a cancel, which also
// ends the exchange within a moment whatever the server does; only a 2xx reply is a video.
#include "net/VideoDownload.h"
#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "support/Mp4Boxes.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <future>
#include <thread>

namespace {

using State = VideoDownload::State;

// A small video: the index, then `samples` pictures of `sampleBytes` bytes each.
QByteArray movie(int samples, int sampleBytes)
{
    Mp4Boxes::Movie m;
    m.samples.clear();
    for (int i = 0; i < samples; ++i)
        m.samples.append(Mp4Boxes::sample({QByteArray("\x65\x88", 2) + QByteArray(sampleBytes - 6, char(0x11 + i))}));
    return m.bytes();
}

class VideoDownloadTest : public ServerTest
{
protected:
    void TearDown() override
    {
        AppConfig::instance().reset();
        ServerTest::TearDown();
    }
    QString folder() const { return DataFolders::cachesFile(QStringLiteral("video")); }
    QString address(const char *path) { return server().baseUrl() + QLatin1String(path); }
    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > ms)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Everything a reader gets, in pieces of `piece` bytes, until the end (or -1).
    static QByteArray readAll(VideoDownload &download, qint64 piece)
    {
        QByteArray all;
        QByteArray buffer(piece, Qt::Uninitialized);
        for (;;) {
            const qint64 n = download.read(all.size(), buffer.data(), piece);
            if (n <= 0)
                return n == 0 ? all : QByteArray("failed");
            all.append(buffer.constData(), n);
        }
    }
};

// While the video trickles in, a reader gets each part as it comes (waiting in between) and the
// whole video in the end; the file is the reader's alone and goes with the download.
TEST_F(VideoDownloadTest, ReadsBackWhatCameWhileTheRestIsComing)
{
    const QByteArray body = movie(8, 100);
    server().setBehaviour(QStringLiteral("/video/slow.mp4"), Behaviour::trickle(body, 1));
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(address("/video/slow.mp4")), folder());

    std::atomic<bool> readBeforeTheEnd{false};
    auto reader = std::async(std::launch::async, [&] {
        QByteArray all;
        char buffer[700];
        for (;;) {
            const qint64 n = download->read(all.size(), buffer, sizeof buffer);
            if (n <= 0)
                return n == 0 ? all : QByteArray("failed");
            all.append(buffer, n);
            if (download->progress().state == State::Receiving)
                readBeforeTheEnd = true;
        }
    });
    // The reader waits for the bytes still to come rather than taking their absence for the end.
    EXPECT_TRUE(waitFor([&] { return download->isAwaited(); }, 5000));
    EXPECT_EQ(reader.get(), body);
    EXPECT_TRUE(readBeforeTheEnd);
    const VideoDownload::Progress progress = download->progress();
    EXPECT_EQ(progress.state, State::Complete);
    EXPECT_EQ(progress.received, body.size());
    EXPECT_EQ(progress.length, body.size());
    EXPECT_TRUE(progress.playable);

    // Qt keeps the file nameless where the system allows; a named one is the owner's alone.
    for (const QFileInfo &file : QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions())
            << file.fileName().toStdString();
    download.reset();
    EXPECT_TRUE(waitFor([&] { return QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, 2000));
}

// A cancel wakes a reader waiting for bytes that a silent server will never send, and ends the
// exchange within a moment; reads after it fail.
TEST_F(VideoDownloadTest, ACancelEndsWaitingReadersAndTheExchangeAtOnce)
{
    server().setBehaviour(QStringLiteral("/video/silent.mp4"), Behaviour::stall());
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(address("/video/silent.mp4")), folder());
    auto reader = std::async(std::launch::async, [&] {
        char byte;
        return download->read(0, &byte, 1);
    });
    ASSERT_TRUE(waitFor([&] { return download->isAwaited(); }, 2000));
    QElapsedTimer clock;
    clock.start();
    download->cancel();
    EXPECT_EQ(reader.get(), -1);
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_TRUE(waitFor([&] { return download->progress().state == State::Cancelled; }, 1000));
    char byte;
    EXPECT_EQ(download->read(0, &byte, 1), -1);
}

// What is not a whole 2xx reply, or not a video, is no video: the reader learns that the bytes
// will not come.
TEST_F(VideoDownloadTest, OnlyAWholeSuccessfulReplyIsAVideo)
{
    AppConfig::instance().setValue(QStringLiteral("VIDEO_REPLY_LIMIT_BYTES"), QStringLiteral("100000"));
    const QByteArray video = movie(2, 40);
    server().onPath(QStringLiteral("/video/page.mp4"), [video](const RecordedRequest &) {
        return StandInReply::raw(video, "video/mp4");
    });
    server().onPath(QStringLiteral("/video/text.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw("the video", "video/mp4");
    });
    server().setBehaviour(QStringLiteral("/video/moved.mp4"), Behaviour::redirect(QStringLiteral("/video/page.mp4"), 302));
    server().setBehaviour(QStringLiteral("/video/broken.mp4"), Behaviour::status500());
    server().setBehaviour(QStringLiteral("/video/huge.mp4"),
                          Behaviour::fixed(StandInReply::raw(movie(1, 200000), "video/mp4")));
    const struct {
        const char *path;
        State state;
        QByteArray read;
    } cases[] = {
        {"/video/page.mp4", State::Complete, video},
        {"/video/moved.mp4", State::Complete, video},
        {"/video/none.mp4", State::Failed, "failed"},
        {"/video/broken.mp4", State::Failed, "failed"},
        {"/video/huge.mp4", State::Failed, "failed"},
        {"/video/text.mp4", State::Refused, "failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(address(c.path)), folder());
        EXPECT_EQ(readAll(*download, 4), c.read);
        EXPECT_TRUE(waitFor([&] { return download->progress().state == c.state; }, 3000));
    }

    // A redirect's own page is no part of the video it leads to.
    ScriptedHttpServer moving([video](ScriptedHttpServer::Connection &c) {
        if (c.request().startsWith("GET /moved"))
            c.send(ScriptedHttpServer::head(302, {"Location: /video.mp4", "Content-Length: 19"}) + "<a>moved here</a>\r\n");
        else
            c.send(ScriptedHttpServer::head(200, {"Content-Length: " + QByteArray::number(video.size())}) + video);
    });
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(moving.baseUrl() + QStringLiteral("/moved")), folder());
    EXPECT_EQ(readAll(*download, 64), video);
}

// A file that is not a video the app plays ends its fetch as soon as that shows, however much
// the server would send, and the file it was written to goes with it.
TEST_F(VideoDownloadTest, AFileThatIsNoVideoEndsItsFetchAtOnce)
{
    std::atomic<qint64> sent{0};
    ScriptedHttpServer endless([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Connection: close"}));
        const QByteArray piece(64 * 1024, 'x');
        while (c.send(piece))
            sent += piece.size();
    });
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(endless.baseUrl() + QStringLiteral("/video.mp4")), folder());
    char byte;
    EXPECT_EQ(download->read(0, &byte, 1), -1);
    EXPECT_TRUE(waitFor([&] { return download->progress().state == State::Refused; }, 1000));
    const qint64 then = sent.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(sent.load(), then + (4 << 20)) << "the server went on sending";
    EXPECT_LT(download->progress().received, 4 << 20);
    download.reset();
    EXPECT_TRUE(waitFor([&] { return QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, 2000));
}

}
