// A video's sound and pictures keep one clock on every sound server a reader may have, each one a
// server the test starts itself: PulseAudio with a null device; a headset of 200 ms and one of
// 500 ms (a device that says at every moment how much it holds before its speaker); the server
// standing still for 1 s and for 3 s mid-play; the server killed and started again mid-play; no
// server at all; PipeWire's pulse server with a null device, standing still, killed and started
// again; PipeWire making the video's stream 3 s late (its pictures go on without it meanwhile, and
// what they passed is not heard after them). The clip (the real player, the real video process)
// has a white picture and a loud beep at each whole second over a quiet hum that never stops. For
// each server:
//   - every flash is within 40 ms of its beep, as the ear on the device heard it (a null device
//     that stood still catches up on the time it stood as it goes on: what it plays then stands
//     on its own timer in the past, no moment anyone heard it, and such a beep's flash is judged
//     by when the beep came to the ear, within 40 ms either way);
//   - no beep is lost where the device only stood still (nothing it was given is dropped; a beep
//     may lack only what a silence in it, judged on its own, stood in for), and every beep the
//     device played in its time has its flash;
//   - once the device moves again (or its server is back) the sound is heard again within 0.5 s
//     (and the device's own latency), and no silence follows;
//   - over a long clip the flashes do not drift from their beeps (±20 ms first to last over five
//     minutes, by a line through them all that a few flashes held up do not move);
//   - with no server the pictures keep the system's time.
// Silence is judged as a listener (or a player's own count of underruns) would (SoundGaps.h): a
// gap of 60 ms at most, which one thread late for a processor makes on a busy machine, is no break
// alone, but such gaps, each beyond the 20 ms that is no silence, may add up to 100 ms a minute of
// play at most (and 100 ms in any play), less those the machine explains (as any shortfall, below);
// a longer one is a break. A server killed, or slow to make the stream, is waited for as long as the
// suite's patience (a clip of 90 s), and the play is judged until 6 s after its sound is heard again.
// A play is measured once. A shortfall is let pass only where the player's processes (the app, its
// video process, the sound server, the ear), each by its thread that waited most, measurably waited
// for a processor together at least as long as the shortfall, within the stretch where it happened; and for few of a play's moments (one in
// six flashes, two at least, or in a sanitizer build one in three, four at least; one break in four
// seconds, three at least). The same judge runs over
// plays made wrong, and fails them on any machine: a clock 300 ms ahead or behind, one running 0.1 %
// fast over 90 s, a sound with a
// gap of 45 ms each second, a sound dropped for 300 ms four times, beeps 30 ms short. Where the sound ran short, the
// server reports the silence at once, while a device that holds sound before its speaker plays on
// what it holds: the clock counts the silence before the ear hears it, and a flash shown meanwhile
// is late by as much. Such a flash is judged as the silence it shadows, where that was made.
#include "platform/player/MoviePlayer.h"
#include "platform/player/VideoClock.h"
#include "platform/player/VideoSound.h"
#include "platform/player/wire/MonotonicClock.h"
#include "support/ProcessorWaits.h"
#include "support/ProcessWatch.h"
#include "support/SoundGaps.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int kPatienceMs = ProcessWatch::PatienceMs;
// How far a flash may be from its beep; how long after the device moves again the sound must be
// heard; the longest silence that is no break; the most the flashes may drift over a long clip.
constexpr qint64 kFlashBoundMs = 40;
constexpr qint64 kSoundBackMs = 500;
constexpr qint64 kNoSilenceMs = 20;
constexpr qint64 kDriftMs = 20;
// How long each beep of the clips is.
constexpr qint64 kBeepMs = 100;
// A busy machine explains one in this many flashes of a play at most (and two in any play), and
// one break of the sound (or late return of it) in this many seconds of it (and three in any play).
// A sanitizer build's player needs several times the processor time for each picture, so the
// machine's waits meet it in more of its moments: one in three flashes, and four in any play
// (still measured one by one, and a clock made wrong still fails there).
#ifdef QIYU_SANITIZED
constexpr int kFlashesExcusedEvery = 3;
constexpr int kFlashesExcusedAtLeast = 4;
#else
constexpr int kFlashesExcusedEvery = 6;
constexpr int kFlashesExcusedAtLeast = 2;
#endif
constexpr int kSilencesExcusedEverySeconds = 4;
constexpr int kSilencesExcusedAtLeast = 3;
// A play that waits for its sound to come back is judged for this long of the video after it has.
constexpr qint64 kJudgedAfterBackMs = 6000;

