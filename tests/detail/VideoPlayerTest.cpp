// The video player screen with the real video process, against the stand-in server and servers
// that misbehave on purpose: the article's video plays over http; an address that fails, a server
// that stalls, trickles, breaks off or sends what no player can read, a hostile file, and a video
// process that crashes, stops answering, takes too much memory or is missing each leave the screen
// saying why the video cannot play; the app never decodes a video, the window never waits for a
// server or the process, and "完成" always closes the screen and ends the process at once.
#include "detail/VideoPlayerViewController.h"
#include "detail/VideoScreenTest.h"
#include "net/HttpTransport.h"
#include "net/VideoDownload.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Scheduler.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MoviePlayerControls.h"
#include "platform/player/MoviePositionBar.h"
#include "platform/player/VideoPictureView.h"
#include "platform/player/VideoSound.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Button.h"
#include "support/Mp4Boxes.h"
#include "support/PhoneSized.h"
#include "support/ProcessorWaits.h"
#include "support/ProcessWatch.h"
#include "support/ScriptedHttpServer.h"
#include "support/SleptTime.h"
#include "support/SoundGaps.h"
#include "support/TestSoundServer.h"
#include "support/ToastTexts.h"
#include "support/WarningsCaught.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <ctime>
#include <limits>

#include <malloc.h>
#include <sys/syscall.h>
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

// The system's monotonic clock, the one the app tells its video process the sound's time in.
qint64 monotonicUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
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

// The news video's picture parameter sets, in the order its configuration holds them.
QList<QByteArray> clipParameterSets(const QByteArray &video)
{
    using namespace Mp4Boxes;
    QList<QByteArray> sets;
    const qsizetype entry = find(video, "moov/trak/mdia/minf/stbl/stsd/avc1").value(0, -1);
    if (entry < 0)
        return sets;
    const qsizetype avcC = find(video, "avcC", entry + 86, entry + readBe32(video, entry)).value(0, -1);
    if (avcC < 0)
        return sets;
    qsizetype at = avcC + 14; // past the header, five fields and the count of the first list
    for (int list = 0; list < 2; ++list) {
        const int count = quint8(video[at - 1]) & (list == 0 ? 0x1f : 0xff);
        for (int i = 0; i < count; ++i) {
            const int size = quint8(video[at]) << 8 | quint8(video[at + 1]);
            sets.append(video.mid(at + 2, size));
            at += 2 + size;
        }
        at += 1;
    }
    return sets;
}

// A movie of one picture track whose tables a test writes as it likes: `samples` samples of
// `sampleBytes` bytes (the count field saying `countField` when set), in one chunk or a chunk
// each (all at the same place when `samePlace`), an edit list, empty boxes before the index, and
// `media` as the media data.
struct TableMovie
{
    QList<QByteArray> parameterSets;
    int width = 480;
    int height = 270;
    quint32 samples = 1;
    quint32 sampleBytes = 1;
    std::optional<quint32> countField;
    bool chunkEach = false;
    bool samePlace = false;
    QByteArray edits; // the edit list's content after its version, count first
    int emptyBoxes = 0;
    QByteArray media;

    QByteArray bytes() const
    {
        using namespace Mp4Boxes;
        Movie entry;
        entry.parameterSets = parameterSets;
        entry.width = width;
        entry.height = height;
        const QByteArray ftyp = box("ftyp", QByteArray("isom") + be32(512) + "isomiso2avc1mp41");
        const QByteArray empty = QByteArray("\0\0\0\x08free", 8).repeated(emptyBoxes);
        const auto movie = [&](quint32 mediaAt) {
            const quint32 chunks = chunkEach ? samples : 1;
            QByteArray stco = be32(chunks);
            for (quint32 i = 0; i < chunks; ++i)
                stco += be32(samePlace ? mediaAt : mediaAt + i * sampleBytes);
            const QByteArray stbl = box("stbl", fullBox("stsd", 0, be32(1) + entry.sampleEntry())
                                                    + fullBox("stts", 0, be32(1) + be32(samples) + be32(1000))
                                                    + fullBox("stss", 0, be32(1) + be32(1))
                                                    + fullBox("stsc", 0, be32(1) + be32(1) + be32(chunkEach ? 1 : samples) + be32(1))
                                                    + fullBox("stsz", 0, be32(sampleBytes) + be32(countField.value_or(samples)))
                                                    + fullBox("stco", 0, stco));
            const QByteArray dinf = box("dinf", fullBox("dref", 0, be32(1) + fullBox("url ", 1, {})));
            const QByteArray minf = box("minf", fullBox("vmhd", 1, QByteArray(8, '\0')) + dinf + stbl);
            const QByteArray hdlr = fullBox("hdlr", 0, be32(0) + QByteArray("vide") + QByteArray(12, '\0') + QByteArray("pictures\0", 9));
            const QByteArray mdhd = fullBox("mdhd", 0, be32(0) + be32(0) + be32(25000) + be32(samples * 1000) + be16(0x55c4) + be16(0));
            const QByteArray tkhd = fullBox("tkhd", 3, be32(0) + be32(0) + be32(1) + be32(0) + be32(samples * 40)
                                                           + QByteArray(16, '\0') + identityMatrix()
                                                           + be32(quint32(width) << 16) + be32(quint32(height) << 16));
            const QByteArray edts = edits.isEmpty() ? QByteArray() : box("edts", fullBox("elst", 0, edits));
            const QByteArray trak = box("trak", tkhd + edts + box("mdia", mdhd + hdlr + minf));
            const QByteArray mvhd = fullBox("mvhd", 0, be32(0) + be32(0) + be32(1000) + be32(samples * 40) + be32(0x00010000)
                                                           + be16(0x0100) + QByteArray(10, '\0') + identityMatrix()
                                                           + QByteArray(24, '\0') + be32(2));
            return box("moov", mvhd + trak);
        };
        const qsizetype head = ftyp.size() + empty.size() + movie(0).size() + 8;
        return ftyp + empty + movie(quint32(head)) + box("mdat", media);
    }
};

// One edit of a movie's edit list: the whole of `duration` from its start, at normal speed.
QByteArray edit(quint32 duration) { return Mp4Boxes::be32(duration) + Mp4Boxes::be32(0) + Mp4Boxes::be32(0x00010000); }

// How many files of the caches folder this process holds open: the copies of videos.
int openVideoCopies()
{
    const QString folder = QDir(DataFolders::caches()).canonicalPath();
    int open = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        open += fd.symLinkTarget().startsWith(folder + u'/');
    return open;
}

constexpr int kPatienceMs = ProcessWatch::PatienceMs;

// What a test learns of the real player it watches: its process, how far the file was said to
// have come, and the process's memory at its peak.
struct PlayerRecord
{
    qint64 pid = 0;
    qint64 told = -1;
    qint64 peakKb = 0;
    int pictures = 0;
    QSize videoSize;
    bool sound = false;
    int looksPastMemory = 0;
    // Each picture as the app took it: when (monotonic) and whether it is white; and where the
    // player's clock stood then (ms of the file).
    std::vector<std::pair<qint64, bool>> taken;
    std::vector<qint64> takenAtClockMs;
    qint64 furthestMs = 0;          // the furthest position told
    qint64 lastPictureOwnMs = -1;   // the process's own time at the last picture and at the end
    qint64 endedOwnMs = -1;
};

class RecordingPlayer : public MoviePlayer
{
public:
    RecordingPlayer(QObject *parent, PlayerRecord *record) : MoviePlayer(parent), m_record(record)
    {
        connect(this, &MoviePlayer::pictureChanged, this, [this] {
            m_record->pictures = picturesShown();
            m_record->videoSize = videoSize();
            m_record->sound = hasSound();
            const QImage shown = picture();
            m_record->taken.emplace_back(monotonicUs(), qGray(shown.pixel(shown.width() / 2, shown.height() / 2)) > 128);
            m_record->takenAtClockMs.push_back(clockMs());
            m_record->lastPictureOwnMs = ownTimeMs();
        });
        connect(this, &MoviePlayer::positionChanged, this, [this](qint64 ms) {
            m_record->furthestMs = std::max(m_record->furthestMs, ms);
        });
        connect(this, &MoviePlayer::ended, this, [this] { m_record->endedOwnMs = ownTimeMs(); });
    }
    ~RecordingPlayer() override
    {
        m_record->peakKb = std::max(m_record->peakKb, peakMemoryKb());
        m_record->looksPastMemory = looksPastMemory();
        m_record->sound = m_record->sound || hasSound();
    }
    void play(int video, QSize box) override
    {
        connect(this, &MoviePlayer::started, this, [this] { m_record->pid = processId(); });
        MoviePlayer::play(video, box);
    }
    void tellCame(qint64 received, qint64 length, bool complete, bool failed) override
    {
        m_record->told = std::max(m_record->told, received);
        MoviePlayer::tellCame(received, length, complete, failed);
    }

private:
    PlayerRecord *m_record;
};

