// An article's video fetched into a private file: readable (read-only) while the rest is coming
// and whole once complete; a cancel ends the exchange within a moment whatever the server does;
// only a 2xx reply is a video, and only a file that starts as an MP4 does is played.
#include "net/VideoDownload.h"
#include "net/HttpTransport.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Scheduler.h"
#include "support/Mp4Boxes.h"
#include "support/ProcessWatch.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using State = VideoDownload::State;
// Every wait here is for what must come; a busy machine may take long, a passing test never waits it out.
constexpr int kPatienceMs = ProcessWatch::PatienceMs;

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
    // What the file holds so far, read through the descriptor the video process gets.
    static QByteArray fileOf(const VideoDownload &download)
    {
        const int fd = download.openForReading();
        if (fd < 0)
            return QByteArray("no file");
        QByteArray all;
        char buffer[4096];
        for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, off_t(all.size()))) > 0;)
            all.append(buffer, n);
        ::close(fd);
        return all;
    }
};

// While the video trickles in, the file holds what came so far and the whole video in the end;
// the descriptor for the video process reads it and cannot write it; the file is the reader's
// alone and goes with the download.
TEST_F(VideoDownloadTest, TheFileHoldsWhatCameWhileTheRestIsComing)
{
    const QByteArray body = movie(8, 100);
    server().setBehaviour(QStringLiteral("/video/slow.mp4"), Behaviour::trickle(body, 1));
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(address("/video/slow.mp4")), folder());

    ASSERT_TRUE(waitFor([&] { return download->progress().received > 100; }, kPatienceMs));
    const VideoDownload::Progress partway = download->progress();
    if (partway.state == State::Receiving) {
        EXPECT_TRUE(partway.playable);
        EXPECT_TRUE(body.startsWith(fileOf(*download).left(partway.received)));
    }
    ASSERT_TRUE(waitFor([&] { return download->progress().state == State::Complete; }, kPatienceMs));
    EXPECT_EQ(fileOf(*download), body);
    const VideoDownload::Progress progress = download->progress();
    EXPECT_EQ(progress.received, body.size());
    EXPECT_EQ(progress.length, body.size());
    EXPECT_TRUE(progress.playable);
    const int fd = download->openForReading();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(::pwrite(fd, "x", 1, 0), -1);
    ::close(fd);

    // Qt keeps the file nameless where the system allows; a named one is the owner's alone.
    for (const QFileInfo &file : QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions())
            << file.fileName().toStdString();
    download.reset();
    EXPECT_TRUE(waitFor([&] { return QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, kPatienceMs));
}

// Every byte that came is told, also when the server pauses right after a few quick pieces: the
// listener that reads the progress as it is told hears of all of them, while the server holds.
TEST_F(VideoDownloadTest, TheLastBytesBeforeAPauseAreTold)
{
    const QByteArray body = movie(8, 1000);
    const qsizetype sent = body.size() / 2;
    ScriptedHttpServer pausing([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(body.size())}));
        for (qsizetype at = 0; at < sent; at += sent / 4)
            if (!c.send(body.mid(at, qMin(sent / 4, sent - at))) || !c.pause(20))
                return;
        c.hold();
    });
    std::atomic<qint64> heard{0};
    std::shared_ptr<VideoDownload> download;
    std::promise<void> made;
    std::shared_future<void> ready = made.get_future().share();
    download = VideoDownload::start(QUrl(pausing.baseUrl() + QStringLiteral("/video.mp4")), folder(), [&, ready] {
        ready.wait();
        heard = download->progress().received;
    });
    made.set_value();
    EXPECT_TRUE(waitFor([&] { return heard.load() == sent; }, kPatienceMs)) << "heard of " << heard.load() << " of " << sent;
    download->cancel();
    EXPECT_TRUE(waitFor([&] { return download->progress().state == State::Cancelled; }, kPatienceMs));
}

// A cancel ends the exchange with a silent server within a moment.
TEST_F(VideoDownloadTest, ACancelEndsTheExchangeAtOnce)
{
    server().setBehaviour(QStringLiteral("/video/silent.mp4"), Behaviour::stall());
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(address("/video/silent.mp4")), folder());
    ASSERT_TRUE(waitFor([&] { return !server().requestsTo(QStringLiteral("/video/silent.mp4")).empty(); }, kPatienceMs));
    // The silent server would hold the exchange until its idle limit, which ends it as failed:
    // cancelled, it ended by the cancel.
    download->cancel();
    EXPECT_TRUE(waitFor([&] { const State s = download->progress().state;
        return s == State::Cancelled || s == State::Failed;
    }, kPatienceMs));
    EXPECT_EQ(download->progress().state, State::Cancelled);
}

