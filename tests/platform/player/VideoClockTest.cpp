// The app's one clock of a video's playback: where the sound plays it is what the reader hears,
// moved on by the system's clock between the sound server's words for a moment at most, standing
// where the sound stands and never going back; without sound, or once the device has gone, the
// system's clock from where it stood; when the sound is back it stands until the sound is heard
// past it; paused, it stands; at a place with sound it waits for the sound's first word, for a
// while at most; words from before the place or the play are stale; without sound, it runs no
// further than the pictures that came, and a picture held up past where it stood moves it back,
// never one at hand that the app came to late.
#include "platform/player/VideoClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What happens to the clock, at a time of the monotonic clock (ms); `Look` checks where it stands.
struct Step
{
    enum Kind { Begin, BeginWithSound, Heard, Stands, Off, On, Pause, Play, NextPicture, AwaitPicture, Look } kind;
    int64_t atMs;
    int64_t positionMs = 0; // of the place, the sound heard, the picture; or where it should stand
    int64_t heardAtMs = 0;  // when the sound heard stood there
};

TEST(VideoClock, ItKeepsTheTimeOfWhatIsHeardOrElseOfTheSystem)
{
    using S = Step;
    const int64_t wait = VideoClock::SoundWaitUs / 1000;
    const int64_t fresh = VideoClock::FreshUs / 1000;
    const int64_t t = 1000 + wait;
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"without sound it runs from its place", {{S::Begin, 1000, 0}, {S::Look, 1300, 300}, {S::Look, 2000, 1000}}},
        {"a place further on", {{S::Begin, 1000, 7000}, {S::Look, 1250, 7250}}},
        {"with sound it stands until the sound is heard",
         {{S::BeginWithSound, 1000, 0}, {S::Look, 1300, 0}, {S::Heard, 1410, 500, 1400}, {S::Look, 1420, 520}}},
        {"between the server's words it runs on for a moment at most",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1100, 100, 1100}, {S::Look, 1130, 130}, {S::Look, 1600, 100 + fresh},
          {S::Heard, 1600, 600, 1600}, {S::Look, 1610, 610}}},
        {"where the sound stands, it stands",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1100, 100, 1100}, {S::Stands, 1120, 120, 1120}, {S::Look, 1900, 120}}},
        {"it never goes back: a word behind holds it until the sound catches up",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1100, 100, 1100}, {S::Look, 1140, 140}, {S::Heard, 1150, 120, 1150},
          {S::Look, 1150, 140}, {S::Look, 1170, 140}, {S::Look, 1180, 150}}},
        {"sound never heard: it runs on its own after the wait",
         {{S::BeginWithSound, 1000, 0}, {S::Look, 1000 + wait - 1, 0}, {S::Look, t + 200, 200}}},
        {"a first word after the wait takes over from where it stands",
         {{S::BeginWithSound, 1000, 0}, {S::Look, t + 300, 300}, {S::Heard, t + 300, 100, t + 300}, {S::Look, t + 300, 300},
          {S::Heard, t + 600, 400, t + 600}, {S::Look, t + 600, 400}}},
        {"the device goes: from where it stands by the system's clock",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1400, 500, 1400}, {S::Off, 1420}, {S::Look, 2000, 1100}}},
        {"no device before any word: it runs from then",
         {{S::BeginWithSound, 1000, 0}, {S::Off, 1200}, {S::Look, 1500, 300}}},
        {"the sound back: it stands until the sound is heard past it",
         {{S::Begin, 1000, 0}, {S::On, 2000}, {S::Look, 2300, 1000}, {S::Heard, 2300, 900, 2300}, {S::Look, 2300, 1000},
          {S::Heard, 2400, 1010, 2400}, {S::Look, 2400, 1010}}},
        {"paused it stands; played without sound it runs from there",
         {{S::Begin, 1000, 0}, {S::Pause, 1300}, {S::Look, 5000, 300}, {S::Play, 5000}, {S::Look, 5100, 400}}},
        {"played with sound it waits for the sound again",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1290, 290, 1290}, {S::Pause, 1300}, {S::Look, 1800, 300}, {S::Play, 2000},
          {S::Look, 2100, 300}, {S::Heard, 2100, 310, 2090}, {S::Look, 2100, 320}}},
        {"words from before the place, before the play, or while paused are stale",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1000, 500, 900}, {S::Look, 1100, 0}, {S::Heard, 1200, 100, 1200},
          {S::Pause, 1200}, {S::Heard, 1400, 900, 1400}, {S::Look, 1500, 100}, {S::Play, 2000},
          {S::Heard, 2050, 900, 1990}, {S::Look, 2100, 100}}},
        {"a seek while paused stands at the new place until played",
         {{S::Begin, 1000, 0}, {S::Pause, 1200}, {S::Begin, 1300, 5000}, {S::Look, 2000, 5000}, {S::Play, 2000},
          {S::Look, 2100, 5100}}},
        {"without pictures it runs as far as it may and stands there",
         {{S::Begin, 1000, 0}, {S::AwaitPicture, 1000, 400}, {S::Look, 1300, 300}, {S::Look, 3000, 400}}},
        {"without sound, a picture held up past where it stood moves it back",
         {{S::Begin, 1000, 0}, {S::AwaitPicture, 1000, 1000}, {S::Look, 2500, 1000}, {S::NextPicture, 2500, 100},
          {S::Look, 2600, 200}}},
        {"a picture held up by less does not",
         {{S::Begin, 1000, 0}, {S::AwaitPicture, 1000, 400}, {S::NextPicture, 2000, 300}, {S::Look, 2100, 500}}},
        {"a picture at hand that the app comes to late does not: it is left behind",
         {{S::Begin, 1000, 0}, {S::NextPicture, 1500, 100}, {S::Look, 1500, 500}, {S::Look, 1600, 600}}},
        {"nor does one at hand after a pause",
         {{S::Begin, 1000, 0}, {S::Pause, 1500}, {S::Play, 4000}, {S::NextPicture, 4400, 80}, {S::Look, 4400, 900}}},
        {"nor one that the app let it pass: it ran on while the app was busy, and only then stood",
         {{S::Begin, 1000, 0}, {S::AwaitPicture, 1800, 80}, {S::Look, 1900, 800}, {S::NextPicture, 1900, 120},
          {S::Look, 2000, 900}}},
        {"one held up behind what came moves it back from where the app let it run",
         {{S::Begin, 1000, 0}, {S::AwaitPicture, 1800, 700}, {S::NextPicture, 1900, 120}, {S::Look, 2000, 220}}},
        {"nor does one while the sound is heard",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1500, 500, 1500}, {S::NextPicture, 1510, 100}, {S::Look, 1520, 520}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VideoClock clock;
        for (const Step &step : c.steps) {
            const int64_t nowUs = step.atMs * 1000;
            switch (step.kind) {
            case S::Begin: clock.begin(step.positionMs, false, nowUs); break;
            case S::BeginWithSound: clock.begin(step.positionMs, true, nowUs); break;
            case S::Heard: clock.heard(step.positionMs * 1000, step.heardAtMs * 1000, true, nowUs); break;
            case S::Stands: clock.heard(step.positionMs * 1000, step.heardAtMs * 1000, false, nowUs); break;
            case S::Off: clock.soundOff(nowUs); break;
            case S::On: clock.soundOn(nowUs); break;
            case S::Pause: clock.setPaused(true, nowUs); break;
            case S::Play: clock.setPaused(false, nowUs); break;
            case S::NextPicture: clock.nextPicture(step.positionMs, nowUs); break;
            case S::AwaitPicture: clock.awaitPicture(step.positionMs, nowUs); break;
            case S::Look: EXPECT_EQ(clock.videoUs(nowUs), step.positionMs * 1000) << "at " << step.atMs << " ms"; break;
            }
        }
    }
}