class VideoPlayerTest : public VideoScreenTest
{
protected:
    VideoPlayerViewController *present(const QUrl &address) { return presentAddress(address); }
    // The same, the real player's doings written down in `record`.
    VideoPlayerViewController *presentRecorded(const QUrl &address)
    {
        record = PlayerRecord();
        VideoPlayerViewController::setPlayerMaker([this](QObject *parent) { return new RecordingPlayer(parent, &record); });
        return present(address);
    }
    static QString says(VideoPlayerViewController *player) { return player->message(); }
    static QString failureMessage(VideoPlayerViewController::Failure failure)
    {
        return VideoPlayerViewController::FailureTitle + u'\n' + VideoPlayerViewController::reasonText(failure);
    }
    static int picturesShown(VideoPlayerViewController *player)
    {
        return player->player() ? player->player()->picturesShown() : 0;
    }
    // The reader taps "完成": the player goes and its window shows the article again; how long
    // the main thread slept (waited on something) meanwhile. A player that played to its end has
    // closed itself already.
    qint64 close(QPointer<VideoPlayerViewController> player)
    {
        SleptTime slept;
        if (player)
            player->doneButton()->click();
        flushDeletes();
        const qint64 ms = slept.ms();
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_FALSE(player);
        return ms;
    }
    // The app's clock runs on by `ms`, 50 ms at a time with the events each step brings, until
    // the player has ended.
    void runClock(VideoPlayerViewController *player, int ms)
    {
        for (int moved = 0; moved < ms && !player->playbackEnded(); moved += 50) {
            clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    // Every video process started has ended.
    bool noVideoProcessLeft(int ms)
    {
        return waitAsTimePasses([] { return MoviePlayer::processesRunning() == 0; }, ms);
    }

    PlayerRecord record;
};

// The real video process plays the committed news video over http from the stand-in: its
// pictures come fitted to the screen (480 × 270 shown 568 wide at this size, the window turned to
// landscape, in the middle of the picture's place), its time moves, and the app holds no
// descriptor of the process's. A short clip played to its end ends playback once and closes the
// player. (Without a sound device the video plays without sound.)
TEST_F(VideoPlayerTest, PlaysTheArticleVideoServedOverHttp)
{
    VideoPlayerViewController *player = presentRecorded(QUrl(server->baseUrl() + QLatin1String(kVideo)));
    ASSERT_TRUE(waitAsTimePasses([&] { return picturesShown(player) >= 10 || player->playbackEnded(); }, kPatienceMs));
    ASSERT_GE(picturesShown(player), 10) << says(player).toStdString();
    EXPECT_TRUE(waitAsTimePasses([&] { return player->player()->position() >= 300; }, kPatienceMs));
    EXPECT_EQ(says(player), QString());
    EXPECT_EQ(player->player()->videoSize(), QSize(480, 270));
    VideoPictureView *view = player->pictureView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    const QSize fitted = QSize(480, 270).scaled(view->pixelBox(), Qt::KeepAspectRatio);
    EXPECT_LE(std::abs(view->picture().width() - fitted.width()), 1);
    EXPECT_LE(std::abs(view->picture().height() - fitted.height()), 1);
    EXPECT_NEAR(view->pictureRect().center().y(), view->rect().center().y(), 1);
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    EXPECT_EQ(finished, 0);
    EXPECT_GT(record.pid, 0);
    EXPECT_FALSE(ProcessWatch::ended(record.pid));
    // Fetched once, whole, by the network layer: the process itself never asks a server.
    const auto asked = server->requestsTo(QLatin1String(kVideo));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().method, QStringLiteral("GET"));
    const QString shot = QStringLiteral("video-player-playing-%1.png").arg(Screen::width());
    EXPECT_TRUE(AppWindow::instance()->grab().save(testOutputPath(shot)));
    close(player);
    EXPECT_EQ(finished, 1);

    // A clip of one second, played to its end.
    server->onPath(QStringLiteral("/video/short.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("picture-1080x1920.mp4"), "video/mp4");
    });
    finished = 0;
    QPointer<VideoPlayerViewController> shortOne = presentRecorded(QUrl(server->baseUrl() + QStringLiteral("/video/short.mp4")));
    EXPECT_TRUE(waitAsTimePasses([&] { return !shortOne || shortOne->playbackEnded(); }, kPatienceMs));
    EXPECT_EQ(finished, 1);
    flushDeletes();
    EXPECT_FALSE(shortOne) << "the player stays after the end: " << says(shortOne).toStdString();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(waitAsTimePasses([&] { return ProcessWatch::ended(record.pid); }, kPatienceMs));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(noVideoProcessLeft(kPatienceMs));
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
        EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, kPatienceMs));
        EXPECT_EQ(player->failure(), c.failure);
        EXPECT_EQ(says(player), failureMessage(c.failure));
        EXPECT_FALSE(player->pictureView() && player->pictureView()->isVisible());
        EXPECT_EQ(finished, 1);
        close(player);
        EXPECT_EQ(finished, 1);
    }
    EXPECT_TRUE(noVideoProcessLeft(kPatienceMs));
}

// The server answers well; the bytes are the attack. A file that does not start as an MP4 does
// is refused before the video process is told of any byte. Everything else is read by FFmpeg in
// the video process alone, under its memory limit: whatever the file, the app grows by no more
// than 100 MB, the process's resident peak stays under 700 MB, and the reader is told that the
// video cannot play, or it plays. A playlist or session file naming addresses
// never makes anything ask for them.
// (In two parts, each a program of its own: the hostile files, and the plain ones, whose large
// pictures take long to decode on a busy machine.)
class VideoFileCosts : public VideoPlayerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(VideoFileCosts, NoVideoFileCostsTheAppItsMemory)
{
    const bool plainPart = GetParam();
    constexpr qint64 appBound = 100LL << 20;
    constexpr qint64 processBound = 700LL << 20;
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
    const QByteArray compressedIndex = changed([](QByteArray &f) { rename(f, find(f, "moov/mvhd").value(0), "cmov"); });
    // The sound's descriptor names MPEG-4 ALS where AAC was, in as many bytes.
    const QByteArray alsSound = changed([](QByteArray &f) {
        const qsizetype at = f.indexOf(QByteArray("\x05\x80\x80\x80\x05\x12\x08", 7));
        if (at > 0)
            f.replace(at + 5, 5, QByteArray("\xf8\x88\x20\x00\x00", 5));
    });
    Movie inBand; // a picture of 480 × 272 whose first sample names one of 8192 × 8192
    inBand.samples = {sample({H264Sps{8192, 8192}.nal(), QByteArray("\x65\x88\x84\x00\x33", 5)})};
    Movie hugeHighProfile; // a high profile's parameter set of 16384 × 16000
    hugeHighProfile.parameterSets = {H264Sps{16384, 16000, 134}.nal(), QByteArray("\x68\xce\x38\x80", 4)};
    hugeHighProfile.samples = {sample({QByteArray("\x65\x88\x84\x00\x33", 5)}), sample({QByteArray(16000, '\x11')})};

    const QList<QByteArray> sets = clipParameterSets(video);
    ASSERT_EQ(sets.size(), 2);
    const auto places = samplePlaces(video, track(video, "vide"));
    ASSERT_FALSE(places.isEmpty());
    const QByteArray keyPicture = video.mid(places[0].first, places[0].second);
    TableMovie countOverflow; // the sample count 2³²−1 and an edit list that says 2³¹+2 edits
    countOverflow.parameterSets = sets;
    countOverflow.countField = 0xffffffffu;
    countOverflow.edits = be32(0x80000002u) + edit(1000);
    countOverflow.media = QByteArray(1, '\0');
    TableMovie editsCounted; // an edit list whose count says 1 and whose box holds 400 edits
    editsCounted.parameterSets = sets;
    editsCounted.samples = 100000;
    editsCounted.edits = be32(1);
    for (int i = 0; i < 400; ++i)
        editsCounted.edits += edit(100000 * 1000 / 25);
    editsCounted.media = QByteArray(100000, '\0');
    TableMovie tinySamples; // 1.99 million samples of one byte
    tinySamples.parameterSets = sets;
    tinySamples.samples = 1990000;
    tinySamples.media = QByteArray(1990000, '\0');
    TableMovie emptyBoxes; // 200,000 empty boxes before the index of a picture
    emptyBoxes.parameterSets = sets;
    emptyBoxes.emptyBoxes = 200000;
    emptyBoxes.samples = 1;
    emptyBoxes.sampleBytes = quint32(keyPicture.size());
    emptyBoxes.media = keyPicture;
    TableMovie samePlace; // 20,000 pictures of 8 MB, all lying on the same 8 MB
    samePlace.parameterSets = sets;
    samePlace.samples = 20000;
    samePlace.sampleBytes = 8u << 20;
    samePlace.chunkEach = true;
    samePlace.samePlace = true;
    samePlace.media = keyPicture + be32(quint32((8u << 20) - keyPicture.size() - 4)) + QByteArray(1, '\x0c')
                      + QByteArray((8 << 20) - keyPicture.size() - 5, '\xff');

    enum class Outcome { Plays, Refused, PlaysOrRefused };
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray type;
        Outcome outcome;
        QSize picture = {};
        bool byItsStart = false; // refused by the app before the process is told of any byte
    } cases[] = {
        {"a gzip file of 1 GiB of zeros", gzipOfZeros(1024), "video/mp4", Outcome::Refused, {}, true},
        {"the same as a gzip file", gzipOfZeros(1024), "application/gzip", Outcome::Refused, {}, true},
        {"a Matroska file", fixture("night-ferry.mkv"), "video/x-matroska", Outcome::Refused, {}, true},
        {"a streamed playlist",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\n" + base.toUtf8()
             + "/elsewhere/segment.mp4\n#EXT-X-ENDLIST\n",
         "application/vnd.apple.mpegurl", Outcome::Refused, {}, true},
        {"a session description",
         "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=news\nc=IN IP4 127.0.0.1\nt=0 0\nm=video 5004 RTP/AVP 96\n"
         "a=rtpmap:96 H264/90000\n",
         "application/sdp", Outcome::Refused, {}, true},
        {"an H.264 MP4 of 8192 × 8192", fixture("picture-8192.mp4"), "video/mp4", Outcome::Refused},
        {"a picture of 8192 × 8192 named in a sample", inBand.bytes(), "video/mp4", Outcome::PlaysOrRefused},
        {"a high profile's parameter set of 16384 × 16000", hugeHighProfile.bytes(), "video/mp4", Outcome::Refused},
        {"a sample count of 2³²−1 and 2³¹+2 edits", countOverflow.bytes(), "video/mp4", Outcome::Refused},
        {"an edit list counted by its box: 400 edits of 100,000 samples", editsCounted.bytes(), "video/mp4",
         Outcome::Refused},
        {"1.99 million samples of one byte", tinySamples.bytes(), "video/mp4", Outcome::Refused},
        {"200,000 empty boxes before the index", emptyBoxes.bytes(), "video/mp4", Outcome::Refused},
        {"20,000 pictures of 8 MB on the same 8 MB", samePlace.bytes(), "video/mp4", Outcome::PlaysOrRefused},
        {"sound named MPEG-4 ALS", alsSound, "video/mp4", Outcome::Refused},
        {"the news video with its index zeroed", zeroedIndex, "video/mp4", Outcome::Refused},
        {"the news video's sound alone", soundOnly, "video/mp4", Outcome::Refused},
        {"pictures of a kind that does not play", otherPictures, "video/mp4", Outcome::Refused},
        {"a compressed index that is not", compressedIndex, "video/mp4", Outcome::Refused},
        {"a fragmented MP4", fixture("night-ferry-fragmented.mp4"), "video/mp4", Outcome::Plays, {480, 270}},
        {"the news video", video, "video/mp4", Outcome::Plays, {480, 270}},
        {"the news video in H.265", fixture("night-ferry-hevc.mp4"), "video/mp4", Outcome::Plays, {480, 270}},
        {"3840 × 2160", fixture("picture-3840x2160.mp4"), "video/mp4", Outcome::Plays, {3840, 2160}},
        {"1920 × 1080, 10-bit H.265", fixture("picture-1920x1080-hevc10.mp4"), "video/mp4", Outcome::Plays, {1920, 1080}},
        {"1080 × 1920", fixture("picture-1080x1920.mp4"), "video/mp4", Outcome::Plays, {1080, 1920}},
        {"3840 × 2160, 10-bit H.264 with 16 reference pictures", fixture("picture-3840x2160-h264-10bit-16refs.mp4"),
         "video/mp4", Outcome::PlaysOrRefused},
        {"3840 × 2160, 10-bit H.265", fixture("picture-3840x2160-hevc10.mp4"), "video/mp4", Outcome::PlaysOrRefused},
    };
    int served = 0;
    bool plain = false;
    for (const auto &c : cases) {
        plain = plain || std::string(c.name) == "a fragmented MP4"; // the plain files start here
        if (plain != plainPart)
            continue;
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = QStringLiteral("/hostile/%1.mp4").arg(++served);
        server->onPath(path, [c](const RecordedRequest &) { return StandInReply::raw(c.bytes, c.type); });
        finished = 0;
        malloc_trim(0); // what earlier cases freed is given back, so that reusing it counts
        const qint64 before = processMemoryKb(QCoreApplication::applicationPid(), "VmRSS");
        resetPeakMemory();
        // A video that plays to its end closes its player.
        QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(base + path));
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(waitInItsOwnTime(player, [&] { return record.pictures > 0 || !player || player->playbackEnded(); }, kPatienceMs))
            << "nothing shown nor said after " << took.elapsed() << " ms";
        const qint64 outcomeMs = took.elapsed();
        const QSize shown = record.videoSize;
        const bool refused = record.pictures == 0 && player && player->playbackEnded();
        if (qEnvironmentVariableIsSet("QIYU_VIDEO_CASES_DIR")) {
            QFile keep(qEnvironmentVariable("QIYU_VIDEO_CASES_DIR") + QStringLiteral("/%1.mp4").arg(served));
            if (keep.open(QIODevice::WriteOnly))
                keep.write(c.bytes);
        }
        if (refused) {
            EXPECT_NE(c.outcome, Outcome::Plays) << says(player).toStdString();
            EXPECT_EQ(player->failure(), VideoPlayerViewController::Failure::Unreadable);
            EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
            EXPECT_TRUE(waitAsTimePasses([] { return openVideoCopies() == 0; }, kPatienceMs))
                << "the copy of a video that cannot play is kept while the message shows";
            if (c.byItsStart) {
                EXPECT_EQ(record.told, -1) << "the video process was told of bytes it should not have seen";
            }
        } else {
            EXPECT_NE(c.outcome, Outcome::Refused);
            if (c.picture.isValid())
                EXPECT_EQ(shown, c.picture);
            // Played for a while, so that the memory of playing counts.
            waitAsTimePasses([&] { return !player || player->playbackEnded(); }, 2500);
        }
        EXPECT_FALSE(c.byItsStart && record.told >= 0);
        waitAsTimePasses([] { return false; }, 200);
        const qint64 grew = (processMemoryKb(QCoreApplication::applicationPid(), "VmHWM") - before) << 10;
        close(player);
        EXPECT_TRUE(noVideoProcessLeft(kPatienceMs));
        const qint64 processPeak = record.peakKb << 10;
        std::printf("[ video    ] %-58s %-8s in %5lld ms, app +%4lld MB, video process peak %4lld MB\n", c.name,
                    refused ? "refused" : "plays", outcomeMs, grew >> 20, processPeak >> 20);
        EXPECT_LE(grew, appBound);
        EXPECT_LT(processPeak, processBound);
    }
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/elsewhere/segment.mp4")).empty())
        << "something asked for an address a file named";
}

