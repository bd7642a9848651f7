#pragma once

#include <cstdint>

// The app's clock of a video's playback, by which the movie player shows each picture the video
// process sent ahead at its time. Where the video's sound plays, the sound that has reached the
// speaker (what VideoSound hears), moved on by the system's monotonic clock between its words;
// where there is none, or the device has gone or stands still, the system's clock from the last
// point; paused, it stands. The app is where both the speaker and the screen are, and it runs at
// the window's priority: a video process that wakes late on a busy machine moves neither.
//
// Times are the video's, in µs, against `nowUs` of CLOCK_MONOTONIC given by the caller.
class VideoClock
{
public:
    // At a place, the clock waits this long at most for the first word of its sound (a device slow
    // to start) before it runs on its own; the video process waits as long.
    static constexpr int64_t SoundWaitUs = 1500000;
    // Without a word of the sound for this long, it does not play (it ran out, or the device
    // stands): pictures come by the system's clock.
    static constexpr int64_t HeardLatelyUs = 200000;
    // Without sound heard, a picture this late was held up (a slow decoder, bytes still to come):
    // the clock moves back to it rather than racing through the pictures after it.
    static constexpr int64_t LateUs = 250000;

    // A place begins (the start, a seek) at `positionMs`: with sound the clock stands there until
    // the sound is heard (SoundWaitUs at most), without it runs from now.
    void begin(int64_t positionMs, bool withSound, int64_t nowUs);
    bool begun() const { return m_begun; }
    // `positionMs` of the video reached the speaker at `monotonicUs`. Words from before the
    // place began or the play went on, and words while paused, are stale.
    void heard(int64_t positionMs, int64_t monotonicUs, int64_t nowUs);
    // No sound plays from now on: the clock runs by the system's from where it stands.
    void soundOff(int64_t nowUs);
    void setPaused(bool paused, int64_t nowUs);
    // The next picture to show is at `positionMs`: one too late while no sound is heard moves the
    // clock back to it.
    void nextPicture(int64_t positionMs, int64_t nowUs);

    int64_t videoUs(int64_t nowUs) const;
    // Whether it moves now; and, while it stands waiting for the sound, when it runs on its own
    // (else -1).
    bool running(int64_t nowUs) const;
    int64_t runsOnItsOwnAtUs() const { return m_paused ? -1 : m_awaitUntilUs; }

private:
    // The wait for the sound's first word has ended by `nowUs`: it runs from then.
    void settle(int64_t nowUs);
    void runFrom(int64_t nowUs);

    int64_t m_atUs = 0;     // the video's time at `m_anchorUs`
    int64_t m_anchorUs = 0;
    bool m_running = false;
    bool m_paused = false;
    bool m_begun = false;
    bool m_withSound = false;
    int64_t m_awaitUntilUs = -1; // standing for the sound's first word until then
    int64_t m_freshFromUs = 0;   // words of the sound from before this are stale
    int64_t m_heardAtUs = -1;
};
