// A video's sound stream on a sound server the test starts, as the player drives it: a pause or a
// play given while a new stream connects holds once it stands (the server says the stream is
// corked, and nothing is heard; or it plays); the app leaves the server alone once no video wants
// sound (its connection gone, its sound thread asleep); and the app ends cleanly with a stream
// playing, its player closed just before or still open (a program of its own ends so).
#include "platform/player/VideoSound.h"
#include "platform/player/wire/MonotonicClock.h"
#include "platform/player/wire/VideoWire.h"
#include "support/ProcessWatch.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

constexpr int kStreamPatienceMs = ProcessWatch::PatienceMs;
const QString kAppName = QStringLiteral("栖屿");

// `seconds` of a tone (loud, or as loud as `amplitude`; 0: silence), as the video process sends sound.
QByteArray tone(double seconds, int amplitude = 12000)
{
    const int frames = int(seconds * VideoWire::SoundFormat::Rate);
    QByteArray pcm(frames * VideoWire::SoundFormat::BytesPerFrame, '\0');
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; amplitude > 0 && i < frames; ++i) {
        const auto s = qint16(amplitude * std::sin(2 * M_PI * 440.0 * i / VideoWire::SoundFormat::Rate));
        samples[2 * i] = s;
        samples[2 * i + 1] = s;
    }
    return pcm;
}

// The sound thread of this process (libpulse's loop, named so), and how often it has left a
// processor so far (each wake-up ends in one).
qint64 soundThreadSwitches()
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "video sound")
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        qint64 switches = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        return switches;
    }
    return -1;
}

class VideoSoundStream : public ::testing::TestWithParam<TestSoundServer::Kind>
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<TestSoundServer>(GetParam());
        ASSERT_TRUE(m_server->ready()) << "the sound server did not start: " << m_server->says().toStdString();
        qputenv("PULSE_SERVER", m_server->address());
    }
    void TearDown() override
    {
        qunsetenv("PULSE_SERVER");
        m_server.reset();
    }
    // A sound whose stream stands on the server (a moment of silence played).
    std::unique_ptr<VideoSound> standingSound()
    {
        auto sound = std::make_unique<VideoSound>();
        QSignalSpy found(sound.get(), &VideoSound::deviceFound);
        sound->play(tone(0.2, 0), 0);
        EXPECT_TRUE(found.wait(kStreamPatienceMs)) << "no stream stood";
        EXPECT_TRUE(!found.isEmpty() && found.first().first().toBool()) << "no device";
        return sound;
    }
    // The loudest sample the ear heard from `fromUs` on.
    qint64 loudestFrom(qint64 fromUs)
    {
        qint64 loudest = 0;
        for (const TestSoundServer::Recording &r : m_server->recordings())
            for (size_t i = 0; i < r.samples.size(); ++i)
                if (r.sampleUs(qint64(i)) >= fromUs)
                    loudest = std::max<qint64>(loudest, std::abs(int(r.samples[i])));
        return loudest;
    }
    std::unique_ptr<TestSoundServer> m_server;
};

// A new place (a seek) played and paused at once, while its new stream connects (the server held
// still meanwhile, so that it stands only after): once the stream stands the server has it corked,
// and nothing of it is heard from then on.
TEST_P(VideoSoundStream, APauseGivenWhileItsStreamConnectsHolds)
{
    auto sound = standingSound();
    ASSERT_FALSE(HasFailure());
    QSignalSpy found(sound.get(), &VideoSound::deviceFound);
    m_server->stop();
    sound->flush(1, 0);
    sound->play(tone(3), 0);
    sound->setPaused(true);
    m_server->goOn();
    ASSERT_TRUE(found.wait(kStreamPatienceMs)) << "the new stream did not stand";
    std::vector<bool> corked;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        corked = m_server->streamsCorked(kAppName);
        return corked == std::vector<bool>{true};
    }, kStreamPatienceMs)) << "the server has " << corked.size() << " streams of the app, corked: " << (corked.empty() ? -1 : int(corked[0]));
    // Nothing of it heard once the server said so, up to well after.
    const qint64 corkedUs = MonotonicClock::nowUs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->heardPast(corkedUs + 300000); }, kStreamPatienceMs));
    EXPECT_LT(loudestFrom(corkedUs), 3000) << "the sound played while paused";
}