// Whether it moves, when a clock that stands for the sound runs on its own (what the player waits
// for), and whether it follows the sound (what the process is told is behind).
TEST(VideoClock, ItSaysWhetherItRunsAndWhatItFollows)
{
    VideoClock clock;
    clock.begin(0, true, 1000000);
    EXPECT_FALSE(clock.running(1000000));
    EXPECT_FALSE(clock.followsSound());
    EXPECT_EQ(clock.runsOnItsOwnAtUs(), 1000000 + VideoClock::SoundWaitUs);
    EXPECT_TRUE(clock.running(1000000 + VideoClock::SoundWaitUs));
    clock.heard(0, 1100000, true, 1100000);
    EXPECT_TRUE(clock.running(1100000));
    EXPECT_TRUE(clock.followsSound());
    EXPECT_EQ(clock.runsOnItsOwnAtUs(), -1);
    // Without a word for longer than a moment, it stands.
    EXPECT_FALSE(clock.running(1100000 + VideoClock::FreshUs));
    clock.heard(100000, 1200000, false, 1200000);
    EXPECT_FALSE(clock.running(1200000));
    clock.setPaused(true, 1200000);
    EXPECT_FALSE(clock.running(1300000));
    EXPECT_EQ(clock.runsOnItsOwnAtUs(), -1);
    clock.setPaused(false, 1300000);
    clock.soundOff(1300000);
    EXPECT_TRUE(clock.running(1300000));
    EXPECT_FALSE(clock.followsSound());
}

}

namespace {

// A device that plays a stream's sound in real time from `startUs` (monotonic) holding `deviceUs`
// before its speaker, as two kinds of server tell it: one that says where it stands when asked
// (PulseAudio), and one whose figures move once a cycle of its graph, `cycleUs` apart, and stand
// between, counting as read at each cycle the sound its graph plays in the next (PipeWire's pulse
// server); either answers when asked, stamped with its own clock, the word coming `lateUs` after.
struct Device
{
    int64_t startUs = 1000000;
    int64_t deviceUs = 50000;
    int64_t cycleUs = 0;        // 0: it says where it stands at once
    int64_t stopsAtUs = -1;     // it stands still from then on
    int64_t heardUs(int64_t atUs) const
    {
        const int64_t until = stopsAtUs >= 0 ? std::min(atUs, stopsAtUs) : atUs;
        return std::max<int64_t>(0, until - startUs);
    }
    HeardPlace::Word word(int64_t askedUs, int64_t lateUs) const
    {
        const int64_t said = askedUs + 1000;
        const int64_t figuresAt = cycleUs > 0 ? startUs + (said - startUs) / cycleUs * cycleUs + cycleUs : said;
        HeardPlace::Word w;
        w.readUs = heardUs(figuresAt) + deviceUs;
        w.deviceUs = deviceUs;
        w.writtenUs = 60000000;
        w.askedUs = askedUs;
        w.serverUs = said;
        w.arrivedUs = said + lateUs;
        return w;
    }
};

}

