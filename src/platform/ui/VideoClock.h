#pragma once

#include <cstdint>

// The one clock of a video's playback, the app's: the movie player shows each picture the video
// process sent ahead when this clock reaches the picture's time, tells the process what it has
// left behind, and paces the sound it takes by it.
//
// Where the video's sound plays, the clock is the sound the reader hears: the place of the video
// that the sound server says has reached the speaker (its stream's timing, the device's latency
// counted), moved on by the system's monotonic clock between the server's words for at most
// FreshUs. Where the sound stands (it has run dry, the device stands still, the play is paused)
// the clock stands, and it never goes back: a word behind where it stood holds it until the sound
// has caught up. Where no sound plays (no track, no device, one that has gone or stood too long),
// the system's clock from where it stood; a picture more than LateUs late then moves it back to
// the picture (a slow decoder slows the video down rather than racing through the pictures after).
// Paused, it stands.
//
// Times are the video's, in µs, against `nowUs` of the monotonic clock given by the caller.
class VideoClock
{
public:
    // At a place, the clock waits this long at most for the first word of its sound (a sound
    // thread slow to start) before it runs on its own.
    static constexpr int64_t SoundWaitUs = 1500000;
    // The clock moves on from the sound's last word by the system's clock for this long at most:
    // the sound server says where the sound stands several times this often while it plays, so
    // that a device that stops is followed within this much.
    static constexpr int64_t FreshUs = 40000;
    // Without sound, a picture this late was held up (a slow decoder, bytes still to come): the
    // clock moves back to it.
    static constexpr int64_t LateUs = 250000;

    // A place begins (the start, a seek) at `positionMs`: with sound the clock stands there until
    // the sound is heard (SoundWaitUs at most: then it runs on its own until the sound's first
    // word, which it follows from where it stands), without it runs from now.
    void begin(int64_t positionMs, bool withSound, int64_t nowUs);
    bool begun() const { return m_begun; }
    // The sound heard stands at `positionUs` of the video at `atUs` (monotonic), and moves on from
    // there or not. Words from before the place began or the play went on are stale.
    void heard(int64_t positionUs, int64_t atUs, bool moving, int64_t nowUs);
    // No sound plays from now on: the clock runs by the system's from where it stands.
    void soundOff(int64_t nowUs);
    // The sound plays again: the clock stands where it is until the sound is heard past it.
    void soundOn(int64_t nowUs);
    void setPaused(bool paused, int64_t nowUs);
    // The next picture to show is at `positionMs`: without sound, one too late moves the clock
    // back to it.
    void nextPicture(int64_t positionMs, int64_t nowUs);

    int64_t videoUs(int64_t nowUs) const;
    // Whether it moves now; while it stands waiting for the sound's first word, when it runs on
    // its own (else -1).
    bool running(int64_t nowUs) const;
    int64_t runsOnItsOwnAtUs() const;
    // It follows the sound heard: what is behind it will not show.
    bool followsSound() const { return m_begun && m_bySound && m_awaitUntilUs < 0 && m_heardUs >= 0; }

private:
    // Where it stands by the last word of the sound, at `nowUs` (not held by what it showed).
    int64_t bySoundUs(int64_t nowUs) const;

    bool m_begun = false;
    bool m_paused = false;
    bool m_bySound = false;      // else by the system's clock
    int64_t m_atUs = 0;          // by the system's clock: the video's time at `m_anchorUs`;
    int64_t m_anchorUs = 0;      // paused or waiting: where it stands
    int64_t m_awaitUntilUs = -1; // standing for the sound's first word until then
    int64_t m_freshFromUs = 0;   // words of the sound from before this are stale
    // The sound's last word: where it stood, when, and whether it moved.
    int64_t m_heardUs = -1;
    int64_t m_heardAtUs = 0;
    bool m_moving = false;
    // The furthest it has stood at this place: it never goes back.
    mutable int64_t m_floorUs = 0;
};