// The first box tells an MP4 or QuickTime file from anything else; nothing more of the file is
// read. Too short a file is no video.
TEST(VideoStartTest, OnlyAFileTypeBoxStartsAVideo)
{
    using Start = VideoDownload::Start;
    const auto be = [](quint64 v, int bytes) {
        QByteArray b;
        for (int i = bytes - 1; i >= 0; --i)
            b.append(char(v >> (8 * i)));
        return b;
    };
    const struct {
        const char *name;
        QByteArray first;
        bool complete;
        Start start;
    } cases[] = {
        {"a file type box", be(24, 4) + "ftypisom" + be(0, 4), false, Start::Mp4},
        {"its header alone, more to come", be(24, 4) + "ftyp", false, Start::Mp4},
        {"a 64-bit size", be(1, 4) + "ftyp" + be(32, 8), false, Start::Mp4},
        {"a 64-bit size still to come", be(1, 4) + "ftyp" + be(0, 4), false, Start::Unknown},
        {"a 64-bit size too small", be(1, 4) + "ftyp" + be(16, 8), false, Start::Other},
        {"seven bytes so far", be(24, 4) + "fty", false, Start::Unknown},
        {"seven bytes, all there is", be(24, 4) + "fty", true, Start::Other},
        {"a box without a brand", be(8, 4) + "ftyp", false, Start::Other},
        {"a box to the file's end", be(0, 4) + "ftyp", false, Start::Other},
        {"the index first (an old QuickTime file)", be(1000, 4) + "moov", false, Start::Other},
        {"media first", be(1000, 4) + "mdat", false, Start::Other},
        {"Matroska", QByteArray("\x1a\x45\xdf\xa3\x9f\x42\x86\x81", 8), false, Start::Other},
        {"a playlist", "#EXTM3U\n#EXT", false, Start::Other},
        {"gzip", QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8), false, Start::Other},
        {"nothing", QByteArray(), true, Start::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoDownload::startOf(c.first, c.complete), c.start);
    }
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
        bool playable;
    } cases[] = {
        {"/video/page.mp4", State::Complete, true},
        {"/video/moved.mp4", State::Complete, true},
        {"/video/none.mp4", State::Failed, false},
        {"/video/broken.mp4", State::Failed, false},
        {"/video/huge.mp4", State::Failed, false}, // refused by its declared length
        {"/video/text.mp4", State::Refused, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(address(c.path)), folder());
        EXPECT_TRUE(waitFor([&] { return download->progress().state == c.state; }, kPatienceMs))
            << int(download->progress().state);
        EXPECT_EQ(download->progress().playable, c.playable);
        if (c.state == State::Complete)
            EXPECT_EQ(fileOf(*download), video);
    }

    // A redirect's own page is no part of the video it leads to.
    ScriptedHttpServer moving([video](ScriptedHttpServer::Connection &c) {
        if (c.request().startsWith("GET /moved"))
            c.send(ScriptedHttpServer::head(302, {"Location: /video.mp4", "Content-Length: 19"}) + "<a>moved here</a>\r\n");
        else
            c.send(ScriptedHttpServer::head(200, {"Content-Length: " + QByteArray::number(video.size())}) + video);
    });
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(moving.baseUrl() + QStringLiteral("/moved")), folder());
    EXPECT_TRUE(waitFor([&] { return download->progress().state == State::Complete; }, kPatienceMs));
    EXPECT_EQ(fileOf(*download), video);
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
    EXPECT_TRUE(waitFor([&] { return download->progress().state == State::Refused; }, kPatienceMs));
    const qint64 then = sent.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(sent.load(), then + (4 << 20)) << "the server went on sending";
    EXPECT_LT(download->progress().received, 4 << 20);
    download.reset();
    EXPECT_TRUE(waitFor([&] { return QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, kPatienceMs));
}

// A fetch that stops short, taken up again on the app's clock. Each request's head as the server
// had it; the server's own script says what each request gets.
class VideoResumeTest : public VideoDownloadTest
{
protected:
    void SetUp() override
    {
        VideoDownloadTest::SetUp();
        Scheduler::setCurrent(&clock);
    }
    void TearDown() override
    {
        keepIdleLimit();
        Scheduler::setCurrent(nullptr);
        VideoDownloadTest::TearDown();
    }
    // Runs what the main thread is given and the app's clock, until `done` or the suite's
    // patience: a resume waits for the clock, which moves a second at a time here.
    bool settle(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > kPatienceMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.advance(1000);
        }
        return true;
    }
    // The byte a request's Range asks from; -1 for none.
    static qint64 rangeFrom(const QByteArray &request)
    {
        const qsizetype at = request.indexOf("\r\nRange: bytes=");
        if (at < 0)
            return -1;
        const qsizetype from = at + 15;
        return request.mid(from, request.indexOf('-', from) - from).toLongLong();
    }
    static QByteArray header(const QByteArray &request, const QByteArray &name)
    {
        const qsizetype at = request.indexOf("\r\n" + name + ": ");
        if (at < 0)
            return {};
        const qsizetype from = at + 4 + name.size();
        return request.mid(from, request.indexOf("\r\n", from) - from);
    }

    // A transfer that stands still gives up after the network layer's idle limit, which is real
    // time: a server's script shortens it for the tries after its first reply has begun (each
    // exchange keeps the limit it started with), so that a stall of the machine before that reply
    // never fails the fetch, and a held connection is given up within a moment.
    static void shortenIdleLimitFromNow() { HttpTransport::setDefaultIdleTimeoutMs(kHeldIdleMs); }
    static void keepIdleLimit() { HttpTransport::setDefaultIdleTimeoutMs(10000); }
    static constexpr int kHeldIdleMs = 1000;

    ManualScheduler clock;
};

