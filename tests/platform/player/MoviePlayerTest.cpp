// The movie player against a stand-in for its video process that says what each case's script
// says: however the process's last words and its end reach the app (the end first with its words
// still unread, a backlog longer than one read, words of the app's left unread so that the
// socket reports a reset, a fault after the last word), a process that said the video ended ends
// it as played and one that said it failed, or said nothing, ends it as unreadable. A process
// whose time stands still while it says it plays, or that floods the app, is ended.
#include "platform/core/AppConfig.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/VideoClock.h"
#include "support/ProcessWatch.h"
#include "support/UiTest.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = ProcessWatch::PatienceMs;

class MoviePlayerTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(m_copy.open());
        m_copy.write(QByteArray(1000, 'x'));
        m_copy.flush();
        MoviePlayer::setProgram(QStringLiteral(QIYU_VIDEO_STANDIN));
    }
    void TearDown() override
    {
        MoviePlayer::setProgram({});
        MoviePlayer::setProgramArguments({});
        UiTest::TearDown();
    }

    enum class Outcome { None, Played, Failed };

    // Starts `player` on the test's copy, `outcome` following how it ends.
    void start(MoviePlayer &player, Outcome &outcome)
    {
        QObject::connect(&player, &MoviePlayer::ended, [&outcome] { outcome = Outcome::Played; });
        QObject::connect(&player, &MoviePlayer::failed, [&outcome] { outcome = Outcome::Failed; });
        player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
    }
    // The stand-in acts `script` (with `more` arguments) in the players started from now on.
    static void act(const char *script, const QStringList &more = {})
    {
        MoviePlayer::setProgramArguments(QStringList{QStringLiteral("--script"), QString::fromLatin1(script)} + more);
    }
    struct Run
    {
        Outcome outcome = Outcome::None;
        int pictures = 0;
        qint64 pid = 0;
    };

    // Plays with the stand-in acting `script`; when `endFirst`, the app hears nothing until the
    // process has ended, so that it hears of the end with all its words unread.
    Run play(const char *script, bool endFirst)
    {
        MoviePlayer::setProgramArguments({QStringLiteral("--script"), QString::fromLatin1(script)});
        MoviePlayer player;
        Run run;
        QObject::connect(&player, &MoviePlayer::ended, [&] { run.outcome = Outcome::Played; });
        QObject::connect(&player, &MoviePlayer::failed, [&] { run.outcome = Outcome::Failed; });
        QObject::connect(&player, &MoviePlayer::pictureChanged, [&] { run.pictures = player.picturesShown(); });
        QObject::connect(&player, &MoviePlayer::started, [&] { run.pid = player.processId(); });
        player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
        EXPECT_NE(ProcessWatch::startedPid([&] { return run.pid; }), 0) << "it did not start";
        // Words of the app's that a process which ends at once leaves unread: the app's socket
        // then reports a reset before it gives what the process said.
        player.tellCame(1000, 1000, true, false);
        if (endFirst) {
            QElapsedTimer waited;
            waited.start();
            while (!ProcessWatch::ended(run.pid) && waited.elapsed() < kPatienceMs)
                ::usleep(1000);
        }
        QElapsedTimer waited;
        waited.start();
        while (run.outcome == Outcome::None && waited.elapsed() < kPatienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return run;
    }

    QTemporaryFile m_copy;
};

TEST_F(MoviePlayerTest, ItEndsAsItsProcessSaidWhateverTheOrderTheAppHearsItIn)
{
    const struct {
        const char *script;
        bool endFirst;
        Outcome outcome;
    } cases[] = {
        {"end-then-exit", true, Outcome::Played},      // the end heard before the last words
        {"end-then-exit", false, Outcome::Played},     // as it comes
        {"end-once-heard", false, Outcome::Played},    // the last words heard before the end
        {"backlog-then-end", true, Outcome::Played},   // more words than one read, the end first
        {"backlog-then-end", false, Outcome::Played},
        {"fault-after-last-word", true, Outcome::Played},
        {"fault-after-last-word", false, Outcome::Played},
        {"failed", true, Outcome::Failed},
        {"failed", false, Outcome::Failed},
        {"end-without-a-word", true, Outcome::Failed},
        {"fault-without-a-word", true, Outcome::Failed},
        {"fault-without-a-word", false, Outcome::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.script) + (c.endFirst ? ", its end heard first" : ", heard as it comes"));
        const Run run = play(c.script, c.endFirst);
        EXPECT_EQ(int(run.outcome), int(c.outcome));
        // What it showed before it ended is shown, whichever the app heard first.
        if (c.outcome == Outcome::Played || std::string(c.script).find("without") != std::string::npos)
            EXPECT_EQ(run.pictures, 1);
        EXPECT_TRUE(ProcessWatch::ended(run.pid) || QTest::qWaitFor([&] { return ProcessWatch::ended(run.pid); }, kPatienceMs));
    }
}