INSTANTIATE_TEST_SUITE_P(Files, VideoFileCosts, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("Plain") : std::string("Hostile"); });

// A video whose pictures never decode (their data replaced with filler) says so as soon as the
// process has read it all, and its copy goes at once, while the message shows.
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
    EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, kPatienceMs));
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    EXPECT_TRUE(waitAsTimePasses([] { return openVideoCopies() == 0 && MoviePlayer::processesRunning() == 0; }, kPatienceMs))
        << openVideoCopies() << " copies still open while the message shows";
    close(player);
}

// Pictures show in their own colours, fitted to the screen: a 4:4:4 10-bit picture whose left
// half is red and right half blue, and the same halves in an ordinary HD video's colours.
TEST_F(VideoPlayerTest, PicturesShowInTheirOwnColours)
{
    server->onPath(QStringLiteral("/video/colours.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("colours-444-10bit.mp4"), "video/mp4");
    });
    VideoPlayerViewController *player = present(QUrl(server->baseUrl() + QStringLiteral("/video/colours.mp4")));
    ASSERT_TRUE(waitAsTimePasses([&] { return picturesShown(player) > 0 || player->playbackEnded(); }, kPatienceMs));
    ASSERT_GT(picturesShown(player), 0) << says(player).toStdString();
    const QImage shown = player->pictureView()->picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), player->pictureView()->pixelBox().width());
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
    };
    const QColor left = shown.pixelColor(shown.width() / 4, shown.height() / 2);
    const QColor right = shown.pixelColor(shown.width() * 3 / 4, shown.height() / 2);
    EXPECT_TRUE(near(left, QColor(0xc0, 0x30, 0x20))) << left.name().toStdString();
    EXPECT_TRUE(near(right, QColor(0x20, 0x50, 0xc0))) << right.name().toStdString();
    close(player);
}

// A player whose time runs on the app's clock (as where a video's sound plays) but that never
// shows a picture, nor ends, nor fails. It opens the video `opensAfterMs` after it starts to play
// (a process slow to start on a busy machine), its time running from then.
class TimeWithoutPictures : public MoviePlayer
{
public:
    explicit TimeWithoutPictures(QObject *parent, int opensAfterMs = 0) : MoviePlayer(parent), m_opensAfterMs(opensAfterMs) {}
    void play(int video, QSize) override
    {
        if (video >= 0)
            ::close(video);
        if (m_opensAfterMs == 0)
            open();
        else
            Scheduler::current().schedule(m_opensAfterMs, this, [this] { open(); });
    }
    void tellCame(qint64, qint64, bool complete, bool) override { allCame = allCame || complete; }
    bool allCame = false;

private:
    void open()
    {
        tellOpened(60000);
        Scheduler::current().scheduleRepeating(100, this, [this] { tellPosition(position() + 100); });
    }
    int m_opensAfterMs;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->player() || player->playbackEnded(); }, kPatienceMs));
    // Longer than the player may go without a picture, while bytes are still to come.
    runClock(player, VideoPlayerViewController::FirstPictureMs + 1500);
    EXPECT_FALSE(player->playbackEnded()) << "ended while the video was still coming: " << says(player).toStdString();
    EXPECT_GT(player->player()->position(), VideoPlayerViewController::FirstPictureMs);

    sendTheRest = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSent.load(); }, kPatienceMs));
    // The last bytes reach the app (however long a busy machine takes) before its clock moves.
    auto *movie = dynamic_cast<TimeWithoutPictures *>(player->player());
    ASSERT_TRUE(movie);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->allCame; }, kPatienceMs)) << "the player was never told every byte came";
    runClock(player, VideoPlayerViewController::FirstPictureMs - 500);
    EXPECT_FALSE(player->playbackEnded()) << says(player).toStdString();
    runClock(player, 1000);
    EXPECT_TRUE(player->playbackEnded());
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
    EXPECT_FALSE(player->loadingIndicator()->isAnimating());
    close(player);
}

// A process slow to start (loading its libraries on a machine kept busy) has not opened the video
// yet: the 5 s without a picture count from its opening, not from the last byte's coming.
TEST_F(VideoPlayerTest, TheTimeWithoutAPictureCountsFromTheVideosOpening)
{
    constexpr int kOpensAfterMs = VideoPlayerViewController::FirstPictureMs + 3000;
    VideoPlayerViewController::setPlayerMaker([](QObject *parent) { return new TimeWithoutPictures(parent, kOpensAfterMs); });
    VideoPlayerViewController *player = present(QUrl(server->baseUrl() + QLatin1String(kVideo)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->player() || player->playbackEnded(); }, kPatienceMs));
    auto *movie = dynamic_cast<TimeWithoutPictures *>(player->player());
    ASSERT_TRUE(movie);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->allCame; }, kPatienceMs));
    runClock(player, kOpensAfterMs - 100);
    EXPECT_FALSE(player->playbackEnded()) << "ended before the process opened the video: " << says(player).toStdString();
    EXPECT_FALSE(movie->isOpened());
    runClock(player, 100 + VideoPlayerViewController::FirstPictureMs - 500);
    EXPECT_TRUE(movie->isOpened());
    EXPECT_FALSE(player->playbackEnded()) << says(player).toStdString();
    runClock(player, 1000);
    EXPECT_TRUE(player->playbackEnded());
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
    close(player);
}

// The reader's controls reach the process: paused, its time and its pictures stand still; played
// again, they go on from there; a seek goes to the place asked for, forwards or back, and shows
// the picture there, also while paused.
TEST_F(VideoPlayerTest, PauseHoldsItAndASeekGoesThere)
{
    // The news video, and the same as a fragmented file (its movie box says nothing of its
    // length: its fragments do).
    server->onPath(QStringLiteral("/video/fragmented.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("night-ferry-fragmented.mp4"), "video/mp4");
    });
    for (const QString &path : {QString::fromLatin1(kVideo), QStringLiteral("/video/fragmented.mp4")}) {
        SCOPED_TRACE(path.toStdString());
        VideoPlayerViewController *player = presentRecorded(QUrl(server->baseUrl() + path));
        ASSERT_TRUE(waitAsTimePasses([&] { return record.pictures >= 3 || player->playbackEnded(); }, kPatienceMs));
        MoviePlayer *movie = player->player();
        ASSERT_TRUE(movie) << says(player).toStdString();
        EXPECT_GT(movie->duration(), 3500);
        EXPECT_LT(movie->duration(), 4500);

        // Played again, it goes on; paused, it stands.
        movie->setPaused(true);
        EXPECT_TRUE(movie->isPaused());
        waitAsTimePasses([] { return false; }, 600); // words said before the pause reach the app
        const qint64 pausedAt = movie->position();
        const int picturesPaused = record.pictures;
        waitAsTimePasses([] { return false; }, 1000);
        EXPECT_EQ(movie->position(), pausedAt);
        EXPECT_EQ(record.pictures, picturesPaused);
        EXPECT_FALSE(player->playbackEnded());

        // A seek while paused shows the picture of the place, and playback stays paused there.
        movie->seek(3000);
        EXPECT_EQ(movie->position(), 3000);
        EXPECT_TRUE(movie->isAwaiting()); // until the process stands there
        EXPECT_TRUE(waitAsTimePasses([&] { return !movie->isSeeking(); }, kPatienceMs));
        EXPECT_GE(movie->position(), 3000);
        EXPECT_LT(movie->position(), 3200);
        EXPECT_TRUE(waitAsTimePasses([&] { return record.pictures > picturesPaused; }, kPatienceMs));
        waitAsTimePasses([] { return false; }, 600);
        EXPECT_LT(movie->position(), 3200);

        // Back to the start, played: the time runs from there.
        movie->seek(200);
        movie->setPaused(false);
        EXPECT_TRUE(waitAsTimePasses([&] { return !movie->isSeeking(); }, kPatienceMs));
        EXPECT_LT(movie->position(), 1000);
        EXPECT_TRUE(waitAsTimePasses([&] { return movie->position() >= 1500 || player->playbackEnded(); }, kPatienceMs));
        EXPECT_EQ(says(player), QString());
        close(player);
    }
}