// A transfer that stops short is taken up again at once from where it stopped, on a new
// connection, with a Range request naming the file's validator: one that breaks off after 78 %,
// or one taken up from half-way whose connection then stands open without a byte more after 78 %
// (given up at the idle limit); the server's 206 from there, or the whole file again from one that
// takes no ranges, completes the copy byte for byte. A held connection is given up on real time:
// a machine that stalls the server's answer as long may add tries (each from where the copy
// stands), never a byte out of place.
TEST_F(VideoResumeTest, AFetchThatStopsIsTakenUpFromWhereItStopped)
{
    const QByteArray body = movie(40, 1000);
    const qsizetype half = body.size() / 2;
    const qsizetype cut = body.size() * 78 / 100;
    enum class Stops { HeldOpen, Closed };
    enum class Again { FromThere, WholeFile };
    const struct {
        const char *name;
        Stops stops;
        Again again;
    } cases[] = {
        {"held open, then a range", Stops::HeldOpen, Again::FromThere},
        {"closed, then a range", Stops::Closed, Again::FromThere},
        {"closed, then the whole file (no ranges taken)", Stops::Closed, Again::WholeFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        keepIdleLimit();
        std::mutex mutex;
        QList<QByteArray> requests;
        const QByteArray validator = "ETag: \"v1\"";
        const auto rangeReply = [&](qint64 from, qsizetype upTo) {
            return ScriptedHttpServer::head(206, {"Content-Type: video/mp4", validator,
                                                  "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                      + QByteArray::number(body.size() - 1) + '/' + QByteArray::number(body.size()),
                                                  "Content-Length: " + QByteArray::number(body.size() - from)})
                   + body.mid(from, upTo - from);
        };
        ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
            const qint64 from = rangeFrom(connection.request());
            {
                std::lock_guard lock(mutex);
                requests.append(connection.request());
            }
            if (from < 0) {
                if (c.stops == Stops::HeldOpen)
                    shortenIdleLimitFromNow();
                // Broken off: at 78 %, or half-way where a held resume follows.
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", validator,
                                                               "Content-Length: " + QByteArray::number(body.size())})
                                + body.left(c.stops == Stops::HeldOpen ? half : cut));
                return;
            }
            if (c.again == Again::WholeFile) {
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", validator,
                                                               "Content-Length: " + QByteArray::number(body.size())})
                                + body);
                return;
            }
            if (from < cut) {
                connection.send(rangeReply(from, cut));
                connection.hold();
                return;
            }
            connection.send(rangeReply(from, body.size()));
        });
        std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
        ASSERT_TRUE(settle([&] { return download->progress().state != State::Waiting && download->progress().state != State::Receiving; }))
            << "received " << download->progress().received;
        EXPECT_EQ(download->progress().state, State::Complete);
        EXPECT_EQ(fileOf(*download), body);
        std::lock_guard lock(mutex);
        ASSERT_GE(requests.size(), 2);
        EXPECT_EQ(download->resumes(), requests.size() - 1);
        EXPECT_EQ(rangeFrom(requests[0]), -1);
        // Each try from where the copy stood: half-way, then 78 %, never back and never beyond.
        QList<qint64> froms;
        for (qsizetype i = 1; i < requests.size(); ++i) {
            froms.append(rangeFrom(requests[i]));
            EXPECT_EQ(header(requests[i], "If-Range"), "\"v1\"") << "try " << i;
        }
        if (c.stops == Stops::Closed) {
            // Nothing here waits on real time: one try, from 78 %.
            EXPECT_EQ(froms, QList<qint64>{cut});
            continue;
        }
        EXPECT_EQ(froms.first(), half);
        EXPECT_EQ(froms.last(), cut);
        EXPECT_TRUE(std::is_sorted(froms.begin(), froms.end()));
        for (qint64 from : froms)
            EXPECT_TRUE(from == half || from == cut) << from;
    }
}