// Each picture is copied out of its slot into the picture shown before the last where nothing
// else holds it, so that playing allocates no picture after the first two; a picture kept by
// whoever took it is never written over.
TEST_F(MoviePlayerTest, PicturesAreCopiedIntoPicturesNoLongerShown)
{
    MoviePlayer::setProgramArguments({QStringLiteral("--script"), QStringLiteral("pictures")});
    MoviePlayer player;
    bool over = false;
    QList<QRgb> colours;
    QSet<qint64> images; // each image's own number, which stays as it is filled again
    QImage kept;
    QObject::connect(&player, &MoviePlayer::ended, [&] { over = true; });
    QObject::connect(&player, &MoviePlayer::failed, [&] { over = true; });
    QObject::connect(&player, &MoviePlayer::pictureChanged, [&] {
        const QImage picture = player.picture();
        colours << picture.pixel(0, 0);
        images.insert(picture.cacheKey() >> 32);
        if (colours.size() == 4)
            kept = picture;
    });
    player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
    player.tellCame(1000, 1000, true, false);
    ASSERT_TRUE(ProcessWatch::waitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return over;
    }));
    ASSERT_EQ(colours.size(), 10);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(colours[i], qRgb(i * 16, i * 16, i * 16)) << "picture " << i;
    // Two, and the one kept, which the next but one could not be written into.
    EXPECT_EQ(images.size(), 3);
    EXPECT_EQ(kept.pixel(0, 0), qRgb(48, 48, 48));
}

// Its words say nothing of progress: a process that sends nothing while it may (slots free, the
// bytes it needs) for StillMs of its own time is stuck and is ended; waiting for bytes, or moving
// on, is no fault however long it lasts. (The stand-in says a word for each of the app's; the
// app's clock moves a tenth of a second at a time, once the stand-in has answered.) A process that floods the app, has more
// threads than decoding needs, or burns the processor while it says it waits for bytes is ended.
TEST_F(MoviePlayerTest, AProcessThatStandsStillOrFloodsTheAppIsEnded)
{
    EXPECT_EQ(MoviePlayer::StillMs, 5000);
    const struct {
        const char *script;
        Outcome outcome;
    } cases[] = {
        {"still", Outcome::Failed},
        {"awaiting", Outcome::None},
        {"moving", Outcome::None},
        {"flood", Outcome::Failed},
        // More threads than decoding needs: at its first look. Burning the processor while it
        // says it waits for bytes: once it has burnt BurntAwaitingMs.
        {"many-threads", Outcome::Failed},
        {"burns-awaiting", Outcome::Failed},
    };
    // The stand-in counts the words it has answered in its statuses' peak memory, above this.
    constexpr qint64 kHeardCountBaseKb = qint64(1) << 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        act(c.script);
        MoviePlayer player;
        Outcome outcome = Outcome::None;
        qint64 pid = 0;
        QObject::connect(&player, &MoviePlayer::started, [&] { pid = player.processId(); });
        start(player, outcome);
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return pid != 0; }, ProcessWatch::RealLimitMs)); // its start is the system's time
        // The stand-in makes its threads in real time: the app's clock moves only once the
        // kernel counts them, so that its first look must see them.
        if (std::string(c.script) == "many-threads")
            ASSERT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::threadsOf(pid) > VideoWire::MostThreads; }))
                << "the stand-in made " << ProcessWatch::threadsOf(pid) << " threads";
        qint64 endedAfterMs = -1;
        // A process that burns has burnt its allowance only once it had the processor for it: on
        // a busy machine that takes longer than the app's clock runs here, so its clock runs on
        // until the process has had the processor time (or the suite's patience is out).
        const bool burns = std::string(c.script) == "burns-awaiting";
        QElapsedTimer patience;
        patience.start();
        const auto mayBurnMore = [&] {
            return burns && ProcessWatch::processorMsOf(pid) < MoviePlayer::BurntAwaitingMs + 1000 && patience.elapsed() < ProcessWatch::PatienceMs;
        };
        // Each word is answered (but in a flood) before the app's clock moves, however slowly a
        // busy machine runs the stand-in: it has said on the app's clock all it would say on the
        // reader's, and it has run since the app's last look.
        const bool answers = std::string(c.script) != "flood";
        qint64 told = 0;
        // A flood is ended as its words come, on no clock of the app's.
        if (!answers)
            ProcessWatch::waitUntil([&] { return outcome != Outcome::None; });
        for (qint64 moved = 0; (moved <= 2 * MoviePlayer::StillMs || mayBurnMore()) && outcome == Outcome::None; moved += 100) {
            player.tellCame(1000, 1000, true, false);
            ++told;
            if (answers)
                ASSERT_TRUE(ProcessWatch::waitUntil([&] { return outcome != Outcome::None || player.peakMemoryKb() >= kHeardCountBaseKb + told; }))
                    << "no answer to word " << told;
            clock.advance(100);
            if (outcome != Outcome::None)
                endedAfterMs = moved;
        }
        EXPECT_EQ(int(outcome), int(c.outcome));
        if (std::string(c.script) == "still") // not before StillMs of its own time
            EXPECT_GE(endedAfterMs, MoviePlayer::StillMs - 100);
        if (std::string(c.script) == "many-threads") {
            EXPECT_EQ(endedAfterMs, 0) << "not ended at the app's first look";
            EXPECT_EQ(player.looksPastThreads(), 1);
        }
        EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid) || outcome == Outcome::None; }))
            << "the process outlived its player";
    }
}

