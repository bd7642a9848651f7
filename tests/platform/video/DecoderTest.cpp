// The video process's decoder on whole files: what plays gives its pictures fitted to the box
// (upright or lying, larger or smaller than the box) and ends; what FFmpeg's own reading refuses
// (a picture larger than allowed, pictures of a kind that does not play, no MP4 at all) ends as
// unreadable before any picture.
#include "platform/video/ArrivingFile.h"
#include "platform/video/Decoder.h"
#include "platform/video/PlaybackQueue.h"
#include "support/Mp4Boxes.h"
#include "support/VideoFixtures.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "support/ProcessWatch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

struct Played
{
    std::optional<PlaybackQueue::Outcome> outcome;
    int pictures = 0;
    int width = 0;
    int height = 0;
    Decoder::Opened opened;
    DecodedPicture last;
    int64_t firstPictureMs = -1;
    int64_t firstSoundMs = -1;
    std::vector<int64_t> picturesMs;
    std::vector<int64_t> whiteMs; // the pictures that are white
    std::vector<std::pair<int64_t, int64_t>> soundMs; // each piece: where it starts and ends
    int pixelsMade = 0;
    bool soundLost = false;
};

// Decodes `bytes` whole into a box of `box`, taking every picture as it comes; with `giveBack`,
// each picture's pixels go back to the queue once taken, as the process gives them back once shown;
// the app's clock, following the sound, having left behind what comes before `behindMs`; its
// pictures not taken for the first `holdPicturesMs` (so that the reading goes far ahead); where
// `cutAt` is given, the copy's fetch having given up after that many bytes.
Played decode(const QByteArray &bytes, int boxWidth, int boxHeight, bool giveBack = false,
              std::optional<int64_t> behindMs = {}, int holdPicturesMs = 0, std::optional<int64_t> cutAt = {})
{
    av_log_set_level(AV_LOG_QUIET); // damaged files are what these tests are about
    char name[] = "/tmp/decoded-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    Played played;
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        return played;
    ArrivingFile file(fd);
    file.told(cutAt ? VideoWire::Came{*cutAt, bytes.size(), VideoWire::Came::Failed}
                    : VideoWire::Came{bytes.size(), bytes.size(), VideoWire::Came::Complete});
    PlaybackQueue queue;
    if (behindMs)
        queue.setBehind(*behindMs, 0);
    std::mutex mutex;
    std::condition_variable added;
    queue.setAdded([&] { added.notify_all(); });
    Decoder::Settings settings;
    settings.boxWidth = boxWidth;
    settings.boxHeight = boxHeight;
    {
        Decoder decoder(file, queue, settings);
        decoder.start([&](const Decoder::Opened &o) {
            std::lock_guard lock(mutex);
            played.opened = o;
        });
        const auto started = std::chrono::steady_clock::now();
        const auto deadline = started + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            while (const std::optional<DecodedSound> sound = queue.popSound()) {
                if (played.firstSoundMs < 0)
                    played.firstSoundMs = sound->positionMs;
                played.soundMs.emplace_back(sound->positionMs, sound->positionMs + sound->durationMs);
            }
            while (queue.nextPicture() && std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(holdPicturesMs)) {
                DecodedPicture picture = queue.popPicture();
                if (played.firstPictureMs < 0)
                    played.firstPictureMs = picture.positionMs;
                played.picturesMs.push_back(picture.positionMs);
                const size_t middle = (size_t(picture.height / 2) * size_t(picture.width) + size_t(picture.width / 2)) * 4;
                if (middle + 2 < picture.pixels.size() && picture.pixels[middle] > 200 && picture.pixels[middle + 1] > 200)
                    played.whiteMs.push_back(picture.positionMs);
                ++played.pictures;
                played.width = picture.width;
                played.height = picture.height;
                EXPECT_EQ(picture.pixels.size(), size_t(picture.width) * size_t(picture.height) * 4);
                if (giveBack)
                    queue.giveBack(std::move(picture));
                else
                    played.last = std::move(picture);
            }
            if ((played.outcome = queue.outcome()))
                break;
            std::unique_lock lock(mutex);
            added.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    played.pixelsMade = queue.pixelsMade();
    played.soundLost = queue.soundLost();
    ::close(fd);
    return played;
}

// How long the sound decoded lasts, all told.
int64_t soundMsOf(const Played &played)
{
    int64_t ms = 0;
    for (const auto &[from, to] : played.soundMs)
        ms += to - from;
    return ms;
}

using VideoFixtures::fixture;
using VideoFixtures::newsVideo;

TEST(VideoDecoder, PicturesComeFittedToTheBoxOrTheFileIsRefused)
{
    using Outcome = PlaybackQueue::Outcome;
    const struct {
        const char *name;
        QByteArray bytes;
        int boxWidth, boxHeight;
        Outcome outcome;
        int width, height; // of the last picture
        int sourceWidth, sourceHeight;
    } cases[] = {
        {"the news video, shown smaller", newsVideo(), 320, 504, Outcome::End, 320, 180, 480, 270},
        {"the news video, shown larger", newsVideo(), 828, 1300, Outcome::End, 828, 466, 480, 270},
        {"upright, in a wide box", fixture("picture-1080x1920.mp4"), 320, 180, Outcome::End, 101, 180, 1080, 1920},
        {"3840 × 2160 in H.265", fixture("picture-3840x2160-hevc10.mp4"), 320, 504, Outcome::End, 320, 180, 3840, 2160},
        {"a fragmented MP4", fixture("night-ferry-fragmented.mp4"), 320, 504, Outcome::End, 320, 180, 480, 270},
        {"8192 × 8192", fixture("picture-8192.mp4"), 320, 504, Outcome::Unreadable, 0, 0, 0, 0},
        {"Matroska", fixture("night-ferry.mkv"), 320, 504, Outcome::Unreadable, 0, 0, 0, 0},
        {"not a video", QByteArray(5000, 'x'), 320, 504, Outcome::Unreadable, 0, 0, 0, 0},
        {"nothing", QByteArray(), 320, 504, Outcome::Unreadable, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = decode(c.bytes, c.boxWidth, c.boxHeight);
        ASSERT_TRUE(played.outcome);
        EXPECT_EQ(*played.outcome, c.outcome);
        if (c.outcome == Outcome::End) {
            EXPECT_GT(played.pictures, 0);
            EXPECT_EQ(played.width, c.width);
            EXPECT_EQ(played.height, c.height);
            EXPECT_EQ(played.opened.width, c.sourceWidth);
            EXPECT_EQ(played.opened.height, c.sourceHeight);
        } else {
            EXPECT_EQ(played.pictures, 0);
        }
    }
}

// Every kind of picture and sound that plays (those FFmpeg's own player plays from phones and
// editors: AV1 from each of its encoders, VP9, MPEG-4 part 2 and MJPEG pictures; Opus, AC-3,
// E-AC-3, FLAC, ALAC and PCM sound) gives its pictures and a second of its sound; a sound track of
// a kind that does not decode is said, and its pictures play without it.
TEST(VideoDecoder, EveryKindThatPlaysGivesItsPicturesAndItsSound)
{
    const struct {
        const char *file;
        bool sound; // else: a sound track that cannot play
    } cases[] = {
        {"kind-av1-aom.mp4", true},   {"kind-av1-svt.mp4", true}, {"kind-av1-rav1e.mp4", true}, {"kind-vp9.mp4", true},
        {"kind-mpeg4.mp4", true},     {"kind-mjpeg.mp4", true},   {"kind-opus.mp4", true},      {"kind-ac3.mp4", true},
        {"kind-eac3.mp4", true},      {"kind-flac.mp4", true},    {"kind-alac.m4a", true},      {"kind-pcm.mov", true},
        {"kind-pcm-float.mov", true}, {"kind-mp2.mp4", true},     {"kind-unknown-sound.mp4", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = fixture(c.file);
        ASSERT_FALSE(bytes.isEmpty()) << "no fixture";
        const Played played = decode(bytes, 160, 96);
        ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
        EXPECT_GE(played.pictures, 20);
        EXPECT_EQ(played.opened.sound, c.sound);
        EXPECT_EQ(played.opened.soundUndecodable, !c.sound);
        int64_t soundMs = 0;
        for (const auto &[from, to] : played.soundMs)
            soundMs += to - from;
        if (c.sound)
            EXPECT_NEAR(double(soundMs), 1000.0, 60.0);
        else
            EXPECT_EQ(soundMs, 0);
    }
}

// A fragmented file, whose movie box says nothing of its length, is as long as its fragments say.
TEST(VideoDecoder, AFragmentedFileIsAsLongAsItsFragments)
{
    const Played plain = decode(newsVideo(), 320, 180);
    const Played fragmented = decode(fixture("night-ferry-fragmented.mp4"), 320, 180);
    ASSERT_EQ(fragmented.outcome, PlaybackQueue::Outcome::End);
    EXPECT_GT(plain.opened.durationMs, 3900);
    EXPECT_NEAR(double(fragmented.opened.durationMs), double(plain.opened.durationMs), 50.0);
}

// The colours clip (left half red, right half blue) with its track's matrix saying how it is to
// be shown: `a b c d` of the matrix, in 16.16.
QByteArray turnedColours(qint32 a, qint32 b, qint32 c, qint32 d)
{
    QByteArray file = fixture("colours-444-10bit.mp4");
    const qsizetype tkhd = file.indexOf("tkhd") - 4;
    if (tkhd < 0)
        return {};
    const qsizetype matrix = tkhd + (file[tkhd + 8] == 1 ? 60 : 48);
    const qint32 values[9] = {a, b, 0, c, d, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 4; ++k)
            file[matrix + 4 * i + k] = char(quint32(values[i]) >> (24 - 8 * k));
    return file;
}

// A picture's colour at a place given in fractions of its sides: 'r' for red, 'b' for blue.
char colourAt(const DecodedPicture &p, double x, double y)
{
    const size_t at = (size_t(y * (p.height - 1)) * size_t(p.width) + size_t(x * (p.width - 1))) * 4;
    const int blue = p.pixels[at], red = p.pixels[at + 2];
    return red > 150 && blue < 80 ? 'r' : blue > 150 && red < 80 ? 'b' : '?';
}

// A video stored lying (as phones store what they film upright) is shown as its file says: each
// quarter turn fits the box the turned way round, and the halves stand where the turn puts them.
// A matrix that is no quarter turn (a mirror, a slant) shows the pictures as they are stored.
TEST(VideoDecoder, APictureIsShownTurnedAsItsFileSays)
{
    constexpr qint32 one = 0x10000;
    const struct {
        const char *name;
        QByteArray bytes;
        int width, height;
        const char *corners; // top left, top right, bottom left, bottom right
    } cases[] = {
        {"as stored", turnedColours(one, 0, 0, one), 320, 180, "rbrb"},
        {"a quarter turn clockwise", turnedColours(0, one, -one, 0), 284, 504, "rrbb"},
        {"half a turn", turnedColours(-one, 0, 0, -one), 320, 180, "brbr"},
        {"a quarter turn the other way", turnedColours(0, -one, one, 0), 284, 504, "bbrr"},
        // No quarter turn: shown as stored.
        {"mirrored left to right", turnedColours(-one, 0, 0, one), 320, 180, "rbrb"},
        {"mirrored top to bottom", turnedColours(one, 0, 0, -one), 320, 180, "rbrb"},
        {"an eighth of a turn", turnedColours(46341, 46341, -46341, 46341), 320, 180, "rbrb"},
        {"twice the size", turnedColours(2 * one, 0, 0, 2 * one), 320, 180, "rbrb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = decode(c.bytes, 320, 504);
        ASSERT_GT(played.pictures, 0);
        EXPECT_EQ(played.width, c.width);
        EXPECT_EQ(played.height, c.height);
        EXPECT_EQ(played.opened.width > played.opened.height, c.width > c.height);
        const std::string corners = {colourAt(played.last, 0.1, 0.1), colourAt(played.last, 0.9, 0.1),
                                     colourAt(played.last, 0.1, 0.9), colourAt(played.last, 0.9, 0.9)};
        EXPECT_EQ(corners, c.corners);
    }
}

// Pictures are scaled into pixels that were given back: a playing video allocates no picture's
// pixels after its first few, however many pictures it has (90 here), turned or not.
TEST(VideoDecoder, PicturesAreScaledIntoPixelsGivenBack)
{
    const struct {
        const char *name;
        QByteArray bytes;
        int pictures;
    } cases[] = {
        {"1920 × 1080 at 30 a second", fixture("picture-1920x1080.mp4"), 90},
        {"stored lying, shown turned", turnedColours(0, 1 << 16, -(1 << 16), 0), 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = decode(c.bytes, 568, 320, true);
        ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
        EXPECT_EQ(played.pictures, c.pictures);
        // The queue's four, the one being filled and the one taken.
        EXPECT_GE(played.pixelsMade, 1);
        EXPECT_LE(played.pixelsMade, 6);
    }
}

// Each track plays at its place on the file's one timeline: a sound track that starts 2 s after
// the pictures, or pictures that start 2 s after the sound, keep that distance (sound within an
// AAC frame's priming of its place).
TEST(VideoDecoder, TracksArePlacedOnTheFilesOneTimeline)
{
    const struct {
        const char *name;
        const char *file;
        int64_t firstPictureMs;
        int64_t firstSoundMs;
    } cases[] = {
        {"both from the start", "sync-flash-beep.mp4", 0, 0},
        {"sound 2 s late", "sync-sound-late.mp4", 0, 2000},
        {"pictures 2 s late", "sync-pictures-late.mp4", 2000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = decode(fixture(c.file), 160, 90);
        ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
        EXPECT_EQ(played.firstPictureMs, c.firstPictureMs);
        EXPECT_NEAR(double(played.firstSoundMs), double(c.firstSoundMs), 25);
    }
}

// A video's sound is decoded while its pictures wait for room (a slow screen, a decoder that
// takes long over its pictures), however long they wait: all of a clip's sound comes while four
// pictures wait, the 4 s of one and the 20 s of one with 500 pictures, more than any reading
// ahead of its pictures would hold.
TEST(VideoDecoder, ItsSoundDoesNotWaitBehindItsPictures)
{
    const struct {
        const char *file;
        int64_t soundMs;
    } cases[] = {{"sync-flash-beep.mp4", 4000}, {"sync-20s.mp4", 20000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = fixture(c.file);
        ASSERT_FALSE(bytes.isEmpty()) << "no fixture";
        char name[] = "/tmp/decoded-XXXXXX";
        const int fd = ::mkstemp(name);
        ::unlink(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ArrivingFile file(fd);
        file.told(VideoWire::Came{bytes.size(), bytes.size(), VideoWire::Came::Complete});
        PlaybackQueue queue;
        Decoder::Settings settings;
        settings.boxWidth = 160;
        settings.boxHeight = 90;
        int64_t soundUntilMs = 0;
        {
            Decoder decoder(file, queue, settings);
            decoder.start({});
            // Only its sound is taken.
            ProcessWatch::waitUntil([&] {
                while (const std::optional<DecodedSound> sound = queue.popSound())
                    soundUntilMs = sound->positionMs + sound->durationMs;
                return soundUntilMs >= c.soundMs - 100;
            });
            // The pictures were decoded meanwhile, on their own thread, and wait.
            EXPECT_TRUE(ProcessWatch::waitUntil([&] { return queue.nextPicture() != nullptr; }));
        }
        ::close(fd);
        EXPECT_GE(soundUntilMs, c.soundMs - 100);
    }
}

// Where the first picture of a video's packets stands in the file (FFmpeg's own reading).
int64_t firstPicturePosition(const QByteArray &bytes)
{
    char name[] = "/tmp/positions-XXXXXX";
    const int fd = ::mkstemp(name);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    int64_t position = -1;
    AVFormatContext *format = nullptr;
    if (written && avformat_open_input(&format, name, nullptr, nullptr) == 0) {
        AVPacket *packet = av_packet_alloc();
        while (packet && position < 0 && av_read_frame(format, packet) == 0) {
            if (format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                position = packet->pos;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
    ::unlink(name);
    return position;
}

// A place's sound is queued from when its first picture is, never before, so that the sound does
// not start ahead of the pictures by what the first picture took to decode: a clip whose pictures
// start 2 s into its sound, its copy come as far as its first picture, queues no sound while that
// picture's bytes are awaited; once they come its first picture is queued before any sound, and
// the sound comes from the file's start.
TEST(VideoDecoder, APlacesSoundStartsWithItsFirstPicture)
{
    const QByteArray bytes = fixture("sync-pictures-late.mp4");
    const int64_t firstPicture = firstPicturePosition(bytes);
    ASSERT_GT(firstPicture, 0);
    char name[] = "/tmp/decoded-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ArrivingFile file(fd);
    file.told(VideoWire::Came{firstPicture, bytes.size(), VideoWire::Came::Coming});
    PlaybackQueue queue;
    std::atomic<bool> pictureCame{false}, soundBeforePicture{false};
    queue.setAdded([&] {
        if (queue.nextPicture())
            pictureCame = true;
        if (queue.nextSound() && !pictureCame)
            soundBeforePicture = true;
    });
    Decoder::Settings settings;
    settings.boxWidth = 160;
    settings.boxHeight = 90;
    int64_t firstSoundMs = -1, firstPictureMs = -1;
    {
        Decoder decoder(file, queue, settings);
        decoder.start({});
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return file.awaiting(); }));
        EXPECT_EQ(queue.nextSound(), nullptr) << "sound queued before any picture";
        file.told(VideoWire::Came{bytes.size(), bytes.size(), VideoWire::Came::Complete});
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            if (const DecodedPicture *picture = queue.nextPicture()) {
                pictureCame = true;
                if (firstPictureMs < 0)
                    firstPictureMs = picture->positionMs;
                queue.giveBack(queue.popPicture());
            }
            while (const std::optional<DecodedSound> sound = queue.popSound()) {
                if (!pictureCame)
                    soundBeforePicture = true;
                if (firstSoundMs < 0)
                    firstSoundMs = sound->positionMs;
            }
            return queue.outcome().has_value();
        }));
    }
    ::close(fd);
    EXPECT_FALSE(soundBeforePicture);
    EXPECT_EQ(firstPictureMs, 2000);
    EXPECT_GE(firstSoundMs, 0);
    EXPECT_LE(firstSoundMs, 25);
}

// Pictures that fall too far behind the app's clock are skipped up to a key picture near enough,
// and a picture already too late when decoded is not sent (but one in LateShownEveryMs of the
// video), while the sound goes on whole: with 2.5 s behind, a clip with a key picture each second
// gives its first picture, before 2.5 s only key pictures and those LateShownEveryMs after the one
// before, every picture from 2.5 s on, and all its sound.
TEST(VideoDecoder, PicturesTooFarBehindTheClockAreSkippedWhileTheSoundGoesOn)
{
    const Played played = decode(fixture("sync-key-each-second.mp4"), 160, 90, false, 2500);
    ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
    ASSERT_FALSE(played.picturesMs.empty());
    EXPECT_EQ(played.picturesMs.front(), 0);
    for (size_t i = 1; i < played.picturesMs.size() && played.picturesMs[i] < 2400; ++i) {
        const int64_t ms = played.picturesMs[i];
        EXPECT_TRUE(ms % 1000 == 0 || ms - played.picturesMs[i - 1] >= Decoder::LateShownEveryMs)
            << "a picture too far behind at " << ms << " ms";
    }
    for (int64_t ms = 2520; ms < 4000; ms += 40)
        EXPECT_NE(std::find(played.picturesMs.begin(), played.picturesMs.end(), ms), played.picturesMs.end())
            << "no picture at " << ms << " ms";
    // The sound whole: each piece where the one before ended, to the end.
    ASSERT_FALSE(played.soundMs.empty());
    EXPECT_LE(played.soundMs.front().first, 25);
    for (size_t i = 1; i < played.soundMs.size(); ++i)
        EXPECT_NEAR(double(played.soundMs[i].first), double(played.soundMs[i - 1].second), 2.0) << "piece " << i;
    EXPECT_GE(played.soundMs.back().second, 3950);
}

// Where the next key picture is far (8 s on), pictures behind do not wait for it: those no other
// needs are left out, those too late are not sent but one in LateShownEveryMs, so that a machine
// too slow for every picture still shows some, evenly; and every one from the clock's place on.
TEST(VideoDecoder, PicturesBehindDoNotStandWaitingForAKeyPictureFarOn)
{
    const Played played = decode(fixture("sync-key-every-8s.mp4"), 160, 90, false, 3000);
    ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
    ASSERT_FALSE(played.picturesMs.empty());
    EXPECT_EQ(played.picturesMs.front(), 0);
    for (size_t i = 1; i < played.picturesMs.size() && played.picturesMs[i - 1] < 3000; ++i)
        EXPECT_LE(played.picturesMs[i] - played.picturesMs[i - 1], 2 * Decoder::LateShownEveryMs)
            << "no picture between " << played.picturesMs[i - 1] << " and " << played.picturesMs[i] << " ms";
    for (int64_t ms = 3000; ms < 12000; ms += 40)
        EXPECT_NE(std::find(played.picturesMs.begin(), played.picturesMs.end(), ms), played.picturesMs.end())
            << "no picture at " << ms << " ms";
    // With 9.5 s behind, the key picture at 8 s is near once read (here before the first pictures
    // are taken): on from there, each picture at its own time (the white ones at whole seconds),
    // not closed up to the one before the skip.
    const Played skipped = decode(fixture("sync-key-every-8s.mp4"), 160, 90, false, 9500, 500);
    ASSERT_EQ(skipped.outcome, PlaybackQueue::Outcome::End);
    for (int64_t ms = 9520; ms < 12000; ms += 40)
        EXPECT_NE(std::find(skipped.picturesMs.begin(), skipped.picturesMs.end(), ms), skipped.picturesMs.end())
            << "no picture at " << ms << " ms";
    for (int64_t ms : {10000, 11000})
        EXPECT_NE(std::find(skipped.whiteMs.begin(), skipped.whiteMs.end(), ms), skipped.whiteMs.end()) << "no white picture at " << ms;
    for (int64_t ms : skipped.whiteMs)
        EXPECT_EQ(ms % 1000, 0) << "a white picture at " << ms << " ms";
}

// Where the app's clock does not follow the sound, it says nothing is behind (it moves back to a
// late picture instead): the decoder skips none, or the app would wait for the next it sends.
TEST(VideoDecoder, WithoutSoundKeepingTheTimeNoPictureIsSkipped)
{
    const Played played = decode(fixture("sync-key-each-second.mp4"), 160, 90, false);
    ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
    for (int64_t ms = 0; ms < 4000; ms += 40)
        EXPECT_NE(std::find(played.picturesMs.begin(), played.picturesMs.end(), ms), played.picturesMs.end())
            << "no picture at " << ms << " ms";
}

// Sound whose frames change their rate and channels mid-way (MP3, whose every frame says its
// own: 1 s mono at 44.1 kHz, then 1 s stereo at 22.05 kHz, and the other way round) plays at its
// own speed throughout: each piece as long as its frame, two seconds in all. (Made once from the
// first frame, the sound after the change came at twice its speed, or half, or read channels its
// frames do not have.)
TEST(VideoDecoder, SoundThatChangesItsRateOrChannelsMidWayPlaysAtItsOwnSpeed)
{
    for (const char *file : {"sound-changes-rate.mp4", "sound-changes-channels.mp4"}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = fixture(file);
        ASSERT_FALSE(bytes.isEmpty()) << "no fixture";
        const Played played = decode(bytes, 160, 96);
        ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
        EXPECT_TRUE(played.opened.sound);
        EXPECT_FALSE(played.soundLost);
        ASSERT_FALSE(played.soundMs.empty());
        // Each piece lasts until the next starts, before the change and after it (away from the
        // encoder's priming at the start of each stream); the two seconds are all there.
        for (size_t i = 1; i + 1 < played.soundMs.size(); ++i) {
            const auto [from, to] = played.soundMs[i];
            if ((from >= 100 && from < 1000) || from >= 1150)
                EXPECT_NEAR(double(to - from), double(played.soundMs[i + 1].first - from), 2.0) << "the piece at " << from << " ms";
        }
        EXPECT_GE(soundMsOf(played), 1950);
        EXPECT_NEAR(double(played.soundMs.back().second), 2115.0, 30.0);
    }
}

// Sound the app cannot be given (frames of 100 channels, which no resampler takes: the sample
// entry of the PCM clip says so) is said to be lost, while its pictures play to their end; the
// sound of a kind that plays is not.
TEST(VideoDecoder, SoundThatCannotBeMadeIntoTheAppsIsSaidToBeLost)
{
    QByteArray hundred = fixture("kind-pcm.mov");
    const QList<qsizetype> entries = Mp4Boxes::find(hundred, "moov/trak/mdia/minf/stbl/stsd/sowt");
    ASSERT_EQ(entries.size(), 1);
    // A version 0 sound entry: its channel count 24 bytes into the entry.
    hundred.replace(entries.front() + 24, 2, Mp4Boxes::be16(100));
    const struct {
        const char *name;
        QByteArray bytes;
        bool lost;
    } cases[] = {
        {"PCM in 100 channels", hundred, true},
        {"PCM in one channel", fixture("kind-pcm.mov"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = decode(c.bytes, 160, 96);
        ASSERT_EQ(played.outcome, PlaybackQueue::Outcome::End);
        // Its decoder opens: the app is told at first that it plays.
        EXPECT_TRUE(played.opened.sound);
        EXPECT_EQ(played.soundLost, c.lost);
        EXPECT_GE(played.pictures, 20);
        if (c.lost)
            EXPECT_EQ(soundMsOf(played), 0);
        else
            EXPECT_NEAR(double(soundMsOf(played)), 1000.0, 60.0);
    }
}

// A copy whose fetch gave up plays to where it stops, and that end says it is the copy's (Cut),
// not the video's; a copy cut before its index is cut, not unreadable; a whole copy whose fetch
// said it failed past its last byte has no cut.
TEST(VideoDecoder, ACopyCutShortEndsWhereItStops)
{
    const QByteArray bytes = newsVideo();
    const Played whole = decode(bytes, 320, 180);
    ASSERT_EQ(whole.outcome, PlaybackQueue::Outcome::End);
    const struct {
        const char *name;
        int64_t cutAt;
        PlaybackQueue::Outcome outcome;
        bool pictures; // some, and fewer than the whole has
    } cases[] = {
        {"at half", bytes.size() / 2, PlaybackQueue::Outcome::Cut, true},
        {"within its index", 1000, PlaybackQueue::Outcome::Cut, false},
        {"at its last byte", bytes.size(), PlaybackQueue::Outcome::End, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = decode(bytes, 320, 180, false, {}, 0, c.cutAt);
        ASSERT_TRUE(played.outcome);
        EXPECT_EQ(*played.outcome, c.outcome);
        if (c.pictures) {
            EXPECT_GT(played.pictures, 0);
            EXPECT_LT(played.pictures, whole.pictures);
        }
        if (c.cutAt == bytes.size())
            EXPECT_EQ(played.pictures, whole.pictures);
    }
}


// The decoder says it does nothing but wait for bytes only while neither thread decodes: the
// copy of a 3840 × 2160 clip stops at 90 % (its first picture is two thirds of it); its sound
// reads to where the copy stops long before its pictures, slow to scale, get there. From the first moment it says so until both threads
// wait at the copy's end (and for ever after: no byte comes), it decodes nothing more. (Before,
// one thread waiting for bytes was taken for the decoder's waiting, while the other decoded on:
// the app took a decoder burning the processor for one that waits, and ended a good video.)
TEST(VideoDecoder, ItAwaitsOnlyBytesOnlyWhileNeitherThreadDecodes)
{
    av_log_set_level(AV_LOG_QUIET);
    const QByteArray bytes = fixture("picture-3840x2160.mp4");
    ASSERT_FALSE(bytes.isEmpty()) << "no fixture";
    char name[] = "/tmp/awaited-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ArrivingFile file(fd);
    file.told(VideoWire::Came{bytes.size() * 9 / 10, bytes.size(), VideoWire::Came::Coming});
    PlaybackQueue queue;
    Decoder::Settings settings;
    settings.boxWidth = 320;
    settings.boxHeight = 180;
    {
        Decoder decoder(file, queue, settings);
        decoder.start([](const Decoder::Opened &) {});
        std::optional<uint64_t> decodedWhenSaid;
        int pictures = 0;
        QElapsedTimer patience;
        patience.start();
        // Everything it hands on is taken at once, so that nothing but the copy holds it back.
        while (file.readersAwaiting() < 2 && patience.elapsed() < ProcessWatch::PatienceMs) {
            while (queue.popSound()) {
            }
            while (queue.nextPicture()) {
                queue.giveBack(queue.popPicture());
                ++pictures;
            }
            if (!decodedWhenSaid && decoder.awaitsOnlyBytes())
                decodedWhenSaid = decoder.decoded();
            std::this_thread::yield();
        }
        ASSERT_EQ(file.readersAwaiting(), 2) << "its threads did not both come to the copy's end";
        EXPECT_GT(pictures, 1);
        EXPECT_TRUE(decoder.awaitsOnlyBytes());
        if (!decodedWhenSaid)
            decodedWhenSaid = decoder.decoded();
        EXPECT_EQ(decoder.decoded(), *decodedWhenSaid) << "it said it awaits only bytes and decoded on";
    }
    ::close(fd);
}

}