// The copy goes on only from the same file: a resume answered with another file (another
// validator, another length, a range from elsewhere, other bytes where they came already) ends
// the fetch as failed at once, and so does a resume the server refuses (a 404, with a page or
// without); one that has
// trouble for a moment (a 503) and then serves the rest completes it, after 0 and 1 s on the app's
// clock.
TEST_F(VideoResumeTest, AFetchGoesOnOnlyFromTheSameFileAndGivesUpInTheEnd)
{
    const QByteArray body = movie(40, 1000);
    const qsizetype cut = body.size() / 2;
    const QByteArray length = QByteArray::number(body.size());
    using Answer = std::function<void(ScriptedHttpServer::Connection &, qint64 from, int resume)>;
    const auto range = [&](qint64 from, const QByteArray &etag, qint64 total, const QByteArray &rest) {
        return ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: " + etag,
                                              "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                  + QByteArray::number(from + rest.size() - 1) + '/' + QByteArray::number(total),
                                              "Content-Length: " + QByteArray::number(rest.size())})
               + rest;
    };
    QByteArray otherBytes = body;
    otherBytes[100] = char(otherBytes[100] ^ 0xff);
    const struct {
        const char *name;
        Answer answer;
        State state;
        int resumes;
        std::vector<int> delays; // what the app's clock waited before each resume
        bool held = false;       // the tries' connections stand open without a byte
    } cases[] = {
        {"another validator",
         [&](ScriptedHttpServer::Connection &c, qint64 from, int) { c.send(range(from, "\"v2\"", body.size(), body.mid(from))); },
         State::Failed, 1, {0}},
        {"another length",
         [&](ScriptedHttpServer::Connection &c, qint64 from, int) { c.send(range(from, "\"v1\"", body.size() + 10, body.mid(from))); },
         State::Failed, 1, {0}},
        {"a range from elsewhere",
         [&](ScriptedHttpServer::Connection &c, qint64 from, int) { c.send(range(from - 10, "\"v1\"", body.size(), body.mid(from - 10))); },
         State::Failed, 1, {0}},
        {"the whole file again, other bytes where they came",
         [&](ScriptedHttpServer::Connection &c, qint64, int) {
             c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"v1\"", "Content-Length: " + length}) + otherBytes);
         },
         State::Failed, 1, {0}},
        {"a resume refused",
         [&](ScriptedHttpServer::Connection &c, qint64, int) {
             c.send(ScriptedHttpServer::head(404, {"Content-Type: text/html", "Content-Length: 4"}) + "gone");
         },
         State::Failed, 1, {0}},
        {"a resume refused without a page",
         [&](ScriptedHttpServer::Connection &c, qint64, int) { c.send(ScriptedHttpServer::head(404, {"Content-Length: 0"})); },
         State::Failed, 1, {0}},
        {"an error for a moment, then the rest",
         [&](ScriptedHttpServer::Connection &c, qint64 from, int resume) {
             if (resume == 1)
                 c.send(ScriptedHttpServer::head(503, {"Content-Type: text/html", "Content-Length: 4"}) + "busy");
             else
                 c.send(range(from, "\"v1\"", body.size(), body.mid(from)));
         },
         State::Complete, 2, {0, 1000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        keepIdleLimit();
        std::atomic<int> requests{0};
        ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
            const int request = requests++;
            if (request == 0) {
                // Every try brings no byte however long the machine stalls it: the count holds.
                if (c.held)
                    shortenIdleLimitFromNow();
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"v1\"", "Content-Length: " + length})
                                + body.left(cut));
                return; // closed mid-way
            }
            c.answer(connection, rangeFrom(connection.request()), request);
        });
        const std::size_t delaysBefore = clock.scheduledDelays().size();
        std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
        ASSERT_TRUE(settle([&] { return download->progress().state != State::Waiting && download->progress().state != State::Receiving; }));
        EXPECT_EQ(download->progress().state, c.state);
        EXPECT_EQ(download->resumes(), c.resumes);
        EXPECT_EQ(requests.load(), c.resumes + 1);
        const std::vector<int> delays(clock.scheduledDelays().begin() + qsizetype(delaysBefore), clock.scheduledDelays().end());
        EXPECT_EQ(delays, c.delays);
        if (c.state == State::Complete)
            EXPECT_EQ(fileOf(*download), body);
    }
}