// Headway is what the app sees, never what the process says of itself: one that burns its
// processor while it says that it decodes frame after frame, and hands nothing on, is ended as
// stuck; so is one whose eight threads spin on its one processor, each waiting seven eighths of the
// time behind the others (a process's own threads queueing behind each other excuse nothing), and
// one that burns while the reader has paused it (it has nothing to do). Pinned to one processor
// its own time is at least the processor time it has had, so it is judged by that: ended once it
// has burnt StillMs, and a second for the watch's looks, since it showed its picture; not before
// it has burnt about StillMs. The watch runs on the real clock here, as the process's figures are
// real. (Before, the first and the last were never ended, and the second only after about eight
// times StillMs.)
TEST_F(MoviePlayerTest, BurningWithoutHeadwayIsEndedWhateverItSaysOfItself)
{
    const struct {
        const char *name;
        int burning;
        bool saysDecodes;
        bool paused;
        int soundEveryMs = 0; // a frame of sound this often
        int soundJumpMs = 0;  // each said to lie this far past the last (0: at its true place)
    } cases[] = {
        {"it says it decodes on", 2, true, false},
        {"as many threads as it may have spin on one processor", VideoWire::MostPlayingThreads, false, false},
        {"paused by the reader", 2, false, true},
        // Sound is headway by what its bytes carry, not by the place it says: a frame four times a
        // second, each said a second past the last (before, each was headway), or a hundred a
        // second at their true places (before, a millisecond of them was).
        {"a frame of sound at a time, its place jumping ahead", 1, false, false, 250, 1000},
        {"a frame of sound at a time, at its true place", 1, false, false, 10, 0},
    };
    Scheduler::setCurrent(nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        act("burns", {QStringLiteral("--burning"), QString::number(c.burning), QStringLiteral("--says-decodes"),
                      QString::number(c.saysDecodes ? 1 : 0), QStringLiteral("--sound-every-ms"), QString::number(c.soundEveryMs),
                      QStringLiteral("--sound-jump-ms"), QString::number(c.soundJumpMs)});
        MoviePlayer player;
        Outcome outcome = Outcome::None;
        qint64 pid = 0;
        qint64 burntAtItsEnd = -1;
        QObject::connect(&player, &MoviePlayer::started, [&] { pid = player.processId(); });
        // What it had burnt when it was ended (read before it is reaped).
        QObject::connect(&player, &MoviePlayer::failed, [&] { burntAtItsEnd = ProcessWatch::processorMsOf(pid); });
        start(player, outcome);
        player.tellCame(1000, 1000, true, false);
        // Judged once every one of its threads burns and its picture has shown.
        ASSERT_TRUE(ProcessWatch::waitUntil([&] {
            return outcome != Outcome::None || (pid != 0 && player.picturesShown() == 1 && ProcessWatch::threadsOf(pid) >= c.burning);
        }, ProcessWatch::RealLimitMs));
        ASSERT_EQ(int(outcome), int(Outcome::None)) << "ended before its threads burnt";
        player.setPaused(c.paused);
        const qint64 from = ProcessWatch::processorMsOf(pid);
        const qint64 allowance = MoviePlayer::StillMs + 1000;
        qint64 burnt = 0;
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            if (outcome == Outcome::None)
                burnt = ProcessWatch::processorMsOf(pid) - from;
            return outcome != Outcome::None || burnt >= allowance;
        }, ProcessWatch::RealLimitMs)) << "it had " << burnt << " ms of its processor";
        EXPECT_EQ(int(outcome), int(Outcome::Failed)) << "still running after burning " << burnt << " ms";
        if (outcome == Outcome::Failed) {
            EXPECT_GE(burntAtItsEnd - from, MoviePlayer::StillMs - 1000) << "ended before its allowance";
            std::printf("[ burns    ] %s: ended after %lld ms of its processor\n", c.name, burntAtItsEnd - from);
        }
        EXPECT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::ended(pid); })) << "the process outlived its player";
    }
}

// While a process may make no headway (paused, its slots held), what it burns counts against it
// over the processors it may use, once it burns a tenth of one processor or more: on a machine of
// many processors as on one of two. Its words four times a second are no burning. (Before, the
// share was of all its processors: on sixteen, one that burnt a whole processor counted nothing,
// for good.)
TEST(MoviePlayerWatch, WhatAWaitingProcessBurnsCountsOnAMachineOfAnySize)
{
    const struct {
        const char *name;
        qint64 ran, passed;
        int processors;
        qint64 counted;
    } cases[] = {
        {"its words, on one processor", 1, 100, 1, 0},
        {"its words, on sixteen", 1, 100, 16, 0},
        {"a whole processor, of one", 100, 100, 1, 100},
        {"a whole processor, of two", 100, 100, 2, 50},
        {"a whole processor, of sixteen", 100, 100, 16, 6},
        {"a fifth of a processor, of sixteen", 20, 100, 16, 1},
        {"four whole processors, of sixty-four", 400, 100, 64, 6},
        {"every processor, of eight", 800, 100, 8, 100},
        {"no processor told: one", 100, 100, 0, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MoviePlayer::burntWhileWaitingMs(c.ran, c.passed, c.processors), c.counted);
    }
}