// A video whose sound is of a kind no decoder here knows, or whose sound decodes to what cannot be
// made into the app's (100 channels: no resampler takes them), plays its pictures and says, for a
// while over them, that its sound cannot play: never a silent video without a word. (Before, the
// second went silent without a word, its sound said to play.)
TEST_F(VideoPlayerTest, ASoundThatCannotPlayIsSaidAndThePicturesPlay)
{
    QByteArray hundred = fixture("kind-pcm.mov");
    const QList<qsizetype> entries = Mp4Boxes::find(hundred, "moov/trak/mdia/minf/stbl/stsd/sowt");
    ASSERT_EQ(entries.size(), 1);
    hundred.replace(entries.front() + 24, 2, Mp4Boxes::be16(100)); // a version 0 entry's channel count
    server->onPath(QStringLiteral("/video/unknown-sound.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("kind-unknown-sound.mp4"), "video/mp4");
    });
    server->onPath(QStringLiteral("/video/hundred-channels.mov"), [hundred](const RecordedRequest &) {
        return StandInReply::raw(hundred, "video/mp4");
    });
    for (const char *path : {"/video/unknown-sound.mp4", "/video/hundred-channels.mov"}) {
        SCOPED_TRACE(path);
        QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(server->baseUrl() + QLatin1String(path)));
        ASSERT_TRUE(waitAsTimePasses([&] {
            return !player || player->playbackEnded() || (record.pictures >= 3 && player->player() && player->player()->soundUnplayable());
        }, kPatienceMs));
        ASSERT_TRUE(player && !player->playbackEnded()) << (player ? says(player).toStdString() : "it closed");
        EXPECT_EQ(says(player), QString());
        EXPECT_TRUE(player->player() && player->player()->soundUnplayable());
        EXPECT_EQ(toastTexts(player->view()), QStringList{VideoPlayerViewController::SoundUnplayableText});
        close(player);
    }
    // The news video, whose sound plays, says nothing of it.
    VideoPlayerViewController *news = presentRecorded(QUrl(server->baseUrl() + QLatin1String(kVideo)));
    ASSERT_TRUE(waitAsTimePasses([&] { return record.pictures >= 3 || news->playbackEnded(); }, kPatienceMs));
    EXPECT_TRUE(toastTexts(news->view()).isEmpty());
    close(news);
}

// A server that holds back the rest of the video: once the process has shown what came and waits
// for the rest, the player says it awaits bytes (the loading wheel turns over the last picture),
// and waiting so is no fault, however long it lasts.
TEST_F(VideoPlayerTest, AVideoWaitingForItsBytesSaysSo)
{
    const QByteArray video = clip();
    ScriptedHttpServer halting([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(video.size())}));
        c.send(video.left(video.size() / 3));
        c.hold();
    });
    QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(halting.baseUrl() + QStringLiteral("/clip.mp4")));
    ASSERT_TRUE(waitInItsOwnTime(player, [&] { return record.pictures > 0 || player->playbackEnded(); }, kPatienceMs));
    ASSERT_TRUE(player->player()) << says(player).toStdString();
    EXPECT_TRUE(waitAsTimePasses([&] { return player->player() && player->player()->isAwaiting(); }, kPatienceMs));
    EXPECT_FALSE(player->playbackEnded()) << says(player).toStdString();
    close(player);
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
    ASSERT_TRUE(waitAsTimePasses([&] { return picturesShown(player) > 0; }, kPatienceMs)) << says(player).toStdString();
    EXPECT_LT(sent.load(), video.size()) << "the first picture waited for the whole video";
    EXPECT_TRUE(player->pictureView()->isVisible());
    close(player);
}

// A phone's network stalls and drops: a server that sends 78 % of the clip at once and then
// nothing (its connection held open, or closed) leaves the video playing what came, the loading
// wheel turning at its end while the fetch goes on from there on a new connection; once the rest
// comes (a Range request answered with the rest) it plays on to its end. Where the rest never
// comes (every resume stands still, each more patient than the last, until the quiet limit,
// shortened here) it plays to where the copy stops and only then says "无法获取视频".
// (Before, the player said "无法获取视频" at the idle limit, with most of the clip in hand.)
TEST_F(VideoPlayerTest, AServerThatStopsSendingLeavesTheVideoPlayingWhatCame)
{
    const int idleMs = 1500;
    HttpTransport::setDefaultIdleTimeoutMs(idleMs);
    AppConfig::instance().setValue(QStringLiteral("VIDEO_QUIET_TIMEOUT_MS"), QStringLiteral("8000"));
    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    const qsizetype cut = video.size() * 78 / 100;
    const QByteArray length = QByteArray::number(video.size());
    enum class Stops { HeldOpen, Closed };
    // What a resume gets: the rest, nothing (its connection held open), or another file (the
    // fetch gives up at once, long before the video has played what came).
    enum class Resumed { Rest, Nothing, AnotherFile };
    const struct {
        const char *name;
        Stops stops;
        Resumed resumed;
    } cases[] = {
        {"held open, then the rest", Stops::HeldOpen, Resumed::Rest},
        {"closed, then the rest", Stops::Closed, Resumed::Rest},
        {"held open, and nothing more", Stops::HeldOpen, Resumed::Nothing},
        {"closed, and then another file", Stops::Closed, Resumed::AnotherFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> resumes{0};
        ScriptedHttpServer stopping([&](ScriptedHttpServer::Connection &connection) {
            const QByteArray &request = connection.request();
            const qsizetype range = request.indexOf("\r\nRange: bytes=");
            if (range < 0) {
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"clip\"", "Content-Length: " + length})
                                + video.left(cut));
                if (c.stops == Stops::HeldOpen)
                    connection.hold();
                return;
            }
            ++resumes;
            if (c.resumed == Resumed::AnotherFile) {
                connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"other\"", "Content-Length: " + length})
                                + video);
                return;
            }
            const qint64 from = request.mid(range + 15, request.indexOf('-', range + 15) - range - 15).toLongLong();
            connection.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"clip\"",
                                                           "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                               + QByteArray::number(video.size() - 1) + '/' + length,
                                                           "Content-Length: " + QByteArray::number(video.size() - from)}));
            if (c.resumed == Resumed::Rest)
                connection.send(video.mid(from));
            else
                connection.hold();
        });
        finished = 0;
        QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(stopping.baseUrl() + QStringLiteral("/clip.mp4")));
        bool wheelAtTheCut = false;
        EXPECT_TRUE(waitAsTimePasses([&] {
            if (!player)
                return true;
            wheelAtTheCut = wheelAtTheCut || (record.furthestMs > 2000 && player->loadingIndicator()->isAnimating() && !player->playbackEnded());
            return player->playbackEnded();
        }, ProcessWatch::RealLimitMs));
        flushDeletes();
        EXPECT_EQ(finished, 1);
        EXPECT_GE(resumes.load(), 1) << "the fetch was not taken up again";
        if (c.resumed == Resumed::Rest) {
            // Played to its end, and closed as a video played to its end does.
            EXPECT_FALSE(player) << (player ? says(player).toStdString() : "");
            EXPECT_GT(record.furthestMs, 3500);
            continue;
        }
        ASSERT_TRUE(player);
        if (c.resumed == Resumed::Nothing)
            EXPECT_GE(resumes.load(), 2) << "a silent resume was not tried again";
        else
            EXPECT_EQ(resumes.load(), 1);
        EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreachable));
        // All that came has played (also where the fetch gave up before); the wheel turned at
        // its end while the fetch went on.
        EXPECT_GT(record.furthestMs, 2500);
        if (c.resumed == Resumed::Nothing)
            EXPECT_TRUE(wheelAtTheCut);
        // The bar shows all that came as at hand.
        EXPECT_DOUBLE_EQ(player->controls()->positionBar()->available(), qreal(cut) / qreal(video.size()));
        close(player);
    }
}

// A server that stands silent on every connection for longer than the idle limit (2.5 s to 1 s
// here, as a server's 15 s to the app's 10 s) after a part of what it is asked for: the fetch
// waits it out, the next connection more patient than the one it gave up, while the video plays
// what came and the wheel turns at its end; the whole clip plays to its end and the player closes
// as played.
TEST_F(VideoPlayerTest, AServerThatStallsOnEveryConnectionPlaysTheVideoToItsEnd)
{
    constexpr int kStallMs = 2500;
    HttpTransport::setDefaultIdleTimeoutMs(1000);
    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    const QByteArray length = QByteArray::number(video.size());
    std::atomic<int> connections{0};
    ScriptedHttpServer stalling([&](ScriptedHttpServer::Connection &connection) {
        ++connections;
        const QByteArray &request = connection.request();
        const qsizetype range = request.indexOf("\r\nRange: bytes=");
        const qint64 from = range < 0 ? 0 : request.mid(range + 15, request.indexOf('-', range + 15) - range - 15).toLongLong();
        const QByteArray rest = video.mid(from);
        const QByteArray head = range < 0 ? ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"clip\"", "Content-Length: " + length})
                                          : ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"clip\"",
                                                                           "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                                               + QByteArray::number(video.size() - 1) + '/' + length,
                                                                           "Content-Length: " + QByteArray::number(rest.size())});
        // The start of the clip on the first connection (its index and first pictures), a third
        // of the rest on each after; then the stall, then the rest.
        const qsizetype first = range < 0 ? video.size() / 3 : rest.size() / 3;
        if (!connection.send(head + rest.left(first)) || !connection.pause(kStallMs))
            return;
        connection.send(rest.mid(first));
    });
    finished = 0;
    QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(stalling.baseUrl() + QStringLiteral("/clip.mp4")));
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(waitAsTimePasses([&] { return !player || player->playbackEnded(); }, ProcessWatch::RealLimitMs));
    flushDeletes();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player) << (player ? says(player).toStdString() : "") << " after " << record.furthestMs << " ms of the clip";
    EXPECT_GT(record.furthestMs, 3500);
    EXPECT_GE(connections.load(), 2) << "no connection stood silent past the idle limit";
    std::printf("[ stalls   ] played to %lld ms of the clip in %lld ms, over %d connections\n", record.furthestMs,
                qint64(took.elapsed()), connections.load());
    if (player)
        close(player);
}