// A first reply that is no success ends the fetch at once, without a second request, whether the
// server sends a page with it or none (a reply without a body never shows its start to the
// fetch): a refusal, a moment's trouble, a redirect that names no place. (Before, one without a
// page was taken for a dropped connection and tried again until the quiet limit.)
TEST_F(VideoResumeTest, AFirstReplyThatIsNoSuccessEndsTheFetchWithOrWithoutAPage)
{
    const struct {
        const char *name;
        QByteArray reply;
    } cases[] = {
        {"refused, with a page", ScriptedHttpServer::head(404, {"Content-Type: text/html", "Content-Length: 4"}) + "gone"},
        {"refused, without a page", ScriptedHttpServer::head(404, {"Content-Length: 0"})},
        {"trouble for a moment, without a page", ScriptedHttpServer::head(503, {"Content-Length: 0"})},
        {"a redirect that names no place, without a page", ScriptedHttpServer::head(302, {"Content-Length: 0"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> requests{0};
        ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
            ++requests;
            connection.send(c.reply);
        });
        const std::size_t delaysBefore = clock.scheduledDelays().size();
        std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
        ASSERT_TRUE(settle([&] { return download->progress().state != State::Waiting && download->progress().state != State::Receiving; }));
        EXPECT_EQ(download->progress().state, State::Failed);
        EXPECT_EQ(requests.load(), 1);
        EXPECT_EQ(clock.scheduledDelays().size(), delaysBefore) << "a try was scheduled";
    }
}

// A server whose every connection stands silent after its first part for longer than the idle
// limit (shortened here: 1 s for a stall of 2.5 s) is waited out: the connection after a silent
// one is twice as patient, and the copy comes whole, byte for byte, on the real transfer. (Before, each connection was given up at the idle limit and the fetch after
// three tries without a byte.)
TEST_F(VideoResumeTest, AServerThatStallsOnEveryConnectionIsWaitedOut)
{
    const QByteArray body = movie(200, 1000);
    const QByteArray length = QByteArray::number(body.size());
    constexpr int kStallMs = 2500;
    HttpTransport::setDefaultIdleTimeoutMs(1000);
    std::atomic<int> requests{0};
    ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
        ++requests;
        const qint64 from = std::max<qint64>(0, rangeFrom(connection.request()));
        const QByteArray rest = body.mid(from);
        const QByteArray head = from == 0 ? ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"v1\"", "Content-Length: " + length})
                                          : ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"v1\"",
                                                                           "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                                               + QByteArray::number(body.size() - 1) + '/' + length,
                                                                           "Content-Length: " + QByteArray::number(rest.size())});
        // A tenth of what is left, then the stall, then the rest.
        if (!connection.send(head + rest.left(rest.size() / 10)) || !connection.pause(kStallMs))
            return;
        connection.send(rest.mid(rest.size() / 10));
    });
    QElapsedTimer took;
    took.start();
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
    ASSERT_TRUE(settle([&] { return download->progress().state != State::Waiting && download->progress().state != State::Receiving; }))
        << "received " << download->progress().received;
    EXPECT_EQ(download->progress().state, State::Complete);
    EXPECT_EQ(fileOf(*download), body);
    EXPECT_GE(download->resumes(), 1) << "no connection stood silent past the idle limit";
    std::printf("[ stalls   ] %lld bytes over %d connections in %lld ms\n", qint64(body.size()), requests.load(), qint64(took.elapsed()));
}

// A first reply without a validator (no ETag, no Last-Modified), or with only a weak ETag (which
// promises the same meaning, not the same bytes, and which If-Range may not carry): a resume asks
// from OverlapBytes before where the copy stopped, and goes on only where those bytes are the ones
// that came. A file changed meanwhile to another of the same length is not stitched to the old
// start: the fetch fails. (Before, a 206 of the same length was taken from where the copy stopped,
// whatever came before; and a weak ETag was taken for a validator, though nothing was compared.)
TEST_F(VideoResumeTest, AResumeWithoutAValidatorComparesWhatItHasBeforeGoingOn)
{
    const QByteArray body = movie(200, 1000);
    Mp4Boxes::Movie changedMovie;
    changedMovie.samples.clear();
    for (int i = 0; i < 200; ++i)
        changedMovie.samples.append(Mp4Boxes::sample({QByteArray("\x65\x88", 2) + QByteArray(1000 - 6, char(0x51 + i))}));
    const QByteArray changed = changedMovie.bytes();
    ASSERT_EQ(changed.size(), body.size());
    ASSERT_NE(changed, body);
    const qsizetype cut = body.size() / 2;
    ASSERT_GT(cut, VideoDownload::OverlapBytes);
    const QByteArray length = QByteArray::number(body.size());
    const struct {
        const char *name;
        const QByteArray *after; // what the server serves once the copy stopped
        State state;
    } files[] = {
        {"the same file", &body, State::Complete},
        {"another file of the same length", &changed, State::Failed},
    };
    const struct {
        const char *name;
        QList<QByteArray> headers; // on every reply, whatever the file
    } validators[] = {
        {"no validator", {}},
        {"a weak ETag", {"ETag: W/\"v1\""}},
    };
    for (const auto &v : validators)
    for (const auto &c : files) {
        SCOPED_TRACE(std::string(v.name) + ", " + c.name);
        std::mutex mutex;
        QList<QByteArray> requests;
        ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
            const qint64 from = rangeFrom(connection.request());
            {
                std::lock_guard lock(mutex);
                requests.append(connection.request());
            }
            if (from < 0) {
                connection.send(ScriptedHttpServer::head(200, QList<QByteArray>{"Content-Type: video/mp4", "Content-Length: " + length} + v.headers)
                                + body.left(cut));
                return; // closed mid-way
            }
            connection.send(ScriptedHttpServer::head(206, QList<QByteArray>{"Content-Type: video/mp4",
                                                                            "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                                                + QByteArray::number(body.size() - 1) + '/' + length,
                                                                            "Content-Length: " + QByteArray::number(body.size() - from)}
                                                                + v.headers)
                            + c.after->mid(from));
        });
        std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
        ASSERT_TRUE(settle([&] { return download->progress().state != State::Waiting && download->progress().state != State::Receiving; }));
        EXPECT_EQ(download->progress().state, c.state);
        if (c.state == State::Complete)
            EXPECT_EQ(fileOf(*download), body);
        std::lock_guard lock(mutex);
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(rangeFrom(requests[1]), cut - VideoDownload::OverlapBytes);
        EXPECT_EQ(header(requests[1], "If-Range"), QByteArray());
    }
}