// What the process said while the app was busy elsewhere was said: the app reads it before it
// judges the process silent. (Before, an app whose main thread was held for a couple of seconds
// found the words of a good process waiting unread, took it for hung and ended its video.)
TEST_F(MoviePlayerTest, WordsTheAppHasNotReadYetAreNoSilence)
{
    act("says-then-stops");
    MoviePlayer player;
    Outcome outcome = Outcome::None;
    qint64 pid = 0;
    QObject::connect(&player, &MoviePlayer::started, [&] { pid = player.processId(); });
    start(player, outcome);
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return pid != 0 && player.picturesShown() == 1; }, ProcessWatch::RealLimitMs));
    // The process answers and stops; the app reads nothing meanwhile, its clock standing.
    player.tellCame(500, 1000, false, false);
    QElapsedTimer patience;
    patience.start();
    while (ProcessWatch::statFields(pid).value(0) != "T" && patience.elapsed() < kPatienceMs)
        ::usleep(1000);
    ASSERT_EQ(ProcessWatch::statFields(pid).value(0), "T") << "the stand-in never said its word";
    // Its word waits unread in the socket: at the first look the app reads it and counts the
    // silence from there, so that the looks of the next SilentMs find it within bounds.
    clock.advance(MoviePlayer::SilentMs + MoviePlayer::WatchEveryMs);
    EXPECT_EQ(int(outcome), int(Outcome::None)) << "a word waiting unread was taken for silence";
    EXPECT_TRUE(player.isAwaiting()) << "its word was not read";
    ::kill(pid_t(pid), SIGCONT);
}

// A process that hands a picture on awaits no bytes: the player stops standing at once, not at
// the process's next status a quarter of a second later (the loading wheel turned on over the
// pictures meanwhile).
TEST_F(MoviePlayerTest, APictureHandedOnEndsTheWaitForBytes)
{
    MoviePlayer::setProgramArguments({QStringLiteral("--script"), QStringLiteral("awaiting-then-moving")});
    MoviePlayer player;
    player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
    player.tellCame(500, 1000, false, false);
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return player.isAwaiting(); })) << "the process's word that it awaits bytes";
    player.tellCame(1000, 1000, true, false);
    EXPECT_TRUE(ProcessWatch::waitUntil([&] { return !player.isAwaiting(); }))
        << "the player still awaits bytes after the process handed a picture on";
}

// The process sends pictures ahead of their time; the app shows each when its own clock reaches
// the picture's time (the first of the place at once), in order, also when the process stops
// after sending them, and plays to its end only once the last it was sent has shown. (The
// stand-in's pictures: 0 ms and then 300, 600 and 900 ms, sent at once; without sound the app's
// clock is the system's.)
TEST_F(MoviePlayerTest, PicturesSentAheadShowAtTheirTimeOnTheAppsClock)
{
    const struct {
        const char *script;
        bool ends;
    } cases[] = {{"ahead", true}, {"ahead-then-stopped", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        MoviePlayer::setProgramArguments({QStringLiteral("--script"), QString::fromLatin1(c.script)});
        MoviePlayer player;
        Outcome outcome = Outcome::None;
        // Each picture shown: which (by its grey), and where the app's clock stood.
        std::vector<std::pair<int, qint64>> shown;
        int lastAtTheEnd = -1;
        QObject::connect(&player, &MoviePlayer::pictureChanged, [&] {
            const int grey = qGray(player.picture().pixel(0, 0));
            shown.emplace_back(grey == 0x80 ? 0 : grey / 0x20, player.clockMs());
        });
        QObject::connect(&player, &MoviePlayer::ended, [&] {
            outcome = Outcome::Played;
            lastAtTheEnd = shown.empty() ? -1 : shown.back().first;
        });
        QObject::connect(&player, &MoviePlayer::failed, [&] { outcome = Outcome::Failed; });
        qint64 pid = 0;
        QObject::connect(&player, &MoviePlayer::started, [&] { pid = player.processId(); });
        player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return pid != 0; }, ProcessWatch::RealLimitMs)); // its start is the system's time
        player.tellCame(1000, 1000, true, false);
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            return outcome != Outcome::None || (!c.ends && !shown.empty() && shown.back().first == 3);
        }));
        EXPECT_EQ(int(outcome), int(c.ends ? Outcome::Played : Outcome::None));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().first, 0);
        EXPECT_EQ(shown.back().first, 3) << "the last picture sent never showed";
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].second, shown[i].first * 300) << "picture " << shown[i].first << " showed before its time";
            if (i > 0)
                EXPECT_GT(shown[i].first, shown[i - 1].first) << "out of order";
        }
        if (c.ends)
            EXPECT_EQ(lastAtTheEnd, 3) << "it ended before its last picture showed";
    }
}