// A case's name as a test's: its words run together, each capitalised.
std::string caseName(const char *words)
{
    std::string name;
    bool upper = true;
    for (const char *c = words; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

struct Fault
{
    // Unmade: the server makes the video's stream only `forMs` after the play began (its session
    // manager held up meanwhile).
    enum Kind { None, Stop, Kill, Unmade } kind = None;
    qint64 atMs = 0;  // of the video
    qint64 forMs = 0; // standing still, between the kill and the start again, or unmade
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
    // The player's clock made wrong by this much (and by skewPerMillion more per million of the video).
    qint64 skewMs = 0;
    // A play made wrong (its clock skewed, or its clip's sound dropped in places): the judge must
    // fail it, saying this.
    const char *failsWith = nullptr;
    qint64 skewPerMillion = 0;
};
void PrintTo(const Server &server, std::ostream *out) { *out << server.name; }

// What the app did while it played.
struct Played
{
    std::vector<qint64> flashUs; // when each white picture showed (monotonic)
    std::vector<qint64> flashAtMs; // … and its time in the clip
    qint64 startedUs = 0;
    qint64 endedUs = -1;
    // A play the test ended once it had what it judges (its sound heard again a while): what it
    // showed and played is judged up to this, well before it was closed.
    qint64 judgedToUs = std::numeric_limits<qint64>::max();
    QString failure;
    qint64 faultFromUs = -1; // the server stood still or went …
    qint64 faultToUs = -1;   // … until it went on, or played again
    std::string faultFailed; // the server did not play again after it was started again: why
    qint64 latencyMs = 0;      // the most the device held before the speaker while it played
    qint64 latencyAfterMs = 0; // … once it was back after the fault
};

// What the judge says of a play: what fails it, and what a busy machine explained.
struct Verdict
{
    std::vector<std::string> failures;
    std::vector<std::string> excused;
    std::string summary;
};

// What silences, where the sound ran short, took from the beeps (ms): the server plays on where it
// is, and what came late is not played. A silence takes from a beep what of it falls in the beep's
// tenth of a second, or, where it ran up to the beep's start, what of it came just before (the
// beep's start it took); a beep lacks its tenth at most. The rest of a beep a long silence split
// lacks nothing more: that silence is counted on the beep it split.
qint64 takenFromBeepsMs(const std::vector<std::pair<qint64, qint64>> &silences, const std::vector<TestSoundServer::Beep> &beeps)
{
    qint64 takenMs = 0;
    for (size_t i = 0; i < beeps.size(); ++i) {
        const qint64 beepUs = beeps[i].us;
        if (i > 0 && beepUs - beeps[i - 1].us < 500000)
            continue;
        qint64 beepTakenMs = 0;
        for (const auto &[fromUs, toUs] : silences) {
            // (Its start is heard the moment the silence ends: within a sample or two of the sine.)
            const bool tookStart = toUs <= beepUs && toUs >= beepUs - 1000;
            const qint64 inUs = std::min(toUs, beepUs + kBeepMs * 1000) - std::max(fromUs, tookStart ? beepUs - kBeepMs * 1000 : beepUs);
            beepTakenMs += std::max<qint64>(0, inUs / 1000);
        }
        takenMs += std::min(beepTakenMs, kBeepMs);
    }
    return takenMs;
}

// The judge of a play on a server: the same for every play, also one whose clock is made wrong.
class Judge
{
public:
    Judge(const Server &server, const Played &played, TestSoundServer *sound, const ProcessorWaits &waits)
        : s(server), p(played), sound(sound), waits(waits)
    {
        m_seconds = played.judgedToUs == std::numeric_limits<qint64>::max() ? server.seconds
                                                                              : int((played.judgedToUs - played.startedUs) / 1000000);
        m_left[Flashes] = std::max(kFlashesExcusedAtLeast, (m_seconds - 1) / kFlashesExcusedEvery);
        m_left[Sound] = std::max(kSilencesExcusedAtLeast, m_seconds / kSilencesExcusedEverySeconds);
    }

    Verdict verdict()
    {
        if (!p.faultFailed.empty())
            fail("the sound server did not play again after it was started again, so the play was not judged: " + p.faultFailed);
        else if (!p.failure.isEmpty())
            fail("the video failed: " + p.failure.toStdString());
        else if (p.endedUs < 0)
            fail("it did not end in time");
        else if (!sound)
            judgeTheSystemsTime();
        else
            judgeTheSound();
        return std::move(v);
    }

private:
    // What an excuse is for: a flash (the clock, or the pictures), or the sound heard.
    enum Kind { Flashes, Sound };

    void fail(const std::string &what) { v.failures.push_back(what); }
    // A shortfall of `shortMs` between `fromUs` and `toUs` is let pass where a thread of the
    // player's processes waited for a processor at least that long there, as long as the play has
    // excuses of its kind left.
    void judgeOrExcuse(Kind kind, qint64 fromUs, qint64 toUs, qint64 shortMs, const std::string &what)
    {
        if (shortMs <= 0)
            return;
        const qint64 waited = waits.waitedMs(fromUs, toUs);
        if (waited < shortMs || m_left[kind] == 0) {
            fail(what + (waited > 0 ? " (the player's processes waited " + std::to_string(waited) + " ms for a processor then"
                                          + (m_left[kind] == 0 ? ", and the play has no excuse left" : "") + ")"
                                    : std::string()));
            return;
        }
        --m_left[kind];
        v.excused.push_back(what + " (the player's processes waited " + std::to_string(waited) + " ms for a processor in the "
                            + std::to_string((toUs - fromUs) / 1000) + " ms where it happened)");
    }

    // No server: the pictures keep the system's time, a second apart. A flash is one picture: one
    // the player was kept from taking in its time is left out (a player keeping its clock must),
    // where the machine explains it. Each flash shown is the clip's flash at its own time in the
    // clip; where the system's clock stood as the clip began is the median of what the flashes
    // say of it, which a flash held up (the first one too) does not move; each flash, and each
    // one left out, is judged at the second it was due.
    void judgeTheSystemsTime()
    {
        const int flashesDue = m_seconds - 1;
        std::vector<qint64> index(p.flashUs.size()); // the clip's flash each is (from its first, at 1 s)
        std::vector<qint64> beganUs;                   // where each says the clip began
        for (size_t i = 0; i < p.flashUs.size(); ++i) {
            index[i] = (p.flashAtMs[i] + 500) / 1000 - 1;
            beganUs.push_back(p.flashUs[i] - (index[i] + 1) * 1000000);
        }
        if (beganUs.empty()) {
            fail("no flash shown");
            v.summary = "0 of " + std::to_string(flashesDue) + " flashes";
            return;
        }
        std::nth_element(beganUs.begin(), beganUs.begin() + ptrdiff_t(beganUs.size() / 2), beganUs.end());
        const qint64 clipBeganUs = beganUs[beganUs.size() / 2];
        const auto dueUs = [&](qint64 i) { return clipBeganUs + (i + 1) * 1000000; };
        std::vector<bool> shown(size_t(std::max(flashesDue, 0)), false);
        for (size_t i = 0; i < p.flashUs.size(); ++i) {
            if (index[i] < 0 || index[i] >= flashesDue || shown[size_t(index[i])]) {
                fail("flash " + std::to_string(i + 1) + " is one too many, at " + std::to_string(p.flashAtMs[i]) + " ms of the clip");
                continue;
            }
            shown[size_t(index[i])] = true;
            const qint64 offMs = (p.flashUs[i] - dueUs(index[i])) / 1000;
            if (std::abs(offMs) > kFlashBoundMs)
                judgeOrExcuse(Flashes, std::min(dueUs(index[i]), p.flashUs[i]) - kFlashBoundMs * 1000, std::max(dueUs(index[i]), p.flashUs[i]),
                              std::abs(offMs) - kFlashBoundMs, "flash " + std::to_string(i + 1) + " is " + std::to_string(offMs) + " ms off its second");
        }
        for (qint64 i = 0; i < flashesDue; ++i)
            if (!shown[size_t(i)])
                judgeOrExcuse(Flashes, dueUs(i) - 100000, dueUs(i) + 100000, kFlashBoundMs,
                              "the clip's flash at " + std::to_string(i + 1) + " s was not shown");
        v.summary = std::to_string(p.flashUs.size()) + " of " + std::to_string(flashesDue) + " flashes, a second apart";
    }

    // A beep the device played as it caught up after it stood: it stands in the time the device
    // stood, on the device's own timer, and came to the ear only after it went on.
    bool caughtUp(const TestSoundServer::Beep &b) const
    {
        return s.fault.kind == Fault::Stop && b.us < p.faultToUs && b.cameUs >= p.faultToUs;
    }
    // The rest of a beep the device caught up with, split where it stood: heard as the device
    // went on, right after the caught-up part.
    bool restOfCaughtUp(const std::vector<TestSoundServer::Beep> &beeps, size_t i) const
    {
        return i > 0 && caughtUp(beeps[i - 1]) && beeps[i].us >= p.faultToUs && beeps[i].us - p.faultToUs <= 120000;
    }
    // The rest of a beep a silence split (beeps are a second apart): that silence is judged, and
    // the beep was heard before it.
    static bool restOfSplit(const std::vector<TestSoundServer::Beep> &beeps, size_t i)
    {
        return i > 0 && beeps[i].us - beeps[i - 1].us < 500000;
    }
    bool inOutage(qint64 us) const
    {
        return s.fault.kind == Fault::Kill && us >= p.faultFromUs && us <= p.faultToUs + 1000000;
    }
    // A flash shown while no sound could be heard (its server gone, or no stream made yet).
    bool shownWithoutSound(qint64 us) const
    {
        return inOutage(us) || (s.fault.kind == Fault::Unmade && us <= p.faultToUs + 1000000);
    }

    void judgeTheSound()
    {
        const int flashesDue = m_seconds - 1;
        if (s.fault.kind == Fault::Kill || s.fault.kind == Fault::Unmade)
            m_backUs = sound->soundAfterUs(p.faultToUs);
        // The ear has heard the end.
        if (!QTest::qWaitFor([&] { return sound->heardPast(p.endedUs + 300000); }, kPatienceMs))
            fail("the ear did not hear the end");
        std::vector<TestSoundServer::Beep> beeps = sound->beeps();
        // What the device holds before its speaker: a headset's 200 ms, and what it holds over that
        // as the server fills it, up to as much again (a null device holds nothing: what it says
        // it holds as it starts afresh is silence it plays first).
        const qint64 heldLeastUs = qint64(s.latencyMs) * 1000;
        const qint64 heldMostUs = std::clamp<qint64>(p.latencyMs, s.latencyMs, 2 * qint64(s.latencyMs)) * 1000;
        beeps.erase(std::remove_if(beeps.begin(), beeps.end(), [&](const auto &b) { return b.us > p.judgedToUs; }), beeps.end());
        // Each flash and its beep: a beep the device caught up with whose flash came with it to
        // the ear, else the beep nearest (a second apart: within half a second).
        std::vector<qint64> offsetsMs; // of the flashes judged where their beeps stand
        std::vector<std::pair<qint64, qint64>> lineUs; // every flash with its beep: when it showed, how far off
        std::vector<bool> beepShown(beeps.size(), false);
        for (size_t i = 0; i < p.flashUs.size() && p.flashUs[i] <= p.judgedToUs; ++i) {
            const qint64 flash = p.flashUs[i];
            const std::string which = "flash " + std::to_string(i + 1);
            const auto caught = std::find_if(beeps.begin(), beeps.end(), [&](const TestSoundServer::Beep &b) {
                return caughtUp(b) && std::abs(b.cameUs - flash) <= kFlashBoundMs * 1000;
            });
            if (caught != beeps.end()) {
                beepShown[size_t(caught - beeps.begin())] = true;
                continue;
            }
            const auto nearest = std::min_element(beeps.begin(), beeps.end(), [&](const auto &a, const auto &b) {
                return std::abs(a.us - flash) < std::abs(b.us - flash);
            });
            if (nearest == beeps.end() || std::abs(nearest->us - flash) > 500000) {
                // No sound while its server is gone: only then may a flash have no beep.
                if (!shownWithoutSound(flash))
                    judgeOrExcuse(Sound, flash - 500000, flash + 500000, 100, which + " has no beep");
                continue;
            }
            beepShown[size_t(nearest - beeps.begin())] = true;
            // A beep that began while no sound could be heard (its server gone, or no stream made
            // yet), its flash with it, and still went on as the sound came back: what is heard of
            // it is its rest, right as the sound came back, no start of a beep to judge its flash
            // by. (A beep whose flash was over before then, heard after it, is judged as any.)
            if (shownWithoutSound(flash) && m_backUs > flash && m_backUs - flash <= (kBeepMs + kFlashBoundMs) * 1000
                && nearest->us >= m_backUs && nearest->us - m_backUs <= kFlashBoundMs * 1000)
                continue;
            // The flash judged by when the beep came to the ear, where the device caught up with it.
            const qint64 beepUs = caughtUp(*nearest) ? nearest->cameUs : nearest->us;
            const qint64 offMs = (beepUs - flash) / 1000;
            if (!caughtUp(*nearest))
                lineUs.emplace_back(flash, beepUs - flash);
            if (std::abs(offMs) <= kFlashBoundMs) {
                if (!caughtUp(*nearest))
                    offsetsMs.push_back(offMs);
                continue;
            }
            // A flash shown late by a silence the clock counted as the sound ran short, before the
            // ear heard it (a device that holds sound before its speaker plays on what it holds
            // meanwhile): the silence comes after the beep, within what the stream and the device
            // held after the flash, as long as the flash is late. That silence is judged below,
            // where it was made; the flash is its shadow.
            if (beepUs < flash) {
                const qint64 heldUs = heldMostUs + VideoSound::LatencyMs * 1000;
                const auto after = sound->silences(beepUs, flash + heldUs + kFlashBoundMs * 1000, kNoSilenceMs);
                if (std::any_of(after.begin(), after.end(), [&](const std::pair<qint64, qint64> &silence) {
                        const bool inFault = s.fault.kind != Fault::None && silence.second >= p.faultFromUs && silence.first <= p.faultToUs;
                        return !inFault && std::abs((silence.second - silence.first) / 1000 + offMs) <= kFlashBoundMs;
                    })) {
                    continue;
                }
            }
            // A beep heard late was written late, as long before as the stream and the device held.
            const qint64 writtenUs = beepUs > flash ? heldMostUs + VideoSound::LatencyMs * 1000 : 0;
            judgeOrExcuse(Flashes, std::min(beepUs, flash) - writtenUs - kFlashBoundMs * 1000, std::max(beepUs, flash), std::abs(offMs) - kFlashBoundMs,
                          which + " is " + std::to_string(offMs) + " ms from its beep" + (caughtUp(*nearest) ? " as it came to the ear" : ""));
        }
        // Every beep the device played in its time has its flash (a flash is one picture: a
        // machine that keeps the player from a processor for a picture's time may leave it out).
        for (size_t i = 0; i < beeps.size(); ++i)
            if (!beepShown[i] && !caughtUp(beeps[i]) && !restOfCaughtUp(beeps, i) && !restOfSplit(beeps, i) && !inOutage(beeps[i].us))
                judgeOrExcuse(Flashes, beeps[i].us - 100000, beeps[i].us + 100000, 40, "beep " + std::to_string(i + 1) + " has no flash");
        // Nothing is lost but while the server is gone: every beep heard whole. (A null device
        // that stood still catches up on the time it stood as it goes on, playing what it holds
        // at once: the beeps it played so are whole, but split where it stood.)
        const qint64 firstSound = sound->soundAfterUs(p.startedUs);
        const qint64 lastUs = std::min(p.judgedToUs, beeps.empty() ? p.endedUs : beeps.back().us + 500000);
        if (s.fault.kind != Fault::Kill && s.fault.kind != Fault::Unmade) {
            // A silence where the server ran short of sound in a beep took from it what it stood
            // in for. That silence is judged below on its own; the beep may lack as much of it.
            std::vector<std::pair<qint64, qint64>> shortfalls;
            for (const auto &silence : sound->silences(firstSound, lastUs, kNoSilenceMs))
                if (!(s.fault.kind == Fault::Stop && silence.second >= p.faultFromUs && silence.first <= p.faultToUs))
                    shortfalls.push_back(silence);
            const qint64 cutMs = takenFromBeepsMs(shortfalls, beeps);
            // (Each beep's loud stretch is measured a fraction of a millisecond short at its ends.)
            const double loud = double(sound->loudMs()), due = double(flashesDue) * double(kBeepMs), slack = 10.0 + 0.5 * flashesDue;
            if (loud > due + slack || loud < due - slack - double(cutMs))
                fail("the beeps heard are not whole: " + std::to_string(qint64(loud)) + " ms loud"
                     + (cutMs > 0 ? " (" + std::to_string(cutMs) + " ms of them where the sound ran short)" : ""));
            int caught = 0;
            for (size_t i = 0; i < beeps.size(); ++i)
                caught += caughtUp(beeps[i]) || (restOfSplit(beeps, i) && !restOfCaughtUp(beeps, i)) ? 1 : 0;
            if (int(beeps.size()) < flashesDue || int(beeps.size()) > flashesDue + caught)
                fail(std::to_string(beeps.size()) + " beeps heard");
        }
        // The sound back after the fault, and no silence from the first sound to the last beep but
        // while the device stood or its server was gone: each silence judged where it was.
        qint64 backMs = -1;
        std::vector<std::pair<qint64, qint64>> silences;
        if (s.fault.kind != Fault::None) {
            const qint64 back = sound->soundAfterUs(p.faultToUs);
            if (back < 0) {
                fail("the sound never came back (the server played again " + std::to_string((p.faultToUs - p.faultFromUs) / 1000)
                     + " ms after it was killed, and the video ended " + std::to_string((p.endedUs - p.faultToUs) / 1000) + " ms after that; "
                     + sound->says().toStdString() + ")");
            } else {
                backMs = (back - p.faultToUs) / 1000;
                // A device starts with what it holds before the speaker (a null device started
                // afresh holds two seconds of silence at first, and says so).
                const qint64 dueMs = kSoundBackMs + std::max<qint64>(s.latencyMs, p.latencyAfterMs);
                // (A stream made late is made as the server gets to it: no time is set for that.)
                if (s.fault.kind != Fault::Unmade && backMs > dueMs)
                    judgeOrExcuse(Sound, p.faultToUs, back, backMs - dueMs, "the sound came back " + std::to_string(backMs) + " ms after the device moved again");
                // A killed server takes with it what its device played and the ear had not yet
                // been given (PipeWire's pulse server gives it a cycle at a time, 21 ms): no one
                // heard that, and it is no silence.
                const qint64 heardToUs = s.fault.kind == Fault::Kill ? sound->heardUntilUs(p.faultFromUs) : p.faultFromUs;
                silences = sound->silences(firstSound, heardToUs, kNoSilenceMs);
                for (const auto &silence : sound->silences(back, lastUs, kNoSilenceMs))
                    silences.push_back(silence);
            }
        } else {
            silences = sound->silences(firstSound, lastUs, kNoSilenceMs);
        }
        // A silence is made where the server ran short of sound, once what it held of the stream
        // (VideoSound::LatencyMs) had run out, and heard as much later as its device holds before
        // the speaker: the stretch where it happened is that much before it was heard.
        // A gap is judged with the others, by their total; a longer silence on its own.
        const auto madeFromUs = [&](qint64 heardFromUs) {
            return heardFromUs - heldMostUs - (VideoSound::LatencyMs + kNoSilenceMs) * 1000;
        };
        qint64 longestMs = 0;
        qint64 gapsMs = 0;
        std::string gapsHeard;
        std::vector<std::tuple<qint64, qint64, std::string>> gaps; // from, to, as heard
        for (const auto &[fromUs, toUs] : silences) {
            const qint64 ms = (toUs - fromUs) / 1000;
            const std::string heard = std::to_string(ms) + " ms heard " + std::to_string((fromUs - p.startedUs) / 1000) + " ms after the start";
            longestMs = std::max(longestMs, ms);
            if (ms <= SoundGaps::GapMs) {
                gapsMs += ms - kNoSilenceMs;
                gapsHeard += (gapsHeard.empty() ? "" : ", ") + heard;
                gaps.emplace_back(fromUs, toUs, heard);
                continue;
            }
            judgeOrExcuse(Sound, madeFromUs(fromUs), toUs - heldLeastUs, ms - kNoSilenceMs,
                          "a silence of " + heard);
        }
        const qint64 gapsMostMs = SoundGaps::mostMs(qint64(m_seconds) * 1000);
        // Gaps over that, the longest first, each where the machine measurably explains it, as
        // long as the play has excuses for its sound left; what is left is judged by the total.
        std::sort(gaps.begin(), gaps.end(), [](const auto &a, const auto &b) {
            return std::get<1>(a) - std::get<0>(a) > std::get<1>(b) - std::get<0>(b);
        });
        for (const auto &[fromUs, toUs, heard] : gaps) {
            const qint64 beyondMs = (toUs - fromUs) / 1000 - kNoSilenceMs;
            if (gapsMs <= gapsMostMs || m_left[Sound] == 0)
                break;
            if (waits.waitedMs(madeFromUs(fromUs), toUs - heldLeastUs) < beyondMs)
                continue;
            judgeOrExcuse(Sound, madeFromUs(fromUs), toUs - heldLeastUs, beyondMs,
                          "a gap of " + heard);
            gapsMs -= beyondMs;
        }
        if (gapsMs > gapsMostMs)
            fail("gaps in the sound of " + std::to_string(gapsMs) + " ms in all beyond " + std::to_string(kNoSilenceMs) + " ms each, more than the "
                 + std::to_string(gapsMostMs) + " ms a busy machine may make in " + std::to_string(m_seconds) + " s: " + gapsHeard);
        // No drift: a line through every flash against its beep, from the first to the last, keeps
        // its distance from the beeps. Its slope is the median of the slopes between every two of
        // them (Theil and Sen), which the flashes a busy machine held up, or a busy start, do not
        // move; a clock that runs fast or slow moves every one of them.
        // Judged over a long play only: over a few seconds a line through flashes each within
        // 40 ms of its beep says nothing of a clock's rate.
        qint64 driftMs = 0;
        if (m_seconds <= 60) {
        } else if (lineUs.size() < 6) {
            fail("the drift, with " + std::to_string(lineUs.size()) + " flashes by their beeps");
        } else {
            std::vector<double> slopes; // of offset per time
            slopes.reserve(lineUs.size() * (lineUs.size() - 1) / 2);
            for (size_t i = 0; i < lineUs.size(); ++i)
                for (size_t j = i + 1; j < lineUs.size(); ++j)
                    if (lineUs[j].first > lineUs[i].first)
                        slopes.push_back(double(lineUs[j].second - lineUs[i].second) / double(lineUs[j].first - lineUs[i].first));
            std::nth_element(slopes.begin(), slopes.begin() + ptrdiff_t(slopes.size() / 2), slopes.end());
            driftMs = std::llround(slopes[slopes.size() / 2] * double(lineUs.back().first - lineUs.front().first) / 1000.0);
            if (std::abs(driftMs) > kDriftMs)
                fail("the flashes drifted " + std::to_string(driftMs) + " ms from their beeps, from the first of " + std::to_string(lineUs.size())
                     + " to the last");
        }
        std::vector<qint64> sorted = offsetsMs;
        std::sort(sorted.begin(), sorted.end());
        char line[512];
        std::snprintf(line, sizeof line,
                      "sound after picture %+4lld…%+4lld ms (median %+lld, %zu of %d flashes judged where their beeps stand), %zu beeps, "
                      "its device holding %lld ms, back after %lld ms (its device holding %lld ms), longest silence %lld ms, gaps %lld ms in all beyond 20 ms each, drift %+lld ms",
                      sorted.empty() ? 0LL : sorted.front(), sorted.empty() ? 0LL : sorted.back(), sorted.empty() ? 0LL : sorted[sorted.size() / 2],
                      sorted.size(), flashesDue, beeps.size(), p.latencyMs, backMs, p.latencyAfterMs, longestMs, gapsMs, driftMs);
        v.summary = line;
    }

    const Server &s;
    const Played &p;
    TestSoundServer *sound;
    const ProcessorWaits &waits;
    int m_seconds = 0; // of the play judged
    qint64 m_backUs = -1; // when the sound was heard again after its server was gone
    int m_left[2] = {};
    Verdict v;
};

// What a failed play did, for its message: where the fault was, when each flash showed, where each
// beep stands and when it came to the ear (ms from the start).
std::string timeline(const Played &p, TestSoundServer *sound)
{
    const auto ms = [&](qint64 us) { return std::to_string((us - p.startedUs) / 1000); };
    std::string t = "[ sound    ]   the play:";
    if (p.faultFromUs >= 0)
        t += " the fault " + ms(p.faultFromUs) + "…" + ms(p.faultToUs) + ";";
    t += " flashes";
    for (qint64 flash : p.flashUs)
        t += " " + ms(flash);
    if (sound) {
        t += "; beeps (heard at/came)";
        for (const TestSoundServer::Beep &b : sound->beeps())
            t += " " + ms(b.us) + "/" + ms(b.cameUs);
        const std::vector<std::pair<qint64, qint64>> stood = sound->speakerStood();
        if (!stood.empty()) {
            t += "; the headset's speaker stood";
            for (const auto &[fromUs, toUs] : stood)
                t += " " + ms(fromUs) + "…" + ms(toUs);
        }
    }
    return t;
}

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
            if (now && !white) {
                played.flashUs.push_back(MonotonicClock::nowUs());
                played.flashAtMs.push_back(player.shownMs());
            }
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
        if (s.fault.kind == Fault::Unmade && sound) {
            sound->stopMakingStreams();
            played.faultFromUs = played.startedUs;
        }
        player.play(fd, QSize(160, 90));
        player.tellCame(clip.size(), clip.size(), true, false);
        const qint64 limitUs = played.startedUs + (qint64(s.seconds) * 1000 + s.fault.forMs + 2 * kPatienceMs) * 1000;
        bool faulted = s.fault.kind == Fault::None || !sound;
        // What the device says it holds (also while the test waits for the server to stand again).
        QTimer latency;
        QObject::connect(&latency, &QTimer::timeout, [&] {
            played.latencyMs = std::max(played.latencyMs, player.soundLatencyMs());
            if (played.faultFromUs >= 0 && MonotonicClock::nowUs() < std::max(played.faultFromUs, played.faultToUs) + 3000000)
                played.latencyAfterMs = std::max(played.latencyAfterMs, player.soundLatencyMs());
        });
        latency.start(5);
        // A server killed, or slow to make the stream, may take long to play again on a busy
        // machine: the clip is long enough for the suite's patience, and the play is judged until
        // kJudgedAfterBackMs of the video after the ear heard its sound again (looked for every
        // tenth of a second).
        const bool judgedAfterBack = sound && (s.fault.kind == Fault::Kill || s.fault.kind == Fault::Unmade);
        qint64 backAtClockMs = -1;
        qint64 lookedUs = 0;
        while (!over && MonotonicClock::nowUs() < limitUs) {
            QTest::qWait(5);
            if (judgedAfterBack && faulted && played.faultToUs >= 0) {
                const qint64 now = MonotonicClock::nowUs();
                if (backAtClockMs < 0 && now - lookedUs >= 100000) {
                    lookedUs = now;
                    if (sound->soundAfterUs(played.faultToUs) >= 0)
                        backAtClockMs = player.clockMs();
                }
                if (backAtClockMs >= 0 && player.clockMs() >= backAtClockMs + kJudgedAfterBackMs) {
                    // Closed by the reader: what it played last is cut short, and not judged.
                    played.endedUs = now;
                    played.judgedToUs = now - 500000;
                    break;
                }
            }
            if (s.fault.kind == Fault::Unmade && !faulted) {
                if (MonotonicClock::nowUs() - played.startedUs >= s.fault.forMs * 1000) {
                    sound->goOnMakingStreams();
                    played.faultToUs = MonotonicClock::nowUs();
                    faulted = true;
                }
                continue;
            }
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
                if (played.faultToUs < 0) {
                    played.faultFailed = sound->says().toStdString();
                    break;
                }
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
    VideoClock::skewHeardForTests(s.skewMs * 1000, s.skewPerMillion);
    const Played played = play(sound.get(), waits);
    VideoClock::skewHeardForTests(0);
    const Verdict verdict = Judge(s, played, sound.get(), waits).verdict();
    std::printf("[ sound    ] %-44s %s\n", s.name, verdict.summary.c_str());
    for (const std::string &e : verdict.excused)
        std::printf("[ sound    ]   not held against it: %s\n", e.c_str());
    if (s.failsWith) {
        // A play this wrong fails, whatever the machine did meanwhile, and for what is wrong.
        EXPECT_TRUE(std::any_of(verdict.failures.begin(), verdict.failures.end(),
                                [&](const std::string &f) { return f.find(s.failsWith) != std::string::npos; }))
            << "a play made wrong (" << s.name << ") was not failed for \"" << s.failsWith << "\"";
        for (const std::string &f : verdict.failures)
            std::printf("[ sound    ]   failed, as it must: %s\n", f.c_str());
    } else {
        for (const std::string &f : verdict.failures)
            ADD_FAILURE() << f;
        if (!verdict.failures.empty())
            std::printf("%s\n", timeline(played, sound.get()).c_str());
    }
    qunsetenv("PULSE_SERVER");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, VideoSoundTest,
    ::testing::Values(Server{"a null device"}, Server{"a headset of 200 ms", true, 200}, Server{"a headset of 500 ms", true, 500},
                      Server{"a null device standing still 1 s", true, 0, {Fault::Stop, 5500, 1000}},
                      Server{"a null device standing still 3 s", true, 0, {Fault::Stop, 5500, 3000}},
                      Server{"a server killed and started again", true, 0, {Fault::Kill, 5500, 1000}, "sync-90s.mp4", 90},
                      Server{"no server", false},
                      Server{"PipeWire, a null device", true, 0, {}, "sync-12s.mp4", 12, TestSoundServer::Kind::PipeWire},
                      Server{"PipeWire standing still 1 s", true, 0, {Fault::Stop, 5500, 1000}, "sync-12s.mp4", 12, TestSoundServer::Kind::PipeWire},
                      Server{"PipeWire killed and started again", true, 0, {Fault::Kill, 5500, 1000}, "sync-90s.mp4", 90,
                             TestSoundServer::Kind::PipeWire},
                      Server{"PipeWire killed and started again 10 s later", true, 0, {Fault::Kill, 5500, 10000}, "sync-90s.mp4", 90,
                             TestSoundServer::Kind::PipeWire},
                      Server{"PipeWire making its stream 3 s late", true, 0, {Fault::Unmade, 0, 3000}, "sync-90s.mp4", 90,
                             TestSoundServer::Kind::PipeWire},
                      Server{"a clock 300 ms ahead of the sound", true, 0, {}, "sync-12s.mp4", 12, TestSoundServer::Kind::PulseAudio, 300,
                             "from its beep"},
                      Server{"a clock 300 ms behind the sound", true, 0, {}, "sync-12s.mp4", 12, TestSoundServer::Kind::PulseAudio, -300,
                             "from its beep"},
                      Server{"a clock running 0.1 % fast", true, 0, {}, "sync-90s.mp4", 90, TestSoundServer::Kind::PulseAudio, 0, "drifted", 1000},
                      Server{"a sound with a gap each second", true, 0, {}, "sync-12s-holes.mp4", 12, TestSoundServer::Kind::PulseAudio, 0,
                             "gaps in the sound"},
                      Server{"a sound dropped four times", true, 0, {}, "sync-12s-dropped.mp4", 12, TestSoundServer::Kind::PulseAudio, 0,
                             "a silence of"},
                      Server{"beeps cut short", true, 0, {}, "sync-12s-short.mp4", 12, TestSoundServer::Kind::PulseAudio, 0,
                             "the beeps heard are not whole"},
                      Server{"five minutes on a null device", true, 0, {}, "sync-5min.mp4", 300},
                      Server{"five minutes on a headset of 500 ms", true, 500, {}, "sync-5min.mp4", 300}),
    [](const auto &info) { return caseName(info.param.name); });

}

namespace {

// The judge of a play with no server, on plays made up: a flash left out is named by the clip's
// second it was due at, whether it was the first, one between or the last, and one held up is the
// only one judged late; no processor waits are measured, so nothing is excused.
struct LeftOut
{
    const char *name;
    std::vector<int> shownAtS; // the clip's flashes shown (seconds), each on time …
    qint64 firstLateMs;        // … but the first, this late
    const char *failsWith;     // nullptr: passes
};
void PrintTo(const LeftOut &c, std::ostream *out) { *out << c.name; }

class NoServerJudge : public ::testing::TestWithParam<LeftOut>
{
};

TEST_P(NoServerJudge, NamesTheFlashLeftOutByTheSecondItWasDue)
{
    const LeftOut &c = GetParam();
    Played played;
    played.startedUs = 1000000000;
    for (int second : c.shownAtS) {
        played.flashUs.push_back(played.startedUs + 400000 + qint64(second) * 1000000 + (played.flashUs.empty() ? c.firstLateMs * 1000 : 0));
        played.flashAtMs.push_back(qint64(second) * 1000);
    }
    played.endedUs = played.startedUs + 400000 + 12000000;
    ProcessorWaits none;
    const Verdict verdict = Judge(Server{"no server", false}, played, nullptr, none).verdict();
    if (!c.failsWith) {
        EXPECT_TRUE(verdict.failures.empty()) << verdict.failures.front();
        return;
    }
    ASSERT_EQ(verdict.failures.size(), 1u) << (verdict.failures.empty() ? std::string() : verdict.failures.back());
    EXPECT_NE(verdict.failures.front().find(c.failsWith), std::string::npos) << verdict.failures.front();
}

INSTANTIATE_TEST_SUITE_P(Plays, NoServerJudge,
                         ::testing::Values(LeftOut{"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, nullptr},
                                           LeftOut{"the first left out", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, "flash at 1 s was not shown"},
                                           LeftOut{"one between", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, 0, "flash at 5 s was not shown"},
                                           LeftOut{"the last left out", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, "flash at 11 s was not shown"},
                                           LeftOut{"the first held up", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 60, "flash 1 is 60 ms off"},
                                           LeftOut{"the first held up within the bound", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 30, nullptr},
                                           LeftOut{"one twice", {1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, "one too many"}),
                         [](const auto &info) { return caseName(info.param.name); });

// What a beep may lack for the silences around it: only what they took from it, so that a silence
// elsewhere cannot excuse sound lost from the beeps without one.
struct Taken
{
    const char *name;
    std::vector<std::pair<int, int>> silencesMs; // from, to
    std::vector<int> beepsMs;                    // where each beep's loud sound starts
    qint64 takenMs;
};
void PrintTo(const Taken &c, std::ostream *out) { *out << c.name; }

class SilencesInBeeps : public ::testing::TestWithParam<Taken>
{
};

TEST_P(SilencesInBeeps, TakeFromABeepOnlyWhatFellInIt)
{
    const Taken &c = GetParam();
    std::vector<std::pair<qint64, qint64>> silences;
    for (const auto &[fromMs, toMs] : c.silencesMs)
        silences.emplace_back(qint64(fromMs) * 1000, qint64(toMs) * 1000);
    std::vector<TestSoundServer::Beep> beeps;
    for (int ms : c.beepsMs)
        beeps.push_back({qint64(ms) * 1000, qint64(ms) * 1000});
    EXPECT_EQ(takenFromBeepsMs(silences, beeps), c.takenMs);
}

INSTANTIATE_TEST_SUITE_P(Plays, SilencesInBeeps,
                         ::testing::Values(Taken{"in a beep", {{1030, 1060}}, {1000, 2000}, 30},
                                           Taken{"in the hum before a beep", {{920, 950}}, {1000, 2000}, 0},
                                           Taken{"in the hum after a beep", {{1110, 1140}}, {1000, 2000}, 0},
                                           Taken{"took a beep's start", {{960, 1000}}, {1000, 2000}, 40},
                                           Taken{"over a beep's end", {{1080, 1130}}, {1000, 2000}, 20},
                                           Taken{"split a beep", {{1030, 1330}}, {1000, 1330, 2000}, 70},
                                           Taken{"two in a beep, the beep's tenth at most", {{950, 1000}, {1020, 1090}}, {1000, 2000}, 100},
                                           Taken{"one in each of two beeps", {{1040, 1070}, {2010, 2035}}, {1000, 2000}, 55}),
                         [](const auto &info) { return caseName(info.param.name); });

}