// Where the reader hears the stream, by the server's words: the moment a word stands for is the
// server's own stamp, however late it comes; a server whose figures move in steps (one a cycle of
// its graph) plays on between them; a device that stands still is seen to stand within a step.
TEST(HeardPlace, ItFollowsWhatTheServerSaysAtTheMomentItSaysIt)
{
    const struct {
        const char *name;
        Device device;
        int64_t lateUs;     // of every word, or …
        int64_t everyLateUs; // … of one word in this many (0: none)
        int64_t boundUs;    // how far from the truth the place heard may be, at the moment given
    } cases[] = {
        {"a server that says where it stands", {}, 2000, 0, 1000},
        {"its words late (the app's sound thread kept from a processor)", {}, 45000, 0, 1000},
        {"one word in three late", {}, 60000, 3, 1000},
        {"a server whose figures move each 21 ms", {1000000, 50000, 21333}, 2000, 0, 16000},
        {"each 43 ms", {1000000, 50000, 42667}, 2000, 0, 16000},
        {"each 43 ms, its words late", {1000000, 50000, 42667}, 45000, 0, 16000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HeardPlace place;
        int64_t worstUs = 0;
        int standing = 0;
        for (int64_t asked = c.device.startUs + 15000, n = 0; asked < c.device.startUs + 3000000; asked += 15000, ++n) {
            const int64_t late = c.everyLateUs == 0 || n % c.everyLateUs == 0 ? c.lateUs : 2000;
            const HeardPlace::Heard heard = place.take(c.device.word(asked, late));
            if (asked < c.device.startUs + 300000)
                continue; // its first steps seen
            worstUs = std::max(worstUs, std::abs(heard.us - c.device.heardUs(heard.atUs)));
            standing += heard.moving ? 0 : 1;
        }
        EXPECT_LE(worstUs, c.boundUs) << "µs from what the reader hears";
        EXPECT_EQ(standing, 0) << "words taken for a device standing still";
    }
}

TEST(HeardPlace, ADeviceThatStandsStillIsSeenToStandWithinAStep)
{
    for (const int64_t cycleUs : {int64_t(0), int64_t(21333), int64_t(42667)}) {
        SCOPED_TRACE(cycleUs);
        Device device{1000000, 50000, cycleUs, 2000000};
        HeardPlace place;
        int64_t lastMovingUs = 0, furthestUs = 0;
        for (int64_t asked = device.startUs + 15000; asked < device.startUs + 3000000; asked += 15000) {
            const HeardPlace::Heard heard = place.take(device.word(asked, 2000));
            if (heard.moving)
                lastMovingUs = heard.atUs;
            furthestUs = std::max(furthestUs, heard.us);
        }
        // Seen to stand within a step of standing still (its figures seen to move a word after
        // they did, the longest step seen a word longer than a cycle, and the slack); the place
        // heard never further than the device stood by more than that.
        const int64_t withinUs = cycleUs + 2 * 15000 + HeardPlace::StepSlackUs;
        EXPECT_LE(lastMovingUs, device.stopsAtUs + withinUs);
        EXPECT_LE(furthestUs, device.heardUs(device.stopsAtUs) + withinUs);
        EXPECT_GE(furthestUs, device.heardUs(device.stopsAtUs) - cycleUs - 1000);
    }
}

// Paused, nothing moves; once all written has been read, what the device held plays out and the
// place heard stands at the end.
TEST(HeardPlace, PausedItStandsAndAtTheEndItPlaysOutWhatTheDeviceHeld)
{
    HeardPlace place;
    HeardPlace::Word w;
    w.readUs = 500000;
    w.deviceUs = 100000;
    w.writtenUs = 500000;
    w.askedUs = 1000000;
    w.serverUs = 1001000;
    w.arrivedUs = 1002000;
    HeardPlace::Heard heard = place.take(w);
    EXPECT_EQ(heard.us, 400000);
    EXPECT_TRUE(heard.moving);
    EXPECT_FALSE(place.playedOut(1050000));
    for (int64_t at = 1016000; at < 1200000; at += 15000) {
        w.askedUs = at;
        w.serverUs = at + 1000;
        w.arrivedUs = at + 2000;
        heard = place.take(w);
    }
    EXPECT_EQ(heard.us, 500000);
    EXPECT_FALSE(heard.moving);
    EXPECT_TRUE(place.playedOut(1102000));
    HeardPlace paused;
    w.paused = true;
    w.writtenUs = 900000;
    heard = paused.take(w);
    EXPECT_FALSE(heard.moving);
}