// Nothing the app says is lost when the process does not read for a while: seeks by the hundred
// (a reader dragging the bar) while its socket is full wait their turn, the newest replacing an
// older one not yet sent, and the process hears the last: it answers it, and the player stands
// there and plays to the end. (Before, a full socket dropped them silently after some 280 small
// messages, and the player waited for an answer to a seek the process never heard of.)
TEST_F(MoviePlayerTest, NothingTheAppSaysIsLostWhileItsProcessDoesNotRead)
{
    constexpr int kSeeks = 2000;
    constexpr int kApartMs = 4;
    // The stand-in reads until it hears the last seek, however long the app takes to say it.
    act("deaf-then-answers", {QStringLiteral("--last-seek"), QString::number(kSeeks * kApartMs)});
    MoviePlayer player;
    Outcome outcome = Outcome::None;
    qint64 pid = 0;
    QObject::connect(&player, &MoviePlayer::started, [&] { pid = player.processId(); });
    start(player, outcome);
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return pid != 0 && player.isOpened(); }, ProcessWatch::RealLimitMs));
    for (int i = 1; i <= kSeeks; ++i) {
        player.tellCame(1000, 1000, true, false);
        player.seek(i * kApartMs);
    }
    EXPECT_TRUE(player.isSeeking());
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return outcome != Outcome::None; }));
    EXPECT_EQ(int(outcome), int(Outcome::Played));
    EXPECT_FALSE(player.isSeeking());
    EXPECT_EQ(player.position(), kSeeks * kApartMs);
}

// The window answers at once whatever the process's threads do: pinned with it to two processors,
// a process whose every thread (as many as it may have) burns the processor runs each of them
// below the window's priority and in the window's session (the kernel's scheduling group), and
// the app's main thread never waits on it: between two turns of its event loop the main thread
// sleeps only until its next timer, and otherwise runs or stands ready to run. What it stood ready
// and waited for a processor is the machine's doing (other work beside the test, or the process's
// threads, which the kernel weighs below the window), counted by the kernel for that thread and
// that turn alone; any other part of a turn of 300 ms or more is the app holding its window up.
// Kept busy meanwhile, the main thread never sleeps: a wait on the process, however short,
// shows as time it neither ran nor stood ready, which no load on the processors adds.
TEST_F(MoviePlayerTest, TheWindowAnswersWhateverTheProcessesThreadsDo)
{
    // Every thread of the app, and what it starts, on the first two processors it may use.
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    const auto pinAll = [](const cpu_set_t &set) {
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ::sched_setaffinity(pid_t(task.toInt()), sizeof set, &set);
    };
    // How long the calling thread has stood ready to run and waited for a processor, all told (ns).
    const auto waitedForAProcessorNs = [] {
        QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
        return schedstat.open(QIODevice::ReadOnly) ? schedstat.readAll().simplified().split(' ').value(1).toLongLong() : -1;
    };
    // How long the calling thread has run, and stood ready and waited, all told (ns).
    const auto ranAndWaitedNs = [] {
        QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!schedstat.open(QIODevice::ReadOnly))
            return std::pair<qint64, qint64>(-1, -1);
        const QList<QByteArray> fields = schedstat.readAll().simplified().split(' ');
        return std::pair<qint64, qint64>(fields.value(0).toLongLong(), fields.value(1).toLongLong());
    };
    ASSERT_GE(waitedForAProcessorNs(), 0) << "the kernel does not count a thread's waits for a processor";
    pinAll(two);
    MoviePlayer::setProgramArguments({QStringLiteral("--script"), QStringLiteral("spinners")});
    {
        MoviePlayer player;
        qint64 pid = 0;
        QObject::connect(&player, &MoviePlayer::started, [&] { pid = player.processId(); });
        player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return pid != 0; }, ProcessWatch::RealLimitMs));
        // Its threads stand and burn, every one of them below the window's priority (the process
        // lowers itself as it starts).
        ASSERT_TRUE(ProcessWatch::waitUntil([&] { return ProcessWatch::threadsOf(pid) == VideoWire::MostThreads; }));
        errno = 0;
        const int windowNice = ::getpriority(PRIO_PROCESS, 0);
        ASSERT_EQ(errno, 0);
        QString above;
        EXPECT_TRUE(ProcessWatch::waitUntil([&] {
            above.clear();
            for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                errno = 0;
                const int nice = ::getpriority(PRIO_PROCESS, id_t(task.toInt()));
                if (errno == 0 && nice <= windowNice)
                    above += QStringLiteral(" %1 (nice %2)").arg(task).arg(nice);
            }
            return above.isEmpty();
        })) << "threads not below the window's nice " << windowNice << ":" << above.toStdString();
        EXPECT_EQ(::getsid(pid_t(pid)), ::getsid(0)) << "the process is in a scheduling group of its own";

        // Kept busy with work of its own (a timer due at every turn), the main thread has nothing
        // to sleep for in its event loop: it runs or stands ready to run for the whole count, and
        // any time it spent otherwise (asleep on something) is the app waiting on the process,
        // however short each wait and however busy the machine.
        QTimer busy;
        QObject::connect(&busy, &QTimer::timeout, [] {});
        busy.start(0);
        QElapsedTimer wall;
        wall.start();
        const std::pair<qint64, qint64> before = ranAndWaitedNs();
        QElapsedTimer since;
        qint64 waitedNs = waitedForAProcessorNs();
        qint64 longestMs = 0;
        qint64 itsWaitMs = 0;
        qint64 longestUnexplainedMs = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 turnMs = since.restart();
            const qint64 nowNs = waitedForAProcessorNs();
            const qint64 waitedMs = (nowNs - std::exchange(waitedNs, nowNs)) / 1000000;
            if (turnMs > longestMs) {
                longestMs = turnMs;
                itsWaitMs = waitedMs;
            }
            longestUnexplainedMs = std::max(longestUnexplainedMs, turnMs - waitedMs);
            player.tellCame(1000, 1000, true, false);
        });
        since.start();
        tick.start(10);
        QTest::qWait(3000);
        const std::pair<qint64, qint64> after = ranAndWaitedNs();
        const qint64 asleepMs = (wall.nsecsElapsed() - (after.first - before.first) - (after.second - before.second)) / 1000000;
        tick.stop();
        busy.stop();
        std::printf("[ window   ] beside %d burning threads: its longest turn %lld ms, of which it waited %lld ms for a processor; "
                    "the longest part of a turn not spent waiting for one %lld ms\n",
                    VideoWire::MostThreads, longestMs, itsWaitMs, longestUnexplainedMs);
        EXPECT_LT(longestUnexplainedMs, 300);
        std::printf("[ window   ] of %lld ms, asleep %lld ms\n", qint64(wall.elapsed()), asleepMs);
        EXPECT_LT(asleepMs, 100) << "the main thread waited on something";
        EXPECT_FALSE(ProcessWatch::ended(pid)) << "the process ended before the window's turns were counted";
    }
    pinAll(all);
}

