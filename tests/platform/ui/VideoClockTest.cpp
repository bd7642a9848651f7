// The app's one clock of a video's playback: where the sound plays it is what the reader hears,
// moved on by the system's clock between the sound server's words for a moment at most, standing
// where the sound stands and never going back; without sound, or once the device has gone, the
// system's clock from where it stood; when the sound is back it stands until the sound is heard
// past it; paused, it stands; at a place with sound it waits for the sound's first word, for a
// while at most; words from before the place or the play are stale; without sound, a picture held
// up moves it back.
#include "platform/ui/VideoClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What happens to the clock, at a time of the monotonic clock (ms); `Look` checks where it stands.
struct Step
{
    enum Kind { Begin, BeginWithSound, Heard, Stands, Off, On, Pause, Play, NextPicture, Look } kind;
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
        {"without sound, a picture held up moves it back",
         {{S::Begin, 1000, 0}, {S::NextPicture, 1500, 100}, {S::Look, 1600, 200}}},
        {"a picture late by less does not", {{S::Begin, 1000, 0}, {S::NextPicture, 1500, 300}, {S::Look, 1600, 600}}},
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