// A server that brings no byte more (every resume's connection stands open without one) is
// tried again with more patience each time (the idle limit, shortened to 1 s here, then twice as
// long), until the quiet limit (10 s here) has passed since the last byte, counting the tries and
// the waits on the app's clock between them; then the fetch fails, and not before. (Before, it
// gave up after three tries of the idle limit each.)
TEST_F(VideoResumeTest, ASilentServerIsTriedWithGrowingPatienceUntilTheQuietLimit)
{
    constexpr int kQuietMs = 10000;
    constexpr int kIdleMs = 1000;
    AppConfig::instance().setValue(QStringLiteral("VIDEO_QUIET_TIMEOUT_MS"), QString::number(kQuietMs));
    const QByteArray body = movie(40, 1000);
    const qsizetype cut = body.size() / 2;
    const QByteArray length = QByteArray::number(body.size());
    std::mutex mutex;
    QElapsedTimer since;
    since.start();
    std::vector<qint64> startedAt; // each request's, on the real clock
    // When each resume's head was about to be sent: its silence, which the app measures from the
    // last byte it received, begins after that (the request itself reaches the server a little
    // after the app began to count; and a busy machine may keep the server's thread a while
    // between sending the head and reading the clock).
    std::vector<qint64> headSentAt;
    ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
        const qint64 from = rangeFrom(connection.request());
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex);
            index = startedAt.size();
            startedAt.push_back(since.elapsed());
        }
        if (from < 0) {
            // Every try after the first reply's is held to the idle limit, whatever a busy machine
            // does before.
            HttpTransport::setDefaultIdleTimeoutMs(kIdleMs);
            connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"v1\"", "Content-Length: " + length})
                            + body.left(cut));
            return; // closed mid-way: the last byte
        }
        {
            std::lock_guard lock(mutex);
            headSentAt.resize(std::max(headSentAt.size(), index + 1), -1);
            headSentAt[index] = since.elapsed();
        }
        connection.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"v1\"",
                                                       "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                           + QByteArray::number(body.size() - 1) + '/' + length,
                                                       "Content-Length: " + QByteArray::number(body.size() - from)}));
        connection.hold();
    });
    const std::size_t delaysBefore = clock.scheduledDelays().size();
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
    ASSERT_TRUE(settle([&] { return download->progress().state != State::Waiting && download->progress().state != State::Receiving; }));
    const qint64 endedAt = since.elapsed();
    EXPECT_EQ(download->progress().state, State::Failed);
    EXPECT_EQ(download->progress().received, cut);
    const std::vector<int> delays(clock.scheduledDelays().begin() + qsizetype(delaysBefore), clock.scheduledDelays().end());
    std::lock_guard lock(mutex);
    ASSERT_GE(startedAt.size(), 3u) << "not tried again after a silent try";
    // Each silent try lasted its patience at least: the idle limit, then twice as long.
    ASSERT_GE(headSentAt.size(), 3u);
    EXPECT_GE(startedAt[2] - headSentAt[1], kIdleMs);
    const qint64 secondSilent = (startedAt.size() > 3 ? startedAt[3] : endedAt) - headSentAt[2];
    EXPECT_GE(secondSilent, 2 * kIdleMs) << "the next try was no more patient";
    // It gave up once the time without a byte (the tries on the real clock, the waits between
    // them on the app's) reached the quiet limit, and not before: the last byte came after the
    // first request.
    const qint64 waited = std::accumulate(delays.begin(), delays.end(), qint64(0));
    EXPECT_GE(endedAt - startedAt[0] + waited, kQuietMs);
    EXPECT_LT(waited, kQuietMs);
}