// QIYU_VIDEO_MEMORY_MB sets the process's data limit, at most 600 MB; a value that is no positive
// number keeps 600. The process is started with that limit (the system holds it to it).
TEST_F(MoviePlayerTest, TheMemorySettingLimitsTheProcess)
{
    const struct {
        const char *value;
        qint64 limitMb;
    } cases[] = {
        {nullptr, 600}, {"100", 100}, {" 200 ", 200}, {"600", 600}, {"900", 600}, {"0", 600},
        {"-5", 600},    {"lots", 600}, {"", 600},    {"12abc", 600}, {"30", 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        if (c.value)
            qputenv("QIYU_VIDEO_MEMORY_MB", c.value);
        else
            qunsetenv("QIYU_VIDEO_MEMORY_MB");
        AppConfig::instance().reset();
        EXPECT_EQ(MoviePlayer::configuredMemoryLimitMb(), c.limitMb);
    }
#ifndef QIYU_SANITIZED
    qputenv("QIYU_VIDEO_MEMORY_MB", "100");
    AppConfig::instance().reset();
    MoviePlayer::setProgramArguments({QStringLiteral("--script"), QStringLiteral("awaiting")});
    MoviePlayer player;
    player.play(::open(m_copy.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC), QSize(16, 16));
    ASSERT_TRUE(ProcessWatch::waitUntil([&] { return player.processId() != 0; }));
    QFile limits(QStringLiteral("/proc/%1/limits").arg(player.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QByteArray text = limits.readAll();
    EXPECT_TRUE(text.mid(text.indexOf("Max data size"), 80).simplified().startsWith("Max data size 104857600 104857600"))
        << text.constData();
    EXPECT_EQ(player.memoryLimitMb(), 100);
#endif
    qunsetenv("QIYU_VIDEO_MEMORY_MB");
    AppConfig::instance().reset();
}

// A seek near the download front: the process said it awaited bytes; on its way to the seek's
// place it decodes (from a key picture far before it), burning the processor for twice
// BurntAwaitingMs, and says of that place that it awaits nothing. What it awaited before the seek
// is no wait at the new place: the player neither ends it for burning while it awaits bytes nor
// turns the wheel for bytes, and plays on once it stands there. (Before, the word that it awaited
// bytes stayed through the seek, and a good video was ended a second after the seek.)
TEST_F(MoviePlayerTest, AWaitForBytesEndsWithASeek)
{
    act("seek-on-its-way");
    MoviePlayer player;
    Outcome outcome = Outcome::None;
    start(player, outcome);
    // A word of the app's every tenth of a second, which it answers.
    QElapsedTimer told;
    ASSERT_TRUE(waitAsTimePasses([&] {
        if (!told.isValid() || told.elapsed() >= 100) {
            player.tellCame(500, 1000, false, false);
            told.start();
        }
        return player.isAwaiting() && player.picturesShown() == 1;
    }, ProcessWatch::RealLimitMs)) << "its word that it awaits bytes";
    player.seek(300);
    EXPECT_TRUE(waitAsTimePasses([&] { return outcome != Outcome::None || (!player.isSeeking() && player.picturesShown() == 2); },
                                 ProcessWatch::RealLimitMs));
    EXPECT_EQ(int(outcome), int(Outcome::None)) << "a good video was ended";
    EXPECT_FALSE(player.isSeeking());
    EXPECT_EQ(player.picturesShown(), 2);
    EXPECT_FALSE(player.isAwaiting());
}

// A seek the process takes and never answers while it neither decodes nor awaits bytes is no
// headway: it is ended as stuck after SeekStillMs of its own time (the way to a seek's place may
// take long). One that awaits the bytes of the seek's place, and says so of that place, waits
// without fault; one that answers after more than StillMs of its own time (a heavy video whose
// pictures to start from are far apart) plays on from the place. (Before, a seek not answered kept
// the player seeking for ever, and then one that took 5 s ended the video.) The app's clock moves a
// tenth of a second only once the process has answered the app's last word, so that however
// slowly a busy machine runs it, it has said on the app's clock all it would say on the reader's.
TEST_F(MoviePlayerTest, ASeekNeverAnsweredIsNoHeadway)
{
    // The stand-in counts the words it has answered in its statuses' peak memory, above this.
    constexpr qint64 kHeardCountBaseKb = qint64(1) << 40;
    const struct {
        const char *script;
        Outcome outcome;
        qint64 answerAfterMs; // of its own time, where the test lets it answer (else never)
    } cases[] = {
        {"seek-unanswered", Outcome::Failed, -1},
        {"seek-awaits-bytes", Outcome::None, -1},
        {"seek-answered-late", Outcome::None, MoviePlayer::StillMs + 2000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        act(c.script);
        MoviePlayer player;
        Outcome outcome = Outcome::None;
        start(player, outcome);
        ASSERT_TRUE(ProcessWatch::waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return player.isOpened();
        }, ProcessWatch::RealLimitMs));
        player.seek(5000);
        const qint64 ownAtSeek = player.ownTimeMs();
        qint64 ownMovedMs = 0; // the process's own time since the seek, before the clock's last move
        qint64 answered = 0;
        QElapsedTimer real;
        real.start();
        while (outcome == Outcome::None && ownMovedMs <= 2 * MoviePlayer::SeekStillMs) {
            ASSERT_LT(real.elapsed(), 4 * ProcessWatch::RealLimitMs) << "its own time stood still";
            // 2000 bytes came: the word on which the stand-in answers its seek.
            const bool letAnswer = c.answerAfterMs >= 0 && ownMovedMs >= c.answerAfterMs;
            player.tellCame(letAnswer ? 2000 : 1000, letAnswer ? 2000 : 1000, true, false);
            ++answered;
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome != Outcome::None || player.peakMemoryKb() >= kHeardCountBaseKb + answered; },
                                        ProcessWatch::RealLimitMs))
                << "no answer to word " << answered;
            if (outcome != Outcome::None || (letAnswer && !player.isSeeking()))
                break;
            ownMovedMs = player.ownTimeMs() - ownAtSeek;
            clock.advance(100);
        }
        EXPECT_EQ(int(outcome), int(c.outcome));
        if (c.outcome == Outcome::Failed) {
            EXPECT_GE(ownMovedMs, MoviePlayer::SeekStillMs - 100);
        } else if (c.answerAfterMs >= 0) {
            EXPECT_FALSE(player.isSeeking()) << "the seek was never answered";
            EXPECT_GE(ownMovedMs, c.answerAfterMs);
        } else {
            EXPECT_TRUE(player.isSeeking());
        }
    }
}

