// The app's clock of a video's playback: where the sound plays it follows what has reached the
// speaker, moved on by the system's clock between words; without sound, or once the device has
// gone, the system's clock from where it stood; paused, it stands; at a place with sound it waits
// for the sound's first word, for a while at most; words from before the place or the play are
// stale; without sound heard, a picture held up moves it back.
#include "platform/ui/VideoClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What happens to the clock, at a time of the monotonic clock (ms); `Look` checks where it stands.
struct Step
{
    enum Kind { Begin, BeginWithSound, Heard, Off, Pause, Play, NextPicture, Look } kind;
    int64_t atMs;
    int64_t positionMs = 0; // of the place, the sound heard, the picture; or where it should stand
    int64_t heardAtMs = 0;  // when the sound heard reached the speaker
};

TEST(VideoClock, ItKeepsTheTimeOfWhatIsHeardOrElseOfTheSystem)
{
    using S = Step;
    const int64_t wait = VideoClock::SoundWaitUs / 1000;
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"without sound it runs from its place", {{S::Begin, 1000, 0}, {S::Look, 1300, 300}, {S::Look, 2000, 1000}}},
        {"a place further on", {{S::Begin, 1000, 7000}, {S::Look, 1250, 7250}}},
        {"with sound it stands until the sound is heard",
         {{S::BeginWithSound, 1000, 0}, {S::Look, 1300, 0}, {S::Heard, 1410, 500, 1400}, {S::Look, 1500, 600}}},
        {"the sound heard moves it, either way",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1400, 500, 1400}, {S::Heard, 1500, 550, 1500}, {S::Look, 1600, 650},
          {S::Heard, 1700, 800, 1690}, {S::Look, 1700, 810}}},
        {"sound never heard: it runs on its own after the wait",
         {{S::BeginWithSound, 1000, 0}, {S::Look, 1000 + wait - 1, 0}, {S::Look, 1000 + wait + 200, 200}}},
        {"the device goes: from where it stands by the system's clock",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1400, 500, 1400}, {S::Off, 1600}, {S::Look, 2000, 1100}}},
        {"no device before any word: it runs from then",
         {{S::BeginWithSound, 1000, 0}, {S::Off, 1200}, {S::Look, 1500, 300}}},
        {"the sound ran out: it runs on from its last word",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1100, 100, 1100}, {S::Look, 3100, 2100}}},
        {"paused it stands; played without sound it runs from there",
         {{S::Begin, 1000, 0}, {S::Pause, 1300}, {S::Look, 5000, 300}, {S::Play, 5000}, {S::Look, 5100, 400}}},
        {"played with sound it waits for the sound again",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1000, 0, 1000}, {S::Pause, 1300}, {S::Play, 2000}, {S::Look, 2100, 300},
          {S::Heard, 2100, 310, 2090}, {S::Look, 2200, 420}}},
        {"words from before the place, before the play, or while paused are stale",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1000, 500, 900}, {S::Look, 1100, 0}, {S::Heard, 1200, 100, 1200},
          {S::Pause, 1300}, {S::Heard, 1400, 900, 1400}, {S::Look, 1500, 200}, {S::Play, 2000},
          {S::Heard, 2050, 900, 1990}, {S::Look, 2100, 200}}},
        {"a seek while paused stands at the new place until played",
         {{S::Begin, 1000, 0}, {S::Pause, 1200}, {S::Begin, 1300, 5000}, {S::Look, 2000, 5000}, {S::Play, 2000},
          {S::Look, 2100, 5100}}},
        {"without sound heard, a picture held up moves it back",
         {{S::Begin, 1000, 0}, {S::NextPicture, 1500, 100}, {S::Look, 1600, 200}}},
        {"a picture late by less does not",
         {{S::Begin, 1000, 0}, {S::NextPicture, 1500, 300}, {S::Look, 1600, 600}}},
        {"nor does one while the sound is heard",
         {{S::BeginWithSound, 1000, 0}, {S::Heard, 1500, 500, 1500}, {S::NextPicture, 1550, 100}, {S::Look, 1600, 600}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VideoClock clock;
        for (const Step &step : c.steps) {
            const int64_t nowUs = step.atMs * 1000;
            switch (step.kind) {
            case S::Begin: clock.begin(step.positionMs, false, nowUs); break;
            case S::BeginWithSound: clock.begin(step.positionMs, true, nowUs); break;
            case S::Heard: clock.heard(step.positionMs, step.heardAtMs * 1000, nowUs); break;
            case S::Off: clock.soundOff(nowUs); break;
            case S::Pause: clock.setPaused(true, nowUs); break;
            case S::Play: clock.setPaused(false, nowUs); break;
            case S::NextPicture: clock.nextPicture(step.positionMs, nowUs); break;
            case S::Look: EXPECT_EQ(clock.videoUs(nowUs), step.positionMs * 1000) << "at " << step.atMs << " ms"; break;
            }
        }
    }
}

// Whether it moves, and when a clock that stands for the sound runs on its own: what the player
// waits for.
TEST(VideoClock, ItSaysWhetherItRunsAndWhenItWill)
{
    VideoClock clock;
    clock.begin(0, true, 1000000);
    EXPECT_FALSE(clock.running(1000000));
    EXPECT_EQ(clock.runsOnItsOwnAtUs(), 1000000 + VideoClock::SoundWaitUs);
    EXPECT_TRUE(clock.running(1000000 + VideoClock::SoundWaitUs));
    clock.heard(0, 1100000, 1100000);
    EXPECT_TRUE(clock.running(1100000));
    EXPECT_EQ(clock.runsOnItsOwnAtUs(), -1);
    clock.setPaused(true, 1200000);
    EXPECT_FALSE(clock.running(1300000));
    EXPECT_EQ(clock.runsOnItsOwnAtUs(), -1);
}

}
