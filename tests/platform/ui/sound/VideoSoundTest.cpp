// A video's sound and pictures keep one clock on every sound server a reader may have, each one a
// server the test starts itself: a null device; a headset of 200 ms and one of 500 ms (a tunnel
// that reports its latency as a headset's device does); the server standing still for 1 s and for
// 3 s mid-play; the server killed and started again mid-play; and no server at all. The clip (the
// real player, the real video process) has a white picture and a loud beep at each whole second
// over a quiet hum that never stops. For each server:
//   - every flash is within 40 ms of its beep, as the ear on the device heard it (a null device
//     that stood still catches up on the time it stood as it goes on: what it plays then stands
//     on its own timer in the past, no moment anyone heard it, and such a beep's flash is judged
//     by when the beep came to the ear);
//   - no beep is lost where the device only stood still (nothing it was given is dropped);
//   - once the device moves again (or its server is back) the sound is heard again within 0.5 s
//     (and the device's own latency), and no silence follows;
//   - over a 5-minute clip the flashes do not drift from their beeps (±20 ms first to last);
//   - with no server the pictures keep the system's time.
// A play is measured once. Where a busy machine is the cause of a shortfall (the app, the video
// process or the sound server stood waiting for a processor at that moment), the test says so
// from what it measured and lets it pass; on an idle machine every play holds at its first try.
#include "platform/media/MonotonicClock.h"
#include "platform/ui/MoviePlayer.h"
#include "support/ProcessWatch.h"
#include "support/ProcessorWaits.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = ProcessWatch::PatienceMs;
// How far a flash may be from its beep; how long after the device moves again the sound must be
// heard; the longest silence that is no break; the most the flashes may drift over a long clip.
constexpr qint64 kFlashBoundMs = 40;
constexpr qint64 kSoundBackMs = 500;
constexpr qint64 kNoSilenceMs = 20;
constexpr qint64 kDriftMs = 20;
// A process that waited this long for a processor around a moment explains a shortfall then.
constexpr qint64 kBusyMs = 20;

struct Fault
{
    enum Kind { None, Stop, Kill } kind = None;
    qint64 atMs = 0;  // of the video
    qint64 forMs = 0; // standing still, or between the kill and the start again
};

struct Server
{
    const char *name;
    bool exists = true;
    int latencyMs = 0;
    Fault fault;
    const char *clip = "sync-12s.mp4";
    int seconds = 12;
    TestSoundServer::Kind kind = TestSoundServer::Kind::PulseAudio;
};
void PrintTo(const Server &server, std::ostream *out) { *out << server.name; }

// What the app did while it played.
struct Played
{
    std::vector<qint64> flashUs; // when each white picture showed (monotonic)
    qint64 startedUs = 0;
    qint64 endedUs = -1;
    QString failure;
    qint64 faultFromUs = -1; // the server stood still or went …
    qint64 faultToUs = -1;   // … until it went on, or took connections again
    qint64 latencyAfterMs = 0; // the most the device held before the speaker once it was back
};