// What the app says waits for a process that does not read, bounded: a slot given back waits at
// most once, and a process that fills a slot whose giving back it cannot have heard of yet (it is
// still in the app's outbox) breaks the wire and is ended. (Before, a process that went on
// filling slots while the app sought made the app queue a release for each, hundreds a second,
// for ever.)
TEST_F(MoviePlayerTest, AProcessThatFillsSlotsItWasNotGivenIsEnded)
{
    act("refills-unheard");
    MoviePlayer player;
    Outcome outcome = Outcome::None;
    start(player, outcome);
    player.tellCame(1000, 1000, true, false);
    ASSERT_TRUE(ProcessWatch::waitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return player.picturesShown() == 1;
    }, ProcessWatch::RealLimitMs));
    player.seek(500);
    EXPECT_TRUE(waitAsTimePasses([&] { return outcome != Outcome::None; }, ProcessWatch::PatienceMs))
        << "the app went on queueing what the process does not read";
    EXPECT_EQ(int(outcome), int(Outcome::Failed));
}

// Without sound, while the process awaits bytes with no picture left to show, the time shown
// stands where the last picture lasts (40 ms after it), however long the wait: never a time the
// pictures have not reached, and no jump back when the next comes. (Before, it ran on by the
// system's clock, and went back by the wait when the next picture came.) An app that a busy
// machine lets show the last picture late has let its clock run past it meanwhile, and the clock
// goes back for no picture: the time then stands where it was when the picture showed, which is
// at most the real time since the play was started.
TEST_F(MoviePlayerTest, WithoutSoundTheTimeStandsWhileAPictureIsAwaited)
{
    act("pictures-then-awaiting");
    MoviePlayer player;
    Outcome outcome = Outcome::None;
    std::vector<qint64> times;
    QObject::connect(&player, &MoviePlayer::positionChanged, [&](qint64 ms) { times.push_back(ms); });
    qint64 furthestShownMs = -1;
    // The clock begins with the first picture, after the start: what it can have run to by the
    // time the last picture showed.
    QElapsedTimer sinceStart;
    qint64 standsAtMostMs = -1;
    QObject::connect(&player, &MoviePlayer::pictureChanged, [&] {
        const int grey = qGray(player.picture().pixel(0, 0));
        const qint64 shownMs = grey == 0x80 ? 0 : grey / 0x20 * 40;
        if (shownMs == 80 && standsAtMostMs < 0)
            standsAtMostMs = std::max<qint64>(120, sinceStart.elapsed());
        furthestShownMs = std::max(furthestShownMs, shownMs);
    });
    sinceStart.start();
    start(player, outcome);
    // It awaits bytes once the pictures sent have shown (it says so to each word of the app's, a
    // word every tenth of a second); then the wait lasts (in real time: the clock without sound is
    // the system's) well past the 250 ms after which a late picture would move the clock back, and
    // so long that a clock running on through it would pass where it may stand by as much.
    QElapsedTimer awaited;
    QElapsedTimer told;
    ASSERT_TRUE(waitAsTimePasses([&] {
        if (!told.isValid() || told.elapsed() >= 100) {
            player.tellCame(500, 1000, false, false);
            told.start();
        }
        if (!awaited.isValid() && player.isAwaiting() && furthestShownMs == 80)
            awaited.start();
        return awaited.isValid() && awaited.elapsed() >= 3 * VideoClock::LateUs / 1000 + standsAtMostMs;
    }, ProcessWatch::RealLimitMs));
    ASSERT_FALSE(times.empty());
    EXPECT_LE(*std::max_element(times.begin(), times.end()), standsAtMostMs) << "the time ran past the pictures";
    player.tellCame(1000, 1000, true, false);
    EXPECT_TRUE(waitAsTimePasses([&] { return outcome != Outcome::None; }, ProcessWatch::PatienceMs));
    EXPECT_EQ(int(outcome), int(Outcome::Played));
    EXPECT_EQ(furthestShownMs, 120);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i], times[i - 1]) << "the time went back from " << times[i - 1] << " to " << times[i];
}