// The clip with its index after its pictures, as a file made without moving the index forward:
// the top-level index box taken from before the media and put at the end, the chunk offsets moved
// back by its size.
QByteArray withIndexLast(const QByteArray &video)
{
    const qsizetype moov = Mp4Boxes::find(video, "moov").value(0, -1);
    if (moov < 0)
        return {};
    const QByteArray index = video.mid(moov, Mp4Boxes::readBe32(video, moov));
    QByteArray last = video.left(moov) + video.mid(moov + index.size()) + index;
    for (qsizetype stco : Mp4Boxes::find(last, "moov/trak/mdia/minf/stbl/stco"))
        for (quint32 i = 0; i < Mp4Boxes::readBe32(last, stco + 12); ++i) {
            const qsizetype entry = stco + 16 + 4 * i;
            last.replace(entry, 4, Mp4Boxes::be32(quint32(Mp4Boxes::readBe32(last, entry) - index.size())));
        }
    return last;
}

// A clip whose index comes after its pictures (1920 × 1080, three seconds, no sound), its first
// connection standing still after the first part: the process waits for the index beyond what came, that part comes at once on a
// second connection (a Range request), and the first picture and the video's length show while
// the first connection still stands. Once the rest comes, a seek to the middle plays on from there
// to the end, which closes the player.
TEST_F(VideoPlayerTest, AVideoWithItsIndexLastStartsWithoutTheRest)
{
    const QByteArray plain = fixture("picture-1920x1080.mp4");
    const QByteArray video = withIndexLast(plain);
    ASSERT_EQ(video.size(), plain.size());
    const qsizetype index = Mp4Boxes::find(video, "moov").value(0, -1);
    ASSERT_GT(index, video.size() / 2);
    const qsizetype first = video.size() / 3;
    ASSERT_GT(index - first, VideoDownload::AheadGapBytes);
    const QByteArray length = QByteArray::number(video.size());
    std::atomic<bool> goOn{false};
    std::atomic<qint64> askedAhead{-1};
    ScriptedHttpServer holding([&](ScriptedHttpServer::Connection &c) {
        const QByteArray &request = c.request();
        const qsizetype range = request.indexOf("\r\nRange: bytes=");
        const qint64 from = range < 0 ? 0 : request.mid(range + 15, request.indexOf('-', range + 15) - range - 15).toLongLong();
        if (from > first)
            askedAhead = from;
        // The first connection (or its resume) stands still until the test lets it go on.
        if (from <= first) {
            c.send(from == 0 ? ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "ETag: \"clip\"", "Content-Length: " + length})
                                   + video.left(first)
                             : ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"clip\"",
                                                              "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                                  + QByteArray::number(video.size() - 1) + '/' + length,
                                                              "Content-Length: " + QByteArray::number(video.size() - from)})
                                   + video.mid(from, first - from));
            while (!goOn.load())
                if (!c.pause(10))
                    return;
            c.send(video.mid(first));
            return;
        }
        c.send(ScriptedHttpServer::head(206, {"Content-Type: video/mp4", "ETag: \"clip\"",
                                              "Content-Range: bytes " + QByteArray::number(from) + '-'
                                                  + QByteArray::number(video.size() - 1) + '/' + length,
                                              "Content-Length: " + QByteArray::number(video.size() - from)})
               + video.mid(from));
    });
    finished = 0;
    QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(holding.baseUrl() + QStringLiteral("/clip.mp4")));
    ASSERT_TRUE(waitInItsOwnTime(player, [&] { return !player || player->playbackEnded() || record.pictures > 0; }, kPatienceMs))
        << "no picture while the first connection stood still; asked ahead at " << askedAhead.load() << ", told " << record.told;
    ASSERT_TRUE(player && !player->playbackEnded()) << (player ? says(player).toStdString() : "it closed");
    MoviePlayer *movie = player->player();
    EXPECT_GT(movie->duration(), 2500);
    EXPECT_LT(movie->duration(), 3500);
    EXPECT_GT(askedAhead.load(), first);
    EXPECT_LE(askedAhead.load(), index);
    EXPECT_FALSE(goOn.load());

    goOn = true;
    ASSERT_TRUE(waitAsTimePasses([&] { return !player || player->playbackEnded() || movie->allCame(); }, kPatienceMs));
    ASSERT_TRUE(player && !player->playbackEnded()) << (player ? says(player).toStdString() : "it closed");
    movie->seek(1500);
    EXPECT_TRUE(waitAsTimePasses([&] { return !player || player->playbackEnded(); }, ProcessWatch::RealLimitMs));
    EXPECT_GT(record.furthestMs, 2500);
    flushDeletes();
    EXPECT_FALSE(player) << (player ? says(player).toStdString() : "");
    EXPECT_EQ(finished, 1);
}

// A reply sent in chunks, with no length declared, breaks off after 78 % of the clip and every
// resume is closed at once, until the quiet limit (shortened here): what came plays to where the
// copy stops, and only then the player says "无法获取视频". (Before, the player said so the moment
// the fetch gave up, playing nothing.)
TEST_F(VideoPlayerTest, AChunkedReplyThatBreaksOffPlaysWhatCame)
{
    AppConfig::instance().setValue(QStringLiteral("VIDEO_QUIET_TIMEOUT_MS"), QStringLiteral("5000"));
    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    const qsizetype cut = video.size() * 78 / 100;
    std::atomic<int> resumes{0};
    ScriptedHttpServer chunked([&](ScriptedHttpServer::Connection &connection) {
        if (connection.request().contains("\r\nRange: ")) {
            ++resumes;
            return; // closed without a word
        }
        QByteArray body;
        for (qsizetype at = 0; at < cut; at += 4096) {
            const QByteArray piece = video.mid(at, qMin<qsizetype>(4096, cut - at));
            body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        // No last chunk: the connection closes mid-reply.
        connection.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Transfer-Encoding: chunked"}) + body);
    });
    finished = 0;
    QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(chunked.baseUrl() + QStringLiteral("/clip.mp4")));
    EXPECT_TRUE(waitAsTimePasses([&] { return !player || player->playbackEnded(); }, ProcessWatch::RealLimitMs));
    flushDeletes();
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(player) << "it closed as a video played to its end does";
    EXPECT_GE(resumes.load(), 2) << "a resume closed at once was not tried again";
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreachable));
    EXPECT_GT(record.furthestMs, 2500) << "what came did not play";
    close(player);
}

// The last part of the clip trickles in: the reader, waiting at the front of what came, goes back
// two seconds and the video plays on from there, without waiting for the rest.
TEST_F(VideoPlayerTest, AReaderAtTheFrontOfWhatCameGoesBackAndPlaysOn)
{
    const QByteArray video = clip();
    ASSERT_GT(video.size(), 30000);
    const qsizetype first = video.size() * 78 / 100;
    ScriptedHttpServer trickling([&](ScriptedHttpServer::Connection &c) {
        c.send(ScriptedHttpServer::head(200, {"Content-Type: video/mp4", "Content-Length: " + QByteArray::number(video.size())}));
        c.send(video.left(first));
        for (qsizetype at = first; at < video.size(); at += 50)
            if (!c.pause(250) || !c.send(video.mid(at, 50)))
                return;
    });
    QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(trickling.baseUrl() + QStringLiteral("/clip.mp4")));
    ASSERT_TRUE(waitAsTimePasses([&] {
        return !player || player->playbackEnded() || (record.pictures > 0 && player->player()->isAwaiting() && record.furthestMs > 1500);
    }, ProcessWatch::RealLimitMs)) << "it never stood at the front";
    ASSERT_TRUE(player && !player->playbackEnded()) << (player ? says(player).toStdString() : "it closed");
    MoviePlayer *movie = player->player();
    const qint64 front = movie->position();
    const int picturesBefore = record.pictures;
    movie->seek(front - 2000);
    EXPECT_TRUE(waitAsTimePasses([&] {
        return !player || player->playbackEnded() || (!movie->isSeeking() && movie->position() >= front - 1000);
    }, ProcessWatch::RealLimitMs));
    ASSERT_TRUE(player && !player->playbackEnded()) << (player ? says(player).toStdString() : "it closed");
    EXPECT_GT(record.pictures, picturesBefore + 10) << "it did not play on from where the reader went";
    close(player);
}

// The video process misbehaves (its test build, on request): it crashes, stops answering, or
// takes memory without end, stopped by the system's limit or, where that does not apply (as under
// the sanitizers), by the app's own watch at its first look past the bound; or it makes a call its
// seal does not allow, which ends it, the app's log naming the call. Each time the reader is told
// the video cannot play within 5 s, the pictures it showed before stay shown until then, the
// process is gone, and the app lives on. A process that cannot be found says a part is missing.
TEST_F(VideoPlayerTest, AVideoProcessThatFailsEndsTheVideoNotTheApp)
{
    using Failure = VideoPlayerViewController::Failure;
    const QString faulty = QStringLiteral(QIYU_VIDEO_FAULTY_PROGRAM);
    const struct {
        const char *name;
        const char *fault;
        bool watchedOnly;
        QString program;
        Failure failure;
        QString logged = {}; // what the app's log says of it
    } cases[] = {
        {"crashes", "crash", false, faulty, Failure::Unreadable},
        {"makes a call off its seal's list", "off-list", false, faulty, Failure::Unreadable,
         QStringLiteral("system call %1 (socket) is off its list: the seal ends the process").arg(SYS_socket)},
        {"stops answering", "hang", false, faulty, Failure::Unreadable},
        {"takes memory past the system's limit", "grow", false, faulty, Failure::Unreadable},
        {"takes memory, watched by the app alone", "grow", true, faulty, Failure::Unreadable},
        {"is not there", nullptr, false, QStringLiteral("/nonexistent/qiyu-video"), Failure::MissingPart},
        {"is no program", nullptr, false, QStringLiteral(QIYU_TEST_FIXTURES_DIR "/video/night-ferry.mkv"),
         Failure::MissingPart},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WarningsCaught caught(true);
        MoviePlayer::setProgram(c.program);
        MoviePlayer::setProgramArguments(c.fault ? QStringList{QStringLiteral("--fault"), QString::fromLatin1(c.fault)}
                                                 : QStringList());
        MoviePlayer::setWatchedOnly(c.watchedOnly);
        AppConfig::instance().setValue(QStringLiteral("VIDEO_MEMORY_MB"), QStringLiteral("200"));
        VideoPlayerViewController *player = presentRecorded(QUrl(server->baseUrl() + QLatin1String(kVideo)));
        QElapsedTimer took;
        if (c.fault) {
            // The fault comes right after the process's first picture, which the app shows
            // whatever comes after it.
            ASSERT_TRUE(waitInItsOwnTime(player, [&] { return record.pictures > 0 || player->playbackEnded(); }, kPatienceMs));
            EXPECT_GT(record.pictures, 0) << says(player).toStdString();
        }
        took.start();
        EXPECT_TRUE(waitInItsOwnTime(player, [&] { return player->playbackEnded(); }, kPatienceMs))
            << "nothing said " << took.elapsed() << " ms after the fault";
        const qint64 saidMs = took.elapsed();
        EXPECT_EQ(player->failure(), c.failure);
        EXPECT_EQ(says(player), failureMessage(c.failure));
        if (record.pid > 0)
            EXPECT_TRUE(waitAsTimePasses([&] { return ProcessWatch::ended(record.pid); }, kPatienceMs));
        if (!c.logged.isEmpty())
            EXPECT_TRUE(caught.warnings().contains(QStringLiteral("qiyu-video-faulty[%1]: ").arg(record.pid) + c.logged))
                << caught.warnings().join(u'\n').toStdString();
        close(player);
        EXPECT_TRUE(noVideoProcessLeft(kPatienceMs));
        std::printf("[ video    ] the process %s: said after %lld ms, peak %lld MB\n", c.name, saidMs, record.peakKb >> 10);
        if (c.fault && std::string(c.fault) == "grow") {
            EXPECT_GT(record.peakKb, 100 << 10) << "it did not grow";
            if (c.watchedOnly) // ended by the first look that saw it past its bound
                EXPECT_EQ(record.looksPastMemory, 1);
            else // the system's limit on its data holds it, whatever the app's looks see
                EXPECT_LT(record.peakKb, (200 + MoviePlayer::ResidentAboveLimitMb) << 10);
        }
    }
}