// Silence is counted from the last byte that moved, heads included: a server slow to send its
// head (0.7 s here) that then stands gets the whole idle limit (1 s) after its head. (Before, the
// count ran from the exchange's start, as if the head were no byte, and ended it 0.3 s after.)
TEST(ExchangeSilence, IsCountedFromTheHeadOfAReplyThatStandsAfterIt)
{
    constexpr int kIdleMs = 1000;
    std::mutex mutex;
    QElapsedTimer since;
    since.start();
    qint64 headAt = -1;
    ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700)); // a slow server, before its head
        {
            std::lock_guard lock(mutex);
            headAt = since.elapsed(); // the app has had no byte of the head before this
        }
        connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: 100"}));
        connection.hold();
    });
    HttpRequest request;
    request.url = server.baseUrl() + QStringLiteral("/video.mp4");
    request.method = "GET";
    request.kind = HttpRequest::Kind::Video;
    request.idleTimeoutMs = kIdleMs;
    request.totalTimeoutMs = 60000;
    request.receiveStart = [](const HttpReplyStart &) { return true; };
    request.receive = [](const char *, qint64) { return true; };
    const HttpResponse response = HttpTransport::perform(request);
    const qint64 endedAt = since.elapsed();
    EXPECT_EQ(response.failure, HttpResponse::Failure::TimedOut);
    std::lock_guard lock(mutex);
    ASSERT_GE(headAt, 0) << "the server never sent its head";
    EXPECT_GE(endedAt - headAt, kIdleMs) << "ended " << endedAt << " ms after the start, its head sent at " << headAt << " ms";
}

// A resume that can make no connection (the server's port refuses it, as a phone between
// networks meets for a moment) is tried again as a silent one is, with the waits growing, within
// the quiet limit (10 s here): a server back after two refused resumes (4 s of the app's clock)
// serves the rest, byte for byte; one gone for good fails the fetch once the quiet limit has passed since the
// last byte, and not before. (Before, the first refused resume failed the fetch at once.)
TEST_F(VideoResumeTest, AResumeThatCannotConnectIsTriedAgainWithinTheQuietLimit)
{
    constexpr int kQuietMs = 10000;
    AppConfig::instance().setValue(QStringLiteral("VIDEO_QUIET_TIMEOUT_MS"), QString::number(kQuietMs));
    const QByteArray body = movie(40, 1000);
    const qsizetype cut = body.size() / 2;
    const QByteArray length = QByteArray::number(body.size());
    const struct {
        const char *name;
        bool comesBack;
        State state;
    } cases[] = {
        {"back after a few seconds", true, State::Complete},
        {"gone for good", false, State::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> toFirst{0};
        auto first = std::make_unique<ScriptedHttpServer>([&](ScriptedHttpServer::Connection &connection) {
            if (toFirst++ > 0)
                return; // never reached: it is gone before the first resume
            connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"v1\"", "Content-Length: " + length})
                            + body.left(cut));
        });
        const int port = first->port();
        const QUrl url(first->baseUrl() + QStringLiteral("/video.mp4"));
        std::mutex mutex;
        QList<qint64> resumedFrom;
        const auto serveTheRest = [&](ScriptedHttpServer::Connection &connection) {
            const qint64 from = rangeFrom(connection.request());
            {
                std::lock_guard lock(mutex);
                resumedFrom.append(from);
            }
            connection.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"v1\"",
                                                           "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                               + QByteArray::number(body.size() - 1) + '/' + length,
                                                           "Content-Length: " + QByteArray::number(body.size() - from)})
                            + body.mid(from));
        };
        QElapsedTimer since;
        since.start();
        const std::size_t delaysBefore = clock.scheduledDelays().size();
        std::shared_ptr<VideoDownload> download = VideoDownload::start(url, folder());
        // The first connection broke off after half; its resume waits for the app's clock, which
        // stands until the server has gone.
        ASSERT_TRUE(ProcessWatch::waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return clock.scheduledDelays().size() > delaysBefore || download->progress().state == State::Failed;
        }, kPatienceMs));
        ASSERT_EQ(download->progress().received, cut);
        first.reset();
        std::unique_ptr<ScriptedHttpServer> back;
        ASSERT_TRUE(settle([&] {
            // Back once two resumes were refused, before the third is due.
            if (c.comesBack && !back && clock.scheduledDelays().size() - delaysBefore >= 3)
                back = std::make_unique<ScriptedHttpServer>(serveTheRest, port);
            return download->progress().state != State::Waiting && download->progress().state != State::Receiving;
        }));
        EXPECT_EQ(download->progress().state, c.state);
        EXPECT_EQ(toFirst.load(), 1);
        const std::vector<int> delays(clock.scheduledDelays().begin() + qsizetype(delaysBefore), clock.scheduledDelays().end());
        const qint64 waited = std::accumulate(delays.begin(), delays.end(), qint64(0));
        EXPECT_GE(delays.size(), 3u) << "not tried again after a refused connection";
        if (c.comesBack) {
            EXPECT_EQ(fileOf(*download), body);
            EXPECT_EQ(delays, (std::vector<int>{0, 1000, 3000}));
            std::lock_guard lock(mutex);
            EXPECT_EQ(resumedFrom, QList<qint64>{cut});
        } else {
            EXPECT_EQ(download->progress().received, cut);
            // The refused tries take no time to speak of: the waits between them on the app's
            // clock and the real time since the last byte together reach the quiet limit.
            EXPECT_GE(waited + since.elapsed(), kQuietMs);
        }
        download.reset();
    }
}