// The other way round: paused, a new place played and the play given at once, while the new stream
// connects (the server held still meanwhile): it plays, and is not given up for a device that
// stands still.
TEST_P(VideoSoundStream, APlayGivenWhileItsStreamConnectsHolds)
{
    auto sound = standingSound();
    ASSERT_FALSE(HasFailure());
    QSignalSpy off(sound.get(), &VideoSound::off);
    sound->setPaused(true);
    const qint64 fromUs = MonotonicClock::nowUs();
    m_server->stop();
    sound->flush(1, 0);
    sound->play(tone(3), 0);
    sound->setPaused(false);
    m_server->goOn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return loudestFrom(fromUs) > 3000 || !off.isEmpty(); }, kStreamPatienceMs));
    EXPECT_GT(loudestFrom(fromUs), 3000) << "not heard";
    EXPECT_TRUE(off.isEmpty()) << "given up";
    EXPECT_EQ(m_server->streamsCorked(kAppName), std::vector<bool>{false});
}

// A new stream its server does not make (PipeWire's session manager, which links streams to
// devices, stands still, as one started again may leave it; PulseAudio's server stands still): the
// sound stands (the clock with it) and is taken for gone in the time a device that stands is, so
// that the video goes on; the stream is asked for meanwhile, and once the server makes one the
// sound is back and is heard.
TEST_P(VideoSoundStream, AStreamItsServerDoesNotMakeStandsGoesOffAndComesBack)
{
    auto sound = standingSound();
    ASSERT_FALSE(HasFailure());
    QSignalSpy standing(sound.get(), &VideoSound::standing);
    QSignalSpy off(sound.get(), &VideoSound::off);
    QSignalSpy back(sound.get(), &VideoSound::back);
    m_server->stopMakingStreams();
    sound->flush(1, 0);
    sound->play(tone(3), 0);
    const bool wentOff = QTest::qWaitFor([&] { return !off.isEmpty(); }, kStreamPatienceMs);
    m_server->goOnMakingStreams();
    ASSERT_FALSE(standing.isEmpty()) << "the sound never stood while its stream was not made";
    EXPECT_TRUE(standing.first().first().toBool());
    ASSERT_TRUE(wentOff) << "the sound was never taken for gone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !back.isEmpty(); }, kStreamPatienceMs)) << "the sound never came back";
    const qint64 fromUs = MonotonicClock::nowUs();
    sound->restartAt(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loudestFrom(fromUs) > 3000; }, kStreamPatienceMs)) << "not heard once back";
}

// A stream its server is slow to make (its session manager held up): the player's pictures go on
// by the system's clock meanwhile, and what they passed is not heard once the stream is made, after
// them. The sound's first second is loud, the rest quiet: from the clock's place on, only the quiet
// is heard. (Before, the stream played all it had been given from the start.)
TEST_P(VideoSoundStream, WhatThePicturesPassedBeforeItsStreamIsMadeIsNotHeardAfter)
{
    auto sound = standingSound();
    ASSERT_FALSE(HasFailure());
    m_server->stopMakingStreams();
    sound->flush(1, 0);
    sound->play(tone(1.0), 0);
    sound->play(tone(2.0, 1500), 1000);
    // The clock ran on without the sound to 1.2 s (the sound thread has taken that before the
    // server goes on: 1.8 s of the 3 s wait).
    sound->setClock(1200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sound->queuedMs() <= 1800; }, kStreamPatienceMs)) << "the clock's place was not taken";
    const qint64 fromUs = MonotonicClock::nowUs();
    m_server->goOnMakingStreams();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->soundAfterUs(fromUs) >= 0; }, kStreamPatienceMs)) << "not heard once made";
    const qint64 heardUs = m_server->soundAfterUs(fromUs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->heardPast(heardUs + 500000); }, kStreamPatienceMs));
    EXPECT_LT(loudestFrom(fromUs), 3000) << "what the pictures passed was heard after them";
    EXPECT_GT(loudestFrom(fromUs), 1000) << "the sound from the clock's place on was not heard";
}