// "完成" while a 4K video decodes kills its process on the spot, and nothing of the app is left
// working for it.
TEST_F(VideoPlayerTest, DoneWhileItDecodesEndsTheProcessAtOnce)
{
    server->onPath(QStringLiteral("/video/large.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("picture-3840x2160-hevc10.mp4"), "video/mp4");
    });
    VideoPlayerViewController *player = presentRecorded(QUrl(server->baseUrl() + QStringLiteral("/video/large.mp4")));
    ASSERT_TRUE(waitAsTimePasses([&] { return picturesShown(player) > 0 || player->playbackEnded(); }, kPatienceMs));
    ASSERT_GT(record.pid, 0);
    ASSERT_FALSE(ProcessWatch::ended(record.pid)) << says(player).toStdString();
    close(player);
    // Killed on the spot, not asked to end: gone, or the kill pending.
    EXPECT_TRUE(ProcessWatch::killedOrEnded(record.pid)) << "still running after 完成";
    EXPECT_TRUE(waitAsTimePasses([&] { return ProcessWatch::ended(record.pid); }, kPatienceMs));
    EXPECT_TRUE(noVideoProcessLeft(kPatienceMs));
    EXPECT_EQ(openVideoCopies(), 0);
}

// Whatever the video's server does, the window keeps running (its main thread never sleeps as
// long as a server holds back, waiting on it), "完成" closes the player without waiting, also while the server
// holds it up, and the screen says why the video cannot play: "无法获取视频" once the server has
// sent nothing for the quiet limit (its connections tried with the idle limit and more; both
// shortened here), "视频内容无法读取" for bytes no player can read.
TEST_F(VideoPlayerTest, NoVideoServerHoldsTheWindow)
{
    // The app's bound on a stall: the network layer's idle limit for a connection, and a minute
    // without a new byte for the fetch.
    EXPECT_EQ(HttpTransport::defaultIdleTimeoutMs(), 10000);
    EXPECT_EQ(AppConfig::instance().videoQuietTimeoutMs(), 60000);
    const int idleMs = 1500;
    HttpTransport::setDefaultIdleTimeoutMs(idleMs);
    AppConfig::instance().setValue(QStringLiteral("VIDEO_QUIET_TIMEOUT_MS"), QStringLiteral("6000"));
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
        int withinMs; // still loading: how long it stays so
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
        EXPECT_LT(close(early), 500);
        EXPECT_TRUE(waitAsTimePasses([] { return MoviePlayer::processesRunning() == 0; }, kPatienceMs))
            << "a video process still runs after its screen closed";

        finished = 0;
        VideoPlayerViewController *player = present(address);
        QElapsedTimer took;
        took.start();
        switch (c.outcome) {
        case Outcome::Fails:
            EXPECT_TRUE(waitAsTimePasses([&] { return player->playbackEnded(); }, kPatienceMs))
                << "still nothing said after " << took.elapsed() << " ms";
            EXPECT_EQ(player->failure(), c.failure);
            EXPECT_EQ(says(player), failureMessage(c.failure));
            EXPECT_EQ(finished, 1);
            EXPECT_FALSE(player->loadingIndicator()->isAnimating());
            break;
        case Outcome::Plays:
            EXPECT_TRUE(waitAsTimePasses([&] { return picturesShown(player) > 0; }, kPatienceMs))
                << says(player).toStdString();
            break;
        case Outcome::StillLoading:
            waitAsTimePasses([] { return false; }, c.withinMs);
            EXPECT_FALSE(player->playbackEnded()) << says(player).toStdString();
            EXPECT_TRUE(player->loadingIndicator()->isAnimating());
            break;
        }
        EXPECT_LT(close(player), 500);
        // A wait on the server would last as long as it holds back: the idle limit at least. The
        // system's own short waits (a page read from the disk) stay well under it.
        EXPECT_LT(watch.longestSleepMs(), idleMs * 2 / 3);
        std::printf("[ sleep    ] %s: longest main-thread sleep %lld ms\n", c.name, qint64(watch.longestSleepMs()));
    }
}

// The app plays a video's sound itself, on the desktop's sound server: where there is none, the
// video plays without sound; Qt's media back end (which the camera uses) has nothing to do with it.
// (Each case in a program of its own: the app keeps its connection to a server.)
class VideoPlayerWithoutSound : public VideoPlayerTest, public ::testing::WithParamInterface<std::pair<const char *, const char *>>
{
};

TEST_P(VideoPlayerWithoutSound, AVideoPlaysWithoutSoundWhereThereIsNone)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    qputenv(GetParam().first, GetParam().second);
    VideoPlayerViewController *player = presentRecorded(QUrl(server->baseUrl() + QLatin1String(kVideo)));
    EXPECT_TRUE(waitAsTimePasses([&] { return record.pictures >= 5 || player->playbackEnded(); }, kPatienceMs));
    EXPECT_GE(record.pictures, 5) << says(player).toStdString();
    EXPECT_FALSE(record.sound);
    close(player);
    qunsetenv(GetParam().first);
    qunsetenv("PULSE_SERVER");
}

// Without a sound server the clock carries the sound too: a video of one picture and 3.5 s of
// sound plays to its end and closes as played (the picture staying while the time runs on as far
// as the sound that came), never standing for a next picture that does not come. (A clock that
// stood where the last picture lasts held the sound back, and the video never ended.)
TEST_F(VideoPlayerTest, OnePictureAndItsSoundPlayToTheirEndWithoutASoundServer)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    server->onPath(QStringLiteral("/video/one-picture.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("sync-one-picture.mp4"), "video/mp4");
    });
    finished = 0;
    QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(server->baseUrl() + QStringLiteral("/video/one-picture.mp4")));
    EXPECT_TRUE(waitInItsOwnTime(player, [&] { return !player || player->playbackEnded(); }, kPatienceMs));
    flushDeletes();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player) << (player ? says(player).toStdString() : "");
    EXPECT_EQ(record.pictures, 1);
    EXPECT_GT(record.furthestMs, 1000) << "the time stood with the picture";
    qunsetenv("PULSE_SERVER");
}

INSTANTIATE_TEST_SUITE_P(NoDevice, VideoPlayerWithoutSound,
                         ::testing::Values(std::pair{"QT_MEDIA_BACKEND", "none-such"}, std::pair{"PULSE_SERVER", "unix:/nonexistent"}),
                         [](const auto &info) { return info.index == 0 ? std::string("BackEndMissing") : std::string("NoSoundServer"); });

// The app plays the video's sound on a sound device (here one of the test's own), all of it, while
// the pictures show: the news video's four seconds; and a video of one picture and 20 s of sound
// plays to its sound's end, the picture staying and the time counting on, and then ends as played.
TEST_F(VideoPlayerTest, ItsSoundPlaysToItsEndWhereThereIsASoundDevice)
{
    TestSoundServer sound;
    ASSERT_TRUE(sound.ready()) << "the sound server did not start: " << sound.says().toStdString();
    qputenv("PULSE_SERVER", sound.address());
    server->onPath(QStringLiteral("/video/long-sound.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("sound-20s-one-picture.mp4"), "video/mp4");
    });
    const struct {
        const char *name;
        QString path;
        int soundTenths;
        int pictures; // at least
    } cases[] = {
        {"the news video", QLatin1String(kVideo), 40, 50},
        {"one picture and 20 s of sound", QStringLiteral("/video/long-sound.mp4"), 200, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        finished = 0;
        const qint64 startedUs = monotonicUs();
        // Played to its end, the player closes itself; one that cannot play stays, saying why.
        QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(server->baseUrl() + c.path));
        ASSERT_TRUE(waitInItsOwnTime(player, [&] { return record.pictures > 0 || !player || player->playbackEnded(); }, kPatienceMs));
        // Its sound plays as long as it lasts: that long, beyond the patience for the rest.
        qint64 position = 0;
        EXPECT_TRUE(waitInItsOwnTime(player, [&] {
            if (player && player->player())
                position = std::max(position, player->player()->position());
            return !player || player->playbackEnded();
        }, c.soundTenths * 100 + kPatienceMs));
        EXPECT_EQ(player ? says(player) : QString(), QString());
        EXPECT_EQ(finished, 1);
        EXPECT_GE(record.pictures, c.pictures);
        // The time counted on to the sound's end, the last picture shown meanwhile.
        EXPECT_GE(position, c.soundTenths * 100 - 500);
        close(player);
        // It played with sound (its device is found as the first sound comes, which may be after
        // a clip's only picture: the player says so to the end).
        EXPECT_TRUE(record.sound);
        // It ended once its last sound was heard: all of it, about as long as the video's own.
        const qint64 endUs = monotonicUs();
        EXPECT_TRUE(waitAsTimePasses([&] { return sound.heardPast(endUs + 300000); }, kPatienceMs));
        const std::string tenths = sound.tenthsFrom(startedUs);
        const int loud = int(std::count(tenths.begin(), tenths.end(), '#'));
        EXPECT_GE(loud, c.soundTenths - 5) << "tenths of a second of sound heard: " << tenths;
        EXPECT_LE(loud, c.soundTenths + 5) << "tenths of a second of sound heard: " << tenths;
    }
    qunsetenv("PULSE_SERVER");
}