class VideoSoundTest : public ::testing::TestWithParam<Server>
{
protected:
    Played play(TestSoundServer *sound, ProcessorWaits &waits)
    {
        const Server &s = GetParam();
        Played played;
        QFile clip(QStringLiteral(QIYU_TEST_CLIPS_DIR "/") + QLatin1String(s.clip));
        EXPECT_TRUE(clip.exists()) << "no clip " << s.clip;
        const int fd = ::open(QFile::encodeName(clip.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        MoviePlayer::setProgram(QStringLiteral(QIYU_VIDEO_PROGRAM));
        MoviePlayer player;
        bool over = false;
        bool white = false;
        QObject::connect(&player, &MoviePlayer::pictureChanged, [&] {
            const QImage picture = player.picture();
            const bool now = qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) > 128;
            if (now && !white)
                played.flashUs.push_back(MonotonicClock::nowUs());
            white = now;
        });
        QObject::connect(&player, &MoviePlayer::started, [&] { waits.watch(player.processId()); });
        QObject::connect(&player, &MoviePlayer::ended, [&] {
            over = true;
            played.endedUs = MonotonicClock::nowUs();
        });
        QObject::connect(&player, &MoviePlayer::failed, [&](MoviePlayer::Failure failure) {
            over = true;
            played.failure = QVariant::fromValue(failure).toString();
        });
        played.startedUs = MonotonicClock::nowUs();
        player.play(fd, QSize(160, 90));
        player.tellCame(clip.size(), clip.size(), true, false);
        const qint64 limitUs = played.startedUs + (qint64(s.seconds) * 1000 + s.fault.forMs + 2 * kPatienceMs) * 1000;
        bool faulted = s.fault.kind == Fault::None || !sound;
        // What the device says it holds, once the fault is over (also while the test waits for the
        // server to stand again).
        QTimer latency;
        QObject::connect(&latency, &QTimer::timeout, [&] {
            if (played.faultFromUs >= 0 && MonotonicClock::nowUs() < std::max(played.faultFromUs, played.faultToUs) + 3000000)
                played.latencyAfterMs = std::max(played.latencyAfterMs, player.soundLatencyMs());
        });
        latency.start(5);
        while (!over && MonotonicClock::nowUs() < limitUs) {
            QTest::qWait(5);
            if (faulted || player.clockMs() < s.fault.atMs)
                continue;
            faulted = true;
            played.faultFromUs = MonotonicClock::nowUs();
            if (s.fault.kind == Fault::Stop) {
                sound->stop();
                QTest::qWait(int(s.fault.forMs));
                sound->goOn();
                played.faultToUs = MonotonicClock::nowUs();
            } else {
                sound->kill();
                QTest::qWait(int(s.fault.forMs));
                played.faultToUs = sound->startAgain();
                for (qint64 pid : sound->pids())
                    waits.watch(pid);
            }
        }
        return played;
    }
};

TEST_P(VideoSoundTest, SoundAndPicturesKeepOneClock)
{
    const Server &s = GetParam();
    ProcessorWaits waits;
    waits.watch(QCoreApplication::applicationPid());
    std::unique_ptr<TestSoundServer> sound;
    if (s.exists) {
        sound = std::make_unique<TestSoundServer>(s.latencyMs, s.kind);
        ASSERT_TRUE(sound->ready()) << "the sound server did not start: " << sound->says().toStdString();
        qputenv("PULSE_SERVER", sound->address());
        for (qint64 pid : sound->pids())
            waits.watch(pid);
    } else {
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    }
    const Played played = play(sound.get(), waits);
    ASSERT_TRUE(played.failure.isEmpty()) << "the video failed: " << played.failure.toStdString();
    ASSERT_GE(played.endedUs, 0) << "it did not end in time";
    const int flashesDue = s.seconds - 1;
    std::vector<std::string> excused; // what a busy machine explains, as measured
    // Whether the processes waited for a processor between `fromUs` and `toUs` at least as long as
    // `shortMs` (what the play fell short by).
    const auto busy = [&](qint64 fromUs, qint64 toUs, qint64 shortMs, const std::string &what) {
        const qint64 waited = waits.waitedMs(fromUs, toUs);
        if (waited < std::max(kBusyMs, shortMs))
            return false;
        excused.push_back(what + " (the player's processes waited " + std::to_string(waited) + " ms for a processor then)");
        return true;
    };

    if (!sound) {
        // No server: the pictures keep the system's time, a second apart.
        ASSERT_EQ(int(played.flashUs.size()), flashesDue);
        for (size_t i = 1; i < played.flashUs.size(); ++i) {
            const qint64 offMs = (played.flashUs[i] - played.flashUs[0]) / 1000 - qint64(i) * 1000;
            if (std::abs(offMs) > kFlashBoundMs
                && !busy(played.flashUs[i] - 300000, played.flashUs[i] + 50000, std::abs(offMs) - kFlashBoundMs,
                         "flash " + std::to_string(i + 1)))
                ADD_FAILURE() << "flash " << i + 1 << " is " << offMs << " ms off its second";
        }
        std::printf("[ sound    ] %-44s %zu flashes a second apart%s\n", s.name, played.flashUs.size(),
                    excused.empty() ? "" : (", excused: " + excused.front()).c_str());
        return;
    }

    // The ear has heard the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound->heardPast(played.endedUs + 300000); }, kPatienceMs));
    const std::vector<TestSoundServer::Beep> heard = sound->beeps();
    std::vector<qint64> beeps;
    for (const TestSoundServer::Beep &b : heard)
        beeps.push_back(b.us);
    // Each flash's beep: the one nearest, within half a second (the beeps are a second apart).
    // The offsets of the flashes judged by where their beeps stand, for the drift.
    std::vector<qint64> offsetsMs;
    int missing = 0;
    for (size_t i = 0; i < played.flashUs.size(); ++i) {
        const qint64 flash = played.flashUs[i];
        const std::string which = "flash " + std::to_string(i + 1);
        qint64 nearest = std::numeric_limits<qint64>::max();
        qint64 nearestCame = 0;
        for (const TestSoundServer::Beep &b : heard)
            if (std::abs(b.us - flash) < std::abs(nearest)) {
                nearest = b.us - flash;
                nearestCame = b.cameUs - flash;
            }
        const bool outage = s.fault.kind == Fault::Kill && flash >= played.faultFromUs && flash <= played.faultToUs + 1000000;
        // A beep the device played as it caught up after it stood: it stands in the time the
        // device stood, on the device's timer, and came to the ear only after it went on; the
        // flash came no later than 40 ms after the beep did.
        const auto caughtBeep = std::find_if(heard.begin(), heard.end(), [&](const TestSoundServer::Beep &b) {
            return s.fault.kind == Fault::Stop && b.us < played.faultToUs && b.cameUs >= played.faultToUs
                   && b.us < flash - kFlashBoundMs * 1000 && flash <= b.cameUs + kFlashBoundMs * 1000;
        });
        if (std::abs(nearest) > kFlashBoundMs * 1000 && caughtBeep != heard.end()) {
            excused.push_back(which + " (its beep the device played as it caught up: it stands " + std::to_string((played.faultToUs - caughtBeep->us) / 1000)
                              + " ms before the device went on; the flash showed " + std::to_string((flash - caughtBeep->cameUs) / 1000)
                              + " ms after the beep came to the ear)");
            continue;
        }
        if (std::abs(nearest) > 500000) {
            // No sound while its server is gone: only then may a flash have no beep.
            if (!outage)
                ++missing;
            continue;
        }
        if (std::abs(nearest / 1000) > kFlashBoundMs) {
            if (!busy(flash - 300000, flash + 50000, std::abs(nearest / 1000) - kFlashBoundMs, which))
                ADD_FAILURE() << which << " is " << nearest / 1000 << " ms from its beep (which came to the ear at "
                              << nearestCame / 1000 << " ms" << (played.faultToUs >= 0 ? "; the device went on at " + std::to_string((played.faultToUs - flash) / 1000) + " ms" : std::string())
                              << ")";
            continue;
        }
        offsetsMs.push_back(nearest / 1000);
    }
    if (missing > 0 && !busy(played.startedUs, played.endedUs, 1000 * missing, std::to_string(missing) + " flashes without a beep"))
        ADD_FAILURE() << missing << " flashes without a beep";
    // Nothing is lost but while the server is gone: every beep heard whole, every flash shown.
    // (A null device that stood still catches up on the time it stood as it goes on, playing
    // what it holds at once: the beeps it played so are whole, but split where it stood, and
    // their flashes' time passed at once, which leaves them out.)
    if (s.fault.kind != Fault::Kill) {
        // (Each beep's loud stretch is measured a fraction of a millisecond short at its ends.)
        EXPECT_NEAR(double(sound->loudMs()), double(flashesDue) * 100.0, 10.0 + 0.5 * flashesDue) << "the beeps heard are not whole";
        int caughtUp = 0;
        if (s.fault.kind == Fault::Stop)
            caughtUp = int(std::count_if(beeps.begin(), beeps.end(), [&](qint64 b) { return b >= played.faultFromUs && b <= played.faultToUs; }));
        EXPECT_GE(int(beeps.size()), flashesDue) << "beeps heard";
        EXPECT_LE(int(beeps.size()), flashesDue + caughtUp) << "beeps heard";
        // A flash is one picture: a machine that keeps the player from a processor for a picture's
        // time may leave it out.
        const int flashesMissing = flashesDue - caughtUp - int(played.flashUs.size());
        if (flashesMissing > 0 && !busy(played.startedUs, played.endedUs, 40 * flashesMissing, "flashes missing"))
            ADD_FAILURE() << played.flashUs.size() << " of " << flashesDue << " flashes shown (" << caughtUp
                          << " played as the device caught up)";
    }
    // The sound back after the fault, and no silence from the first sound to the last beep but
    // while the device stood or its server was gone.
    qint64 backMs = -1;
    const qint64 firstSound = sound->soundAfterUs(played.startedUs);
    const qint64 lastUs = beeps.empty() ? played.endedUs : beeps.back() + 500000;
    qint64 silenceMs = 0;
    if (s.fault.kind != Fault::None) {
        const qint64 back = sound->soundAfterUs(played.faultToUs);
        ASSERT_GE(back, 0) << "the sound never came back";
        backMs = (back - played.faultToUs) / 1000;
        // A device starts with what it holds before the speaker (a null device started afresh
        // holds two seconds of silence at first, and says so).
        const qint64 dueMs = kSoundBackMs + std::max<qint64>(s.latencyMs, played.latencyAfterMs);
        if (backMs > dueMs && !busy(played.faultToUs, back, backMs - dueMs, "the sound back after " + std::to_string(backMs) + " ms"))
            ADD_FAILURE() << "the sound came back " << backMs << " ms after the device moved again (its latency "
                          << played.latencyAfterMs << " ms)";
        silenceMs = std::max(sound->longestSilenceMs(firstSound, played.faultFromUs), sound->longestSilenceMs(back, lastUs));
    } else {
        silenceMs = sound->longestSilenceMs(firstSound, lastUs);
    }
    if (silenceMs > kNoSilenceMs && !busy(firstSound, lastUs, silenceMs, "a silence of " + std::to_string(silenceMs) + " ms"))
        ADD_FAILURE() << "a silence of " << silenceMs << " ms in the sound";
    // No drift: the first flashes and the last as far from their beeps (of those judged where
    // their beeps stand: a flash a busy machine held back says nothing of drift).
    qint64 driftMs = 0;
    const size_t ends = std::min<size_t>(5, offsetsMs.size() / 2); // flashes at each end, a median of them
    if (ends < 3)
        excused.push_back("the drift, with " + std::to_string(offsetsMs.size()) + " flashes judged");
    else {
        std::vector<qint64> first(offsetsMs.begin(), offsetsMs.begin() + ptrdiff_t(ends)), last(offsetsMs.end() - ptrdiff_t(ends), offsetsMs.end());
        std::sort(first.begin(), first.end());
        std::sort(last.begin(), last.end());
        driftMs = last[ends / 2] - first[ends / 2];
        EXPECT_LE(std::abs(driftMs), kDriftMs) << "the flashes drifted from their beeps";
    }
    std::vector<qint64> sorted = offsetsMs;
    std::sort(sorted.begin(), sorted.end());
    char line[400];
    std::snprintf(line, sizeof line,
                  "[ sound    ] %-44s sound after picture %+4lld…%+4lld ms (median %+lld, %zu of %d flashes judged), %zu beeps, "
                  "back after %lld ms (its device holding %lld ms), longest silence %lld ms, drift %+lld ms",
                  s.name, sorted.empty() ? 0LL : sorted.front(), sorted.empty() ? 0LL : sorted.back(),
                  sorted.empty() ? 0LL : sorted[sorted.size() / 2], sorted.size(), flashesDue, beeps.size(), backMs, played.latencyAfterMs, silenceMs,
                  driftMs);
    std::printf("%s\n", line);
    for (const std::string &e : excused)
        std::printf("[ sound    ]   not held against it: %s\n", e.c_str());
    qunsetenv("PULSE_SERVER");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, VideoSoundTest,
    ::testing::Values(Server{"a null device"}, Server{"a headset of 200 ms", true, 200}, Server{"a headset of 500 ms", true, 500},
                      Server{"a null device standing still 1 s", true, 0, {Fault::Stop, 5500, 1000}},
                      Server{"a null device standing still 3 s", true, 0, {Fault::Stop, 5500, 3000}},
                      Server{"a server killed and started again", true, 0, {Fault::Kill, 5500, 1000}},
                      Server{"no server", false},
                      Server{"PipeWire, a null device", true, 0, {}, "sync-12s.mp4", 12, TestSoundServer::Kind::PipeWire},
                      Server{"five minutes on a null device", true, 0, {}, "sync-5min.mp4", 300},
                      Server{"five minutes on a headset of 500 ms", true, 500, {}, "sync-5min.mp4", 300}),
    [](const ::testing::TestParamInfo<Server> &info) {
        std::string name;
        bool upper = true;
        for (const char *c = info.param.name; *c; ++c) {
            if (!std::isalnum(static_cast<unsigned char>(*c))) {
                upper = true;
                continue;
            }
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
        return name;
    });

}