// A video's last sound plays out to its end, whatever its length (a cycle of PipeWire's graph
// or not), on a server as it stands and on one killed and started again under the stream: its end
// is said once its last sample has been read, and its device is never taken for gone meanwhile
// (before, after a restart of PipeWire the last part of a cycle was never read: the device stood
// until the app gave it up, 4 s after the video's end).
TEST_P(VideoSoundStream, ItsLastSoundPlaysOutOnAServerAsItStandsOrStartedAgain)
{
    const struct {
        const char *name;
        bool startedAgain;
        int frames;
    } cases[] = {
        {"a whole second", false, 48000},
        {"a second and a part of a cycle", false, 48000 + 113},
        {"a whole second, after a restart", true, 48000},
        {"a second and a part of a cycle, after a restart", true, 48000 + 113},
        {"a part of a cycle, after a restart", true, 301},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = standingSound();
        ASSERT_TRUE(sound->hasDevice());
        QSignalSpy off(sound.get(), &VideoSound::off);
        QSignalSpy back(sound.get(), &VideoSound::back);
        QSignalSpy drained(sound.get(), &VideoSound::drained);
        if (c.startedAgain) {
            m_server->kill();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !off.isEmpty(); }, kStreamPatienceMs)) << "the server's end went unseen";
            ASSERT_GE(m_server->startAgain(), 0) << m_server->says().toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !back.isEmpty(); }, kStreamPatienceMs)) << "the server's return went unseen";
            off.clear();
            sound->restartAt(200);
        }
        sound->play(tone(double(c.frames) / VideoWire::SoundFormat::Rate), 200);
        sound->finish();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drained.isEmpty(); }, kStreamPatienceMs)) << "its end never came";
        EXPECT_TRUE(off.isEmpty()) << "its device was taken for gone at its end";
    }
}

// Paused, the reader seeks again and again (each seek a new stream, its sound played at once, as
// the player hands it on): one seek at a time with its stream standing before the next, or one
// after the other while the last still connects. Every stream the server has of the app stays
// corked, and nothing of them is heard.
TEST_P(VideoSoundStream, APauseHoldsOverSeeksMadeWhilePaused)
{
    for (const bool eachStands : {true, false}) {
        SCOPED_TRACE(eachStands ? "each stream stands before the next seek" : "seeks one after the other");
        auto sound = standingSound();
        ASSERT_FALSE(HasFailure());
        sound->play(tone(3), 0);
        sound->setPaused(true);
        for (quint32 generation = 2; generation < 6; ++generation) {
            QSignalSpy found(sound.get(), &VideoSound::deviceFound);
            sound->flush(generation, 0);
            sound->play(tone(3), 0);
            if (eachStands)
                ASSERT_TRUE(found.wait(kStreamPatienceMs)) << "the stream of seek " << generation << " did not stand";
        }
        std::vector<bool> corked;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            corked = m_server->streamsCorked(kAppName);
            return corked == std::vector<bool>{true};
        }, kStreamPatienceMs)) << "the server has " << corked.size() << " streams of the app, corked: " << (corked.empty() ? -1 : int(corked[0]));
        const qint64 corkedUs = MonotonicClock::nowUs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->heardPast(corkedUs + 300000); }, kStreamPatienceMs));
        EXPECT_LT(loudestFrom(corkedUs), 3000) << "the sound played while paused";
    }
}