// Clips played to their end on the test's sound server, what the app showed and what was heard.
// Each play is measured once: a shortfall that the player's processes waiting for a processor
// explains (as measured then) is said and let pass; any other fails.
class VideoSoundTest : public VideoPlayerTest
{
protected:
    // How far a flash may be from its beep.
    static constexpr qint64 BoundMs = 40;

    // The player of fixture `file`, served at /video/<file>.
    QPointer<VideoPlayerViewController> presentClip(const char *file)
    {
        const QString path = QStringLiteral("/video/") + QLatin1String(file);
        server->onPath(path, [file](const RecordedRequest &) { return StandInReply::raw(fixture(file), "video/mp4"); });
        finished = 0;
        return presentRecorded(QUrl(server->baseUrl() + path));
    }
    // It plays to its end and closes itself, saying nothing; the ear has heard past that.
    void playsToItsEnd(QPointer<VideoPlayerViewController> &player, TestSoundServer &sound, ProcessorWaits &waits)
    {
        waits.watch(record.pid);
        ASSERT_TRUE(waitInItsOwnTime(player, [&] {
            waits.watch(record.pid);
            return !player || player->playbackEnded();
        }, 5000 + kPatienceMs)) << "it did not end";
        EXPECT_EQ(player ? says(player) : QString(), QString());
        EXPECT_EQ(finished, 1);
        close(player);
        const qint64 endUs = monotonicUs();
        EXPECT_TRUE(waitAsTimePasses([&] { return sound.heardPast(endUs + 300000); }, kPatienceMs)) << "its end was not heard";
    }
    // When the app took each white picture after one that was not.
    std::vector<qint64> flashesTaken() const
    {
        std::vector<qint64> flashUs;
        for (size_t i = 1; i < record.taken.size(); ++i)
            if (record.taken[i].second && !record.taken[i - 1].second)
                flashUs.push_back(record.taken[i].first);
        return flashUs;
    }
    // The second of the file each of those flashes stands at, by the player's clock as it took it.
    std::vector<int> flashSecondsTaken() const
    {
        std::vector<int> seconds;
        for (size_t i = 1; i < record.taken.size() && i < record.takenAtClockMs.size(); ++i)
            if (record.taken[i].second && !record.taken[i - 1].second)
                seconds.push_back(int((record.takenAtClockMs[i] + 500) / 1000));
        return seconds;
    }
    // When the app took the first picture at or past `ms` of the file by its clock (-1: none).
    qint64 takenAtClockUs(qint64 ms) const
    {
        for (size_t i = 0; i < record.taken.size() && i < record.takenAtClockMs.size(); ++i)
            if (record.takenAtClockMs[i] >= ms)
                return record.taken[i].first;
        return -1;
    }
    // Fails unless the player's processes waited for a processor as long as `shortMs` between
    // `fromUs` and `toUs`; then says so.
    static void unlessBusy(const ProcessorWaits &waits, qint64 fromUs, qint64 toUs, qint64 shortMs, const std::string &what)
    {
        const qint64 waited = waits.waitedMs(fromUs, toUs);
        if (waited >= std::max<qint64>(20, shortMs))
            std::printf("[ sync     ]   a busy machine: %s (the player's processes waited %lld ms for a processor then)\n",
                        what.c_str(), waited);
        else
            ADD_FAILURE() << what;
    }
};

// Sound and pictures keep one clock: a table of clips, each a white picture and a beep at whole
// seconds of the file's timeline where it has them, played through the real player on the test's
// sound server, its ear recording what plays. Each flash's beep (the one of the same second; where
// the clip has none, where the sound's clock puts that second, or, without sound, where the first
// flash's puts it) is heard within 40 ms of the app taking the flash's picture; a track that starts
// 2 s late starts 2 s late (no picture shown early, the sound heard from 2 s), the pictures go on
// after a short sound, and the sound never breaks once it has started (each beep a second after
// the one before, by the device's own count; a 3840 × 2160 clip's 2 s tone without a gap) nor
// drifts from its first beep (a clip whose sound runs 0.4 % slow must be found drifting; before,
// each of its beeps was judged only against the one before, 4 ms off, and it passed).
struct SyncClip
{
    const char *name;
    const char *file;
    std::vector<int> flashes; // the seconds of the file's timeline with a white picture
    std::vector<int> beeps;   // and with a beep
    qint64 toneMs;            // a tone that plays without a break: how long
    bool drifts = false;      // its sound runs 0.4 % slow: the judge must find it drifting
};
void PrintTo(const SyncClip &clip, std::ostream *out) { *out << clip.name; }

class SoundAndPictures : public VideoSoundTest, public ::testing::WithParamInterface<SyncClip>
{
protected:
    // One sound server for all the clips.
    static void SetUpTestSuite() { s_sound = std::make_unique<TestSoundServer>(); }
    static void TearDownTestSuite() { s_sound.reset(); }
    static inline std::unique_ptr<TestSoundServer> s_sound;
};