// The app finds its video program beside it in the build folder and in libexec/qiyu beside its
// bin folder when installed; a file there that cannot be run, or a folder of that name, is not it.
TEST(MoviePlayerProgram, FoundBesideTheAppOrWhereTheInstallationPutsIt)
{
    struct Case {
        const char *what;
        QStringList programs;   // written, runnable
        QStringList notRunnable; // written without the right to run
        QStringList folders;    // made as folders named like the program
        QString expected;       // relative to the root; empty for none
    };
    const Case cases[] = {
        {"the build folder", {"build/qiyu-video"}, {}, {}, "build/qiyu-video"},
        {"an installation", {"usr/libexec/qiyu/qiyu-video"}, {}, {}, "usr/libexec/qiyu/qiyu-video"},
        {"both: the one beside the app", {"usr/bin/qiyu-video", "usr/libexec/qiyu/qiyu-video"}, {}, {}, "usr/bin/qiyu-video"},
        {"installed, not runnable", {}, {"usr/libexec/qiyu/qiyu-video"}, {}, ""},
        {"beside, not runnable", {"usr/libexec/qiyu/qiyu-video"}, {"usr/bin/qiyu-video"}, {}, "usr/libexec/qiyu/qiyu-video"},
        {"a folder of its name", {}, {}, {"usr/bin/qiyu-video", "usr/libexec/qiyu/qiyu-video"}, ""},
        {"in another installation's libexec", {"usr/local/libexec/qiyu/qiyu-video"}, {}, {}, ""},
        {"nowhere", {}, {}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const auto write = [&](const QString &relative, QFile::Permissions permissions) {
            const QString path = root.filePath(relative);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            ASSERT_TRUE(file.setPermissions(permissions));
        };
        for (const QString &p : c.programs)
            write(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &p : c.notRunnable)
            write(p, QFile::ReadOwner | QFile::WriteOwner);
        for (const QString &f : c.folders)
            ASSERT_TRUE(QDir().mkpath(root.filePath(f)));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("build"))));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/bin"))));
        const QString appFolder = root.filePath(c.programs.value(0).startsWith(u"build") ? QStringLiteral("build")
                                                                                         : QStringLiteral("usr/bin"));
        const QString expected = c.expected.isEmpty() ? QString() : root.filePath(c.expected);
        EXPECT_EQ(MoviePlayer::programFor(appFolder), expected);
    }
}

}