// A fetch whose screen has gone is not taken up again: a download let go while it waits for its
// resume goes with its file, and no request more reaches the server.
TEST_F(VideoResumeTest, AFetchLetGoIsNotTakenUpAgain)
{
    const QByteArray body = movie(40, 1000);
    std::atomic<int> requests{0};
    ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
        ++requests;
        connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(body.size())})
                        + body.left(body.size() / 2));
    });
    std::shared_ptr<VideoDownload> download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/video.mp4")), folder());
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        return clock.pendingCount() > 0;
    }, kPatienceMs)) << "no resume waits";
    download.reset();
    EXPECT_TRUE(waitFor([&] { return QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, kPatienceMs));
    clock.advance(10000);
    Dispatch::drain();
    EXPECT_EQ(requests.load(), 1);
}

}

namespace {

// A file whose index comes last: the part the process waits at, asked for while the first
// connection stands still after its first part, comes at once on a second one (a Range request
// with If-Range) and lands at its place in the file; once the first connection goes on, the file
// is whole and right. A reply to it that is not that part of the same file (the whole file again,
// another file) writes nothing, and the first connection still brings it all.
TEST_F(VideoDownloadTest, APartAheadComesWhileTheFirstConnectionStandsStill)
{
    const QByteArray video = movie(40, 8000);
    ASSERT_GT(video.size(), 300000);
    const qsizetype first = 20000;
    const qsizetype ahead = video.size() - 30000;
    const QByteArray length = QByteArray::number(video.size());
    enum class Answer { ThePart, WholeFile, AnotherFile };
    const struct {
        const char *name;
        Answer answer;
    } cases[] = {{"the part", Answer::ThePart}, {"the whole file", Answer::WholeFile}, {"another file", Answer::AnotherFile}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> goOn{false};
        std::mutex asked;
        QByteArray rangeRequest;
        ScriptedHttpServer server([&](ScriptedHttpServer::Connection &connection) {
            const QByteArray &request = connection.request();
            const qsizetype range = request.indexOf("\r\nRange: bytes=");
            if (range < 0) {
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"clip\"", "Content-Length: " + length})
                                + video.left(first));
                while (!goOn.load())
                    if (!connection.pause(10))
                        return;
                connection.send(video.mid(first));
                return;
            }
            {
                std::lock_guard lock(asked);
                rangeRequest = request;
            }
            const qint64 from = request.mid(range + 15, request.indexOf('-', range + 15) - range - 15).toLongLong();
            if (c.answer == Answer::WholeFile) {
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"clip\"", "Content-Length: " + length}) + video);
                return;
            }
            QByteArray other = video;
            other[other.size() - 1] = char(other.back() ^ 0x5a);
            const QByteArray etag = c.answer == Answer::AnotherFile ? "\"other\"" : "\"clip\"";
            connection.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: " + etag,
                                                           "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                               + QByteArray::number(video.size() - 1) + '/' + length,
                                                           "Content-Length: " + QByteArray::number(video.size() - from)})
                            + (c.answer == Answer::AnotherFile ? other : video).mid(from));
        });
        const auto download = VideoDownload::start(QUrl(server.baseUrl() + QStringLiteral("/clip.mp4")), folder());
        ASSERT_TRUE(waitFor([&] { return download->progress().received == first; }, kPatienceMs));
        // Just beyond what came: the first connection brings it soon enough.
        download->fetchAhead(first + VideoDownload::AheadGapBytes);
        EXPECT_EQ(download->aheadRequests(), 0);
        download->fetchAhead(ahead);
        EXPECT_EQ(download->aheadRequests(), 1);
        if (c.answer == Answer::ThePart) {
            ASSERT_TRUE(waitFor([&] { return download->progress().aheadTo == video.size(); }, kPatienceMs));
            const VideoDownload::Progress now = download->progress();
            EXPECT_EQ(now.aheadFrom, ahead);
            EXPECT_EQ(now.received, first);
            EXPECT_EQ(now.state, State::Receiving);
            EXPECT_EQ(fileOf(*download).mid(ahead), video.mid(ahead));
        } else {
            ASSERT_TRUE(waitFor([&] { std::lock_guard lock(asked); return !rangeRequest.isEmpty(); }, kPatienceMs));
        }
        {
            std::lock_guard lock(asked);
            EXPECT_TRUE(rangeRequest.contains("\r\nRange: bytes=" + QByteArray::number(ahead) + "-\r\n"));
            EXPECT_TRUE(rangeRequest.contains("\r\nIf-Range: \"clip\"\r\n"));
        }
        goOn = true;
        ASSERT_TRUE(waitFor([&] { return download->progress().state == State::Complete; }, kPatienceMs));
        const VideoDownload::Progress done = download->progress();
        EXPECT_EQ(done.received, video.size());
        EXPECT_EQ(done.aheadFrom, 0);
        EXPECT_EQ(fileOf(*download), video);
    }
}

}