TEST_P(SoundAndPictures, KeepOneClock)
{
    TestSoundServer &sound = *s_sound;
    ASSERT_TRUE(sound.ready()) << "the sound server did not start: " << sound.says().toStdString();
    qputenv("PULSE_SERVER", sound.address());
    ProcessorWaits waits;
    waits.watch(QCoreApplication::applicationPid());
    for (qint64 pid : sound.pids())
        waits.watch(pid);
    const SyncClip &c = GetParam();
    const qint64 startedUs = monotonicUs();
    QPointer<VideoPlayerViewController> player = presentClip(c.file);
    playsToItsEnd(player, sound, waits);
    if (HasFatalFailure())
        return;
    const std::vector<qint64> allFlashesUs = flashesTaken();
    const std::vector<int> flashSeconds = flashSecondsTaken();
    // A beep that a silence split (its sound held up for 200 ms or more on a busy machine) is
    // heard as two: its rest, within half a second of it (the clips' beeps are a second apart),
    // is no beep of its own, and the silence in it is judged below as the break it was.
    std::vector<qint64> beepUs;
    std::vector<std::pair<qint64, qint64>> splitBeeps; // where a beep began, where its rest did
    std::string beepsHeard;
    for (qint64 beep : sound.beepsUs()) {
        if (beep < startedUs)
            continue;
        beepsHeard += " " + std::to_string((beep - startedUs) / 1000);
        if (!beepUs.empty() && beep - beepUs.back() < 500000)
            splitBeeps.emplace_back(beepUs.back(), beep);
        else
            beepUs.push_back(beep);
    }
    // Gaps in the sound (SoundGaps.h): each one no longer than a busy machine makes, and all of
    // them together (each beyond the 5 ms this judge takes for none) within the play's bound; a
    // longer one is a break, let pass only where the player's processes waited for a processor as
    // long.
    constexpr qint64 kNoBreakMs = 5;
    qint64 gapsMs = 0;
    std::string gaps;
    const auto gapOrBreak = [&](qint64 fromUs, qint64 toUs, qint64 ms, const std::string &what) {
        if (ms <= SoundGaps::GapMs) {
            gapsMs += ms - kNoBreakMs;
            gaps += (gaps.empty() ? "" : ", ") + what;
        } else {
            unlessBusy(waits, fromUs, toUs, ms, what);
        }
    };
    if (c.toneMs) {
        // Heard whole, and without a break.
        const qint64 from = sound.soundAfterUs(startedUs);
        ASSERT_GE(from, 0) << "no tone heard";
        const qint64 breakMs = sound.longestSilenceMs(from, from + (c.toneMs - 20) * 1000);
        std::printf("[ sync     ] %-32s its %lld ms tone heard with its longest break %lld ms\n", c.name, c.toneMs, breakMs);
        for (const auto &[gapFromUs, gapToUs] : sound.silences(from, from + (c.toneMs - 20) * 1000, kNoBreakMs))
            gapOrBreak(from, from + c.toneMs * 1000, (gapToUs - gapFromUs) / 1000,
                       "the tone broke for " + std::to_string((gapToUs - gapFromUs) / 1000) + " ms");
        EXPECT_LE(gapsMs, SoundGaps::mostMs(c.toneMs)) << "gaps in the tone: " << gaps;
        return;
    }
    // Each white picture of the file shown, at the second it stands at. A flash is one picture:
    // one the player was kept from taking in its time (the machine held its processes from a
    // processor for a picture's time) is left out, as a player keeping its clock must.
    std::vector<qint64> flashUs;
    std::vector<int> flashes; // the seconds of those shown
    for (size_t i = 0; i < allFlashesUs.size(); ++i)
        if (std::find(c.flashes.begin(), c.flashes.end(), flashSeconds[i]) == c.flashes.end())
            ADD_FAILURE() << "a flash shown at second " << flashSeconds[i] << " of the file, where it has none";
    for (int second : c.flashes) {
        const auto shown = std::find(flashSeconds.begin(), flashSeconds.end(), second);
        if (shown != flashSeconds.end()) {
            flashUs.push_back(allFlashesUs[size_t(shown - flashSeconds.begin())]);
            flashes.push_back(second);
            continue;
        }
        const qint64 dueUs = takenAtClockUs(qint64(second) * 1000);
        if (dueUs < 0)
            ADD_FAILURE() << "the clock never reached second " << second << ", where the file has a flash";
        else
            unlessBusy(waits, dueUs - 200000, dueUs + 100000, 40, "the flash of second " + std::to_string(second) + " was not shown");
    }
    if (HasFailure())
        return;
    ASSERT_EQ(beepUs.size(), c.beeps.size()) << "beeps, heard at (ms from the start):" << beepsHeard;
    for (const auto &[beganUs, restUs] : splitBeeps) {
        const qint64 ms = sound.longestSilenceMs(beganUs, restUs);
        gapOrBreak(beganUs, restUs, ms, "the sound broke for " + std::to_string(ms) + " ms in the beep heard "
                                            + std::to_string((beganUs - startedUs) / 1000) + " ms after the start");
    }
    // The sound plays on without a break: a beep each second by the device's count (what one
    // beep is late by since the one before, the sound lost or held between them). And it keeps
    // its time: what a beep is off from the first, less the steps judged above as gaps or breaks,
    // is kDriftMs at most (steps of no break each, which a sound running 0.4 % slow makes, add up
    // to no more), unless the player's processes waited for a processor as long meanwhile.
    constexpr qint64 kDriftMs = kNoBreakMs;
    double offBeforeMs = 0;
    double judgedMs = 0; // the steps judged as gaps or breaks, as they went
    bool drifted = false;
    for (size_t i = 1; i < beepUs.size(); ++i) {
        const double offMs = double(beepUs[i] - beepUs[0]) / 1000 - (c.beeps[i] - c.beeps[0]) * 1000.0;
        const double step = offMs - std::exchange(offBeforeMs, offMs);
        const qint64 stepMs = qint64(std::abs(step));
        if (stepMs > kNoBreakMs) {
            judgedMs += step;
            gapOrBreak(beepUs[i - 1], beepUs[i], stepMs, "the sound broke for " + std::to_string(stepMs) + " ms before beep " + std::to_string(i));
        }
        const qint64 driftMs = qint64(std::abs(offMs - judgedMs));
        if (driftMs > kDriftMs && !std::exchange(drifted, true)) {
            const std::string what = "the sound drifted " + std::to_string(qint64(offMs - judgedMs)) + " ms from its first beep by beep "
                                     + std::to_string(i);
            if (c.drifts)
                std::printf("[ sync     ] %-32s %s, as it should\n", c.name, what.c_str());
            else
                unlessBusy(waits, beepUs[0], beepUs[i], driftMs, what);
        }
    }
    // The judge's own check: a clip whose sound runs slow is found drifting.
    if (c.drifts)
        EXPECT_TRUE(drifted) << "a sound that runs slow was not found drifting";
    if (!beepUs.empty())
        EXPECT_LE(gapsMs, SoundGaps::mostMs((beepUs.back() - beepUs.front()) / 1000)) << "gaps in the sound: " << gaps;
    // Where the sound's clock (or, without sound, the first flash's) puts a second.
    const auto secondUs = [&](int second) {
        if (beepUs.empty())
            return flashUs[0] + qint64(second - flashes[0]) * 1000000;
        size_t nearest = 0;
        for (size_t i = 0; i < c.beeps.size(); ++i)
            if (std::abs(c.beeps[i] - second) < std::abs(c.beeps[nearest] - second))
                nearest = i;
        return beepUs[nearest] + qint64(second - c.beeps[nearest]) * 1000000;
    };
    std::vector<qint64> offsetsMs;
    for (size_t i = 0; i < flashUs.size(); ++i) {
        const qint64 offMs = (secondUs(flashes[i]) - flashUs[i]) / 1000;
        offsetsMs.push_back(offMs);
        if (std::abs(offMs) > BoundMs)
            unlessBusy(waits, flashUs[i] - 300000, flashUs[i] + 50000, std::abs(offMs) - BoundMs,
                       "the flash of second " + std::to_string(flashes[i]) + " is " + std::to_string(offMs) + " ms from its beep");
    }
    std::sort(offsetsMs.begin(), offsetsMs.end());
    if (!offsetsMs.empty())
        std::printf("[ sync     ] %-32s sound after picture: min %+4lld ms, median %+4lld ms, max %+4lld ms (%zu flashes)\n", c.name,
                    offsetsMs.front(), offsetsMs[offsetsMs.size() / 2], offsetsMs.back(), offsetsMs.size());
    qunsetenv("PULSE_SERVER");
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SoundAndPictures,
    ::testing::Values(SyncClip{"flash and beep", "sync-flash-beep.mp4", {1, 2, 3}, {1, 2, 3}, 0},
                      SyncClip{"sound 2 s late", "sync-sound-late.mp4", {1, 2, 3}, {2, 3}, 0},
                      SyncClip{"pictures 2 s late", "sync-pictures-late.mp4", {3, 4}, {1, 2, 3, 4}, 0},
                      SyncClip{"sound shorter than the pictures", "sync-sound-short.mp4", {1, 2, 3}, {1, 2}, 0},
                      SyncClip{"no sound", "sync-no-sound.mp4", {1, 2, 3}, {}, 0},
                      SyncClip{"one picture and long sound", "sync-one-picture.mp4", {}, {1, 2, 3}, 0},
                      SyncClip{"3840 × 2160", "picture-3840x2160.mp4", {}, {}, 2000},
                      SyncClip{"sound 0.4 % slow", "sync-sound-drifts.mp4", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 0, true}),
    [](const ::testing::TestParamInfo<SyncClip> &info) {
        std::string name;
        for (const char *c = info.param.file; *c && *c != '.'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A video process kept from the processors for a while (stopped for 1.5 s just after the first
// flash of a clip with a beep at 1, 2 and 3 s) sent no sound meanwhile: the reader has heard what
// it sent and no more, the clock stands where the sound runs out, and none of it is left out:
// every beep is heard, and every flash shown is with its beep.
TEST_F(VideoSoundTest, AVideoProcessHeldUpLosesNoSoundAndKeepsItsClock)
{
    TestSoundServer sound;
    ASSERT_TRUE(sound.ready()) << "the sound server did not start: " << sound.says().toStdString();
    qputenv("PULSE_SERVER", sound.address());
    ProcessorWaits waits;
    waits.watch(QCoreApplication::applicationPid());
    for (qint64 pid : sound.pids())
        waits.watch(pid);
    const qint64 startedUs = monotonicUs();
    QPointer<VideoPlayerViewController> player = presentClip("sync-flash-beep.mp4");
    ASSERT_TRUE(waitInItsOwnTime(player, [&] { return !flashesTaken().empty() || !player || player->playbackEnded(); }, kPatienceMs));
    ASSERT_TRUE(player && !player->playbackEnded() && record.pid > 0)
        << "no first flash: " << (player ? says(player).toStdString() : std::string("closed"));
    ::kill(pid_t(record.pid), SIGSTOP);
    waitAsTimePasses([] { return false; }, 1500);
    ::kill(pid_t(record.pid), SIGCONT);
    playsToItsEnd(player, sound, waits);
    if (HasFatalFailure())
        return;
    std::vector<qint64> beepUs;
    for (qint64 beep : sound.beepsUs())
        if (beep >= startedUs)
            beepUs.push_back(beep);
    EXPECT_EQ(beepUs.size(), 3u) << "beeps heard";
    qint64 furthestMs = 0;
    for (const qint64 flash : flashesTaken()) {
        qint64 nearestMs = std::numeric_limits<qint64>::max();
        for (const qint64 beep : beepUs)
            if (std::abs(beep - flash) / 1000 < std::abs(nearestMs))
                nearestMs = (beep - flash) / 1000;
        furthestMs = std::max(furthestMs, std::abs(nearestMs));
        if (std::abs(nearestMs) > BoundMs)
            unlessBusy(waits, flash - 300000, flash + 50000, std::abs(nearestMs) - BoundMs,
                       "a flash " + std::to_string(nearestMs) + " ms from its beep");
    }
    std::printf("[ sync     ] held up for 1.5 s: %zu of 3 beeps, %zu flashes, the furthest %lld ms from its beep\n", beepUs.size(),
                flashesTaken().size(), furthestMs);
    qunsetenv("PULSE_SERVER");
}

// Where the sound device stands still for good or goes away mid-way, the pictures go on by the
// system's clock (after VideoSound::GivenUpAfterMs of standing still, with the loading wheel
// meanwhile), the player is not taken for stuck, and it closes as the video ends, not after what
// the device was given would have played.
TEST_F(VideoPlayerTest, WhenItsSoundDeviceStandsStillOrGoesThePicturesGoOn)
{
    const struct {
        const char *name;
        bool goes; // else it stands still
    } cases[] = {{"the device stands still", false}, {"the device goes", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSoundServer sound;
        ASSERT_TRUE(sound.ready()) << "the sound server did not start: " << sound.says().toStdString();
        qputenv("PULSE_SERVER", sound.address());
        finished = 0;
        QPointer<VideoPlayerViewController> player = presentRecorded(QUrl(server->baseUrl() + QLatin1String(kVideo)));
        ASSERT_TRUE(waitInItsOwnTime(player, [&] { return record.furthestMs >= 1000 || !player || player->playbackEnded(); },
                                     kPatienceMs));
        ASSERT_TRUE(player && !player->playbackEnded()) << (player ? says(player).toStdString() : "it closed");
        EXPECT_TRUE(record.sound);
        if (c.goes)
            sound.kill();
        else
            sound.stop();
        const int before = record.pictures;
        bool wheel = false;
        EXPECT_TRUE(waitInItsOwnTime(player, [&] {
            wheel = wheel || (player && player->loadingIndicator()->isAnimating());
            return !player || player->playbackEnded();
        }, VideoSound::GivenUpAfterMs + 4000 + kPatienceMs));
        EXPECT_EQ(player ? says(player) : QString(), QString());
        EXPECT_EQ(finished, 1);
        // The wheel turned while the device stood still.
        if (!c.goes)
            EXPECT_TRUE(wheel);
        // On, to the end: at least one picture a second of the video.
        EXPECT_GE(record.pictures, before + 3);
        EXPECT_GE(record.furthestMs, 3500);
        EXPECT_LT(record.endedOwnMs - record.lastPictureOwnMs, 1000) << "closed long after its last picture";
        close(player);
        if (!c.goes)
            sound.goOn();
        qunsetenv("PULSE_SERVER");
    }
}

// A video whose decoder needs more memory than the process may have (4:4:4 10-bit pictures of
// 3840 × 2160 with 16 reference pictures: about a gigabyte, past the 600 MB it may have at most)
// says it cannot play, and its process goes: a refused allocation is the end of it, not a damaged
// picture to skip. (With 200 MB here, so that a machine kept busy gets there soon.)
TEST_F(VideoPlayerTest, AVideoThatRunsOutOfMemorySaysSo)
{
    server->onPath(QStringLiteral("/video/heavy.mp4"), [](const RecordedRequest &) {
        return StandInReply::raw(fixture("picture-3840x2160-444-10bit-16refs.mp4"), "video/mp4");
    });
    AppConfig::instance().setValue(QStringLiteral("VIDEO_MEMORY_MB"), QStringLiteral("200"));
    VideoPlayerViewController *player = presentRecorded(QUrl(server->baseUrl() + QStringLiteral("/video/heavy.mp4")));
    EXPECT_TRUE(waitInItsOwnTime(player, [&] { return player->playbackEnded(); }, kPatienceMs));
    EXPECT_EQ(says(player), failureMessage(VideoPlayerViewController::Failure::Unreadable));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(noVideoProcessLeft(kPatienceMs));
    std::printf("[ video    ] 4:4:4 10-bit 3840 × 2160 with 16 references: %d pictures, peak %lld MB\n", record.pictures,
                record.peakKb >> 10);
    close(player);
}

class VideoPlayerOnPhone : public PhoneSized<VideoPlayerTest>
{
};

// What the screen says stands centred in the picture's place, under "完成", whole, at both
// phone sizes. Screenshots go to build/test-output.
TEST_P(VideoPlayerOnPhone, TheMessageStandsWhereThePictureWouldBe)
{
    VideoPlayerViewController *player = present(QUrl(QStringLiteral("http://127.0.0.1:9/video.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackEnded(); }, kPatienceMs));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->loadingIndicator()->isAnimating(); }, kPatienceMs));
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