// Paused, the reader seeks to the end: the new stream gets the video's last sound, all of it written
// at once, and no more is coming (its end given before the stream stands, or after). The server
// keeps it corked and nothing of it is heard; once the play is given, it plays out and its end
// is said.
TEST_P(VideoSoundStream, APauseHoldsAtTheEndOnceItsLastSoundIsWritten)
{
    for (const bool endAfterItStands : {false, true}) {
        SCOPED_TRACE(endAfterItStands ? "its end given after the stream stands" : "its end given at once");
        auto sound = standingSound();
        ASSERT_TRUE(sound->hasDevice());
        QSignalSpy found(sound.get(), &VideoSound::deviceFound);
        QSignalSpy drained(sound.get(), &VideoSound::drained);
        sound->setPaused(true);
        const qint64 fromUs = MonotonicClock::nowUs();
        sound->flush(1, 9000);
        // Less than the stream's buffer: written whole as soon as the stream stands.
        sound->play(tone(0.06), 9000);
        if (!endAfterItStands)
            sound->finish();
        ASSERT_TRUE(found.wait(kStreamPatienceMs)) << "the new stream did not stand";
        if (endAfterItStands)
            sound->finish();
        const qint64 standsUs = MonotonicClock::nowUs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->heardPast(standsUs + 1000000); }, kStreamPatienceMs));
        EXPECT_LT(loudestFrom(fromUs), 3000) << "the sound played while paused";
        EXPECT_EQ(m_server->streamsCorked(kAppName), std::vector<bool>{true});
        EXPECT_TRUE(drained.isEmpty()) << "its end was said while paused";
        sound->setPaused(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drained.isEmpty(); }, kStreamPatienceMs)) << "its end never came once played";
        EXPECT_TRUE(QTest::qWaitFor([&] { return loudestFrom(fromUs) > 3000; }, kStreamPatienceMs)) << "not heard once played";
        // The next case judges from its own start: what is left of this tone is heard before it.
        sound.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->streamsCorked(kAppName).empty(); }, kStreamPatienceMs))
            << "the stream stayed on the server";
        const qint64 goneUs = MonotonicClock::nowUs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->heardPast(goneUs + 300000); }, kStreamPatienceMs));
    }
}

// Once no video wants sound (its player closed), the app leaves the server and its sound thread
// sleeps: a server that ends when idle can end, and the machine is not woken for nothing.
TEST_P(VideoSoundStream, OnceNoVideoWantsSoundTheAppLeavesTheServerAlone)
{
    auto sound = standingSound();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_server->clients().contains(kAppName));
    sound.reset();
    QStringList clients;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        clients = m_server->clients();
        return !clients.isEmpty() && !clients.contains(kAppName);
    }, kStreamPatienceMs)) << "the server's clients: " << clients.join(QStringLiteral(", ")).toStdString();
    // Asleep while the device plays on for half a second.
    const qint64 before = soundThreadSwitches();
    ASSERT_GE(before, 0) << "no sound thread";
    const qint64 untilUs = MonotonicClock::nowUs() + 500000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server->heardPast(untilUs); }, kStreamPatienceMs));
    EXPECT_EQ(soundThreadSwitches() - before, 0) << "the sound thread woke";
}

// The application ends with a stream playing: with its player closed just before, or still open.
// The program (the sound built with AddressSanitizer) ends cleanly, with no use of what was freed.
TEST_P(VideoSoundStream, TheAppEndsCleanlyWithAStreamPlaying)
{
    for (const char *how : {"closed", "open"}) {
        SCOPED_TRACE(how);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(QIYU_SOUND_EXIT_PROGRAM), {QLatin1String(how)});
        ASSERT_TRUE(program.waitForFinished(kStreamPatienceMs)) << "it did not end";
        const QString said = QString::fromLocal8Bit(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("ERROR: AddressSanitizer"))) << said.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, VideoSoundStream, ::testing::Values(TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire),
                         [](const ::testing::TestParamInfo<TestSoundServer::Kind> &info) {
                             return std::string(info.param == TestSoundServer::Kind::PipeWire ? "PipeWire" : "PulseAudio");
                         });

}
