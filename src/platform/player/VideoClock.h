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
// the system's clock from where it stood, running no further than the pictures (or the sound)
// that came; a picture that comes more than LateUs behind where they reached then moves it back
// to the picture (a slow decoder slows the video down rather than racing through the pictures
// after), never one the app itself was late for.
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
    // Without sound, a picture that comes this far behind what came before it, while the clock
    // stood for it, was held up (a slow decoder, bytes still to come): the clock moves back to it.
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
    // The next picture to show is at `positionMs`: without sound, a clock that stood for it
    // (awaitPicture) runs on from where it stood, or from the picture where that came more than
    // LateUs behind where the pictures and the sound that came before it reached. It never goes
    // back for a picture it did not stand for, nor for one the clock passed only because the app
    // was late (to show it, or to give back the slots it was to come in).
    void nextPicture(int64_t positionMs, int64_t nowUs);
    // Without sound: no picture to show next has come (bytes still to come, a slow decoder). The
    // clock runs on to `atMostMs` at most (as long as the last picture lasts, or the sound that
    // came) and stands there until the next comes or more sound does (a later call, which moves
    // the bound on): it never shows a time the pictures have not reached, nor goes back.
    void awaitPicture(int64_t atMostMs, int64_t nowUs);

    int64_t videoUs(int64_t nowUs) const;
    // Whether it moves now; while it stands waiting for the sound's first word, when it runs on
    // its own (else -1).
    bool running(int64_t nowUs) const;
    int64_t runsOnItsOwnAtUs() const;
    // It follows the sound heard: what is behind it will not show.
    bool followsSound() const { return m_begun && m_bySound && m_awaitUntilUs < 0 && m_heardUs >= 0; }

    // Tests only: every clock takes the sound heard, while it moves, for `us` further on than it is,
    // and `perMillion` of where it is further still (a clock made wrong, or one that runs fast,
    // which a test of the sound's judge must fail).
    static void skewHeardForTests(int64_t us, int64_t perMillion = 0)
    {
        s_skewUs = us;
        s_skewPerMillion = perMillion;
    }

private:
    // Where it stands by the last word of the sound, at `nowUs` (not held by what it showed).
    int64_t bySoundUs(int64_t nowUs) const;

    bool m_begun = false;
    bool m_paused = false;
    bool m_bySound = false;      // else by the system's clock
    int64_t m_atUs = 0;          // by the system's clock: the video's time at `m_anchorUs`;
    int64_t m_anchorUs = 0;      // paused or waiting: where it stands
    int64_t m_awaitUntilUs = -1; // standing for the sound's first word until then
    int64_t m_ceilingUs = -1;    // without sound, awaiting a picture: it runs no further
    int64_t m_awaitedUs = -1;    // ... and where the pictures (or the sound) that came reach
    int64_t m_freshFromUs = 0;   // words of the sound from before this are stale
    // The sound's last word: where it stood, when, and whether it moved.
    int64_t m_heardUs = -1;
    int64_t m_heardAtUs = 0;
    bool m_moving = false;
    // The furthest it has stood at this place: it never goes back.
    mutable int64_t m_floorUs = 0;
    static inline int64_t s_skewUs = 0;
    static inline int64_t s_skewPerMillion = 0;
};

// What a sound server's words say of one stream of a video's sound: which of its sound the reader
// hears (µs from the stream's first sample), at which moment (monotonic), and whether it plays on
// from there. Each word says what the server had read of the stream and what its device still
// held before the speaker; the place heard is the one less the other, at the moment of the
// server's own stamp (however late the word came). Once all that was written has been read, what
// the device held plays out in its time.
//
// A server may move its figures in steps: PipeWire's pulse server moves them once a cycle of its
// graph (5 to 21 ms and more) and says the same between, however often it is asked. While the
// device plays, the place heard is the freshest of the recent figures (`Recent` of them that moved
// on), moved on by the time since each; never further past the last figures than the longest step
// they took (StepSlackUs more, MostStepUs at most). Figures that stand longer than that are a
// device that stands still. (It may go back a little, where a device stood for less than a step:
// the clock never does.) That server counts a cycle's sound as read as it fills what its graph
// plays in the next cycle: where the figures stood between words and then moved by a cycle, the
// place heard is a cycle behind them (the smallest such step of the recent ones).
class HeardPlace
{
public:
    static constexpr int64_t StepSlackUs = 10000;
    static constexpr int64_t MostStepUs = 200000;
    static constexpr int Recent = 8;

    struct Word
    {
        int64_t readUs = 0;    // what the server had read of the stream
        int64_t deviceUs = 0;  // what its device held before the speaker
        int64_t writtenUs = 0; // what had been written to the stream
        int64_t askedUs = 0;   // when the app asked
        int64_t serverUs = -1; // when the server said so, by its own stamp (-1: none)
        int64_t arrivedUs = 0; // when the word came
        bool paused = false;
    };
    struct Heard
    {
        int64_t us = 0;
        int64_t atUs = 0;
        bool moving = false;
        bool progressed = false; // the server read more, or its figures moved on
    };
    Heard take(const Word &word);
    // More was written: it is not all read.
    void wrote() { m_allReadAtUs = -1; }
    // All that was written has been read, and what the device held then has played by `nowUs`.
    bool playedOut(int64_t nowUs) const { return m_allReadAtUs >= 0 && nowUs - m_allReadAtUs >= m_deviceAtAllReadUs; }

private:
    int64_t m_readUs = 0;
    // The figures: the furthest they said, and when they last moved on; the recent ones that
    // moved on, each less when it came (the freshest the largest); the steps they took while the
    // device played.
    int64_t m_saidUs = -1;
    int64_t m_saidAtUs = -1;
    int64_t m_leads[Recent] = {};
    int64_t m_steps[Recent] = {};
    int64_t m_cycles[Recent] = {}; // how far they moved after standing between words
    bool m_stoodBetween = false;
    int m_next = 0;
    int m_count = 0;
    bool m_moving = false;
    int64_t m_allReadAtUs = -1;
    int64_t m_heardAtAllReadUs = 0;
    int64_t m_deviceAtAllReadUs = 0;
};
