#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include "platform/player/VideoClock.h"
#include "platform/player/wire/VideoWire.h"
#include "platform/watch/ThreadWaits.h"

#include <deque>
#include <optional>
#include <variant>
#include <vector>

class SpawnedProcess;
class QSocketNotifier;
class QTimer;
class VideoSound;

// The movie player: a video is demuxed and decoded in a process of its own (`qiyu-video`, the
// program installed beside the app), never in the app, because no reading of ours can bound what
// a decoder does with a hostile file. The process gets the video's copy read-only, how far it has
// come, the reader's seeks and what the app's clock has left behind, and nothing else: no address,
// no other file, no environment, none of the app's descriptors; it seals itself before it reads a
// byte. The operating system limits its memory (its data, to `memoryLimitMb`; set by the app and
// by the process itself), it and whatever it could start die with the app, and the app watches it:
// past its memory, silent for `SilentMs`, making no headway for `StillMs` (`SeekStillMs` on its way
// to a seek's place) with room to send and the bytes it needs (both in its own time), flooding the app, crashed or ended on its own, it is
// killed and the video fails, never the app. It gives back pictures already fitted to the screen
// and its sound, through shared memory, ahead of their time, as fast as the app gives slots back:
// the app keeps a sound slot until its sound device wants more (VideoSound::AheadMs).
//
// One clock, the app's (`VideoClock`): the sound the reader hears, as the sound server times it
// (`VideoSound`), or the system's clock where none plays. Each picture shows when the clock
// reaches its time; while the clock follows the sound the process is told what it has left behind.
// Nothing the app tells the process is lost: what its socket cannot take at once waits in order
// (a newer word of how far the copy has come, of a seek or of what is behind replaces an older one
// not yet sent).
//
// Everything here runs on the main thread and never waits for the process: it is killed, not
// waited for, when the player goes.
class MoviePlayer : public QObject
{
    Q_OBJECT
public:
    // Why the video does not play: the video process is missing (or cannot start), the video
    // holds nothing it can show within its bounds, or the place it is to play lies past where its
    // copy stops, the fetch having given up (tellCame's `failed`): it has played what came.
    enum class Failure { MissingPart, Unreadable, Unfetched };
    Q_ENUM(Failure)

    // The video program for an app whose binary stands in `appFolder`: beside it, as in the build
    // folder, or else where the installation puts it relative to the app's folder
    // (`bin/../libexec/qiyu`), wherever the installation stands. Empty when neither holds it.
    static QString programFor(const QString &appFolder);
    // Tests: the program to start instead of the one beside the app (a build that misbehaves on
    // request, a stand-in that speaks the wire as a test says); empty for the app's own.
    static void setProgram(const QString &path);
    // Tests: arguments added for the program set above.
    static void setProgramArguments(const QStringList &arguments);
    // Tests: the process runs without the operating system's limit, watched by the app alone (as
    // in a sanitizer build, where that limit cannot apply).
    static void setWatchedOnly(bool watchedOnly);
    // Tests: every player shows its first picture and then no other, as one stuck for good would
    // (a check of what watches it from outside).
    static void stallForTests(bool stalled);

    // How long the process may say nothing before it counts as hung (it speaks four times a
    // second), in its own time (see ownTimeMs), and how often it is looked at.
    static constexpr int SilentMs = 2000;
    // How long it may take to stand (its program and libraries loaded) and say its first word.
    static constexpr int StartMs = 10000;
    static constexpr int WatchEveryMs = 100;
    // How long, in its own time, a process may make no headway the app sees (a picture shown,
    // sound that plays on, a seek answered, bytes the fetch brought) while it may, with the bytes
    // it needs, before it counts as stuck (its words go on whatever its decoder does, and what it
    // says of its decoding is only its word). While it may not (paused, its slots held), what it
    // burns of its processors counts instead.
    static constexpr int StillMs = 5000;
    // … and while it makes its way to a seek's place: from the picture its decoder may start at,
    // which in a heavy video with pictures to start from far apart takes many seconds of decoding
    // (a reader's seek each: a process that burns it away is still ended, only later).
    static constexpr int SeekStillMs = 30000;
    // The most messages a process may send: a burst (what its socket holds while the app is
    // busy) and then this many a second; more is a flood, not playback.
    static constexpr int FloodBurst = 1000;
    static constexpr int FloodPerSecond = 500;
    // A process that says it waits for bytes and burns this much processor time meanwhile is
    // doing something else.
    static constexpr qint64 BurntAwaitingMs = 1000;
    // What a look `passedMs` after the last counts against a process that may make no headway
    // (paused, its slots held, its place all sent) and ran `ranMs` on the `processors` it may
    // use: what it burnt over those processors, once it burns a tenth of one processor or more
    // (an idle process's words take far less), however many the machine has.
    static qint64 burntWhileWaitingMs(qint64 ranMs, qint64 passedMs, int processors);
    // The process's resident memory may pass its data limit by this much (its code and the
    // libraries it shares), and no more.
    static constexpr qint64 ResidentAboveLimitMb = 100;
    static constexpr qint64 MostMemoryMb = 600;
    // Picture slots, for the process to send pictures ahead of their time (up to a second): as
    // many as SlotsBytes holds at the box's size, LeastSlots at least and MostSlots at most.
    static constexpr int LeastSlots = 6;
    static constexpr int MostSlots = 16;
    static constexpr qint64 SlotsBytes = 32LL << 20;
    static int slotsFor(QSize box);
    static constexpr int SoundSlots = 8;

    explicit MoviePlayer(QObject *parent = nullptr);
    ~MoviePlayer() override;

    // Starts the video process on `video` (a read-only descriptor of the video's copy; taken and
    // closed here), for pictures fitted to `box` pixels. Once per player.
    virtual void play(int video, QSize box);
    // How far the copy has come: bytes, the length it will have, and whether it is all there or
    // will come no further (`failed`: what came still plays; the video fails with Unfetched once
    // it needs what did not come).
    virtual void tellCame(qint64 received, qint64 length, bool complete, bool failed);
    // A part of the file beyond `received` has come too, fetched ahead of the rest: from `from`
    // up to `to`; told with the next tellCame.
    void setCameAhead(qint64 from, qint64 to)
    {
        m_aheadFrom = from;
        m_aheadTo = to;
    }
    // The whole copy has come: the process never awaits bytes again.
    bool allCame() const { return m_allCame; }

    // The reader's controls. Paused, the pictures and the sound stand still and the time stops;
    // played again, they go on from there. A seek goes to `ms` (within the video's length): the
    // picture there shows as soon as the process has it (at once where the copy has come; where
    // it has not, the player awaits the bytes). A player that has ended or failed ignores them.
    virtual void setPaused(bool paused);
    virtual void seek(qint64 ms);
    bool isPaused() const { return m_paused; }
    // A seek the process has not answered yet.
    bool isSeeking() const { return m_seeking; }
    // The video has sound of a kind that does not play (the pictures play without it).
    bool soundUnplayable() const { return m_soundUnplayable; }

    // What the process last told.
    QImage picture() const { return m_picture; }
    // The process has opened the video (its tracks and length are known): it runs and has read
    // the video's start.
    bool isOpened() const { return m_opened; }
    // The video's length; 0 while unknown.
    qint64 duration() const { return m_duration; }
    QSize videoSize() const { return m_videoSize; }
    // Its sound plays (there is a sound track and a sound device).
    bool hasSound() const;
    // What the sound device holds before the speaker, as its server last said (ms).
    qint64 soundLatencyMs() const;
    qint64 position() const { return m_position; }
    // The time of the picture shown last at this place (-1 before its first).
    qint64 shownMs() const { return m_shownMs; }
    // Where the app's clock of the playback stands, in ms of the video: a picture shows once it
    // has reached the picture's time.
    qint64 clockMs() const;
    // Playback stands waiting for bytes still to come, for the place a seek goes to, or for a
    // sound device that stands still.
    bool isAwaiting() const { return m_awaiting || m_seeking || m_soundStanding; }
    int picturesShown() const { return m_shown; }
    qint64 peakMemoryKb() const { return m_peakKb; }
    // The data limit the process was started with, in megabytes.
    qint64 memoryLimitMb() const { return m_limitMb; }
    // How many looks at the process's memory saw it past its bound (the first ends it); the same
    // for its threads (VideoWire::MostThreads).
    int looksPastMemory() const { return m_looksPastMemory; }
    int looksPastThreads() const { return m_looksPastThreads; }
    // Words said to the process that its socket has not taken yet (bounded: see m_outbox).
    int outboxSize() const { return int(m_outbox.size()); }
    // The most the outbox may hold: one word of each kind, and one giving back of each slot.
    int mostOutbox() const { return m_slots + SoundSlots + int(std::variant_size_v<VideoWire::Message>); }
    // The process, while it runs (0 when there is none).
    qint64 processId() const;
    // The process's own time, in ms: the app's clock less the time the process stood ready to run
    // and waited for a processor that other work kept busy (it runs below the window's priority,
    // so on a busy machine it may wait long; that is not its doing), never more than the time it
    // did not have every processor it may use (its own threads queueing behind each other are its
    // doing). The app's clock where there is no process. What the player's bounds on silence and
    // standing still are counted in.
    virtual qint64 ownTimeMs() const;

    // How many video processes have been started and not yet ended.
    static int processesRunning();
    // The data limit of the video process, in megabytes: the setting VIDEO_MEMORY_MB, at most
    // MostMemoryMb; anything but a positive number keeps MostMemoryMb.
    static qint64 configuredMemoryLimitMb();
    // The program the app starts: the one installed beside it.
    static QString program();

signals:
    // The process runs: processId() is known.
    void started();
    void firstPicture();
    void pictureChanged();
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void pausedChanged(bool paused);
    // isAwaiting() changed.
    void awaitingChanged(bool awaiting);
    void ended();
    void failed(MoviePlayer::Failure failure);
    // The video's sound is of a kind that does not play: it plays without sound.
    void soundCannotPlay();
    // The process reads at `offset`, beyond the bytes that came so far, and waits there.
    void bytesWanted(qint64 offset);

protected:
    // What the player tells, kept and announced (also for players that play otherwise).
    void tellOpened(qint64 durationMs);
    void tellPosition(qint64 ms);
    void tellDuration(qint64 ms);
    void tellPaused(bool paused);
    void tellAwaiting(bool awaiting);
    void tellSeeking(bool seeking);
    void tellPicture(const QImage &picture);
    void tellFailure(Failure failure);
    void tellEnded();

private:
    // Reads what the process said: at most a few messages at a time, or, once it has ended, all
    // it left. Whether it may go on.
    void readProcess(bool all);
    bool take(const char *bytes, qsizetype size);
    // Shows the pictures due on the app's clock, drops those whose successor is due too, and
    // waits for the next (a precise timer; never a wait of the main thread).
    void present();
    // The slot of the first picture waiting goes back to the process unseen.
    void giveBack();
    // Copies the picture out of its slot, gives the slot back and shows it.
    void takePicture(const VideoWire::Picture &picture);
    void takeSound(const VideoWire::Sound &sound);
    // Gives back the sound slots held while the sound device wants more.
    void releaseSound();
    // Says what the clock has left behind, while it follows the sound.
    void tellBehind();
    // Queues a message for the process and sends what its socket takes.
    void send(const VideoWire::Message &message);
    // A slot's giving back waits in the outbox: the process cannot have it back yet.
    bool releaseQueued(const VideoWire::Message &release) const;
    void flushOutbox();
    bool flooding();
    void watch();
    void processStarted();
    void processEnded();
    // The process said its last word: the video played to its end, or to where its copy stops
    // (`cut`), once the pictures it sent have shown and its sound has played: then finishIfPlayed.
    void allSent(bool cut);
    void finishIfPlayed();
    bool soundKeepsTime() const;
    void failNow(Failure failure);
    // Waiting for bytes or for a seek: either makes the player await.
    void setAwaitingPart(bool &part, bool value);
    // Ends the process at once (killed, not waited for) and lets go of what it shared.
    void stopProcess();
    // Ends the process and stops watching it; the slots stay.
    void endProcess();

    SpawnedProcess *m_process = nullptr; // goes by itself once killed
    qint64 m_pid = 0;
    bool m_limited = false; // the app sets the system's data limit too
    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    const uchar *m_shared = nullptr;
    qsizetype m_sharedBytes = 0;
    QSize m_box;
    int m_slots = LeastSlots;
    VideoWire::Slots layout() const;
    qint64 m_limitMb = 0;
    quint64 m_watch = 0;
    qint64 m_ownHeardMs = 0;   // its own time when it was last heard
    qint64 m_readyMs = 0;      // how long it stood waiting for a processor, all told
    qint64 m_watchedAtMs = 0;
    ThreadWaits m_threadWaits;
    qint64 m_stillMs = 0;
    bool m_hello = false;
    bool m_lastWord = false; // Failed heard
    bool m_allSent = false;  // Ended heard for this place: what it sent plays out, then the end
    bool m_cut = false;      // ... and the end is where the copy stops, not the video's
    bool m_done = false;
    // Said to the process and not yet taken by its socket. Bounded: at most one word of each kind
    // that a newer one replaces, and one giving back of each slot.
    std::deque<std::pair<VideoWire::Message, std::vector<char>>> m_outbox;
    QSocketNotifier *m_writable = nullptr;
    int m_progress = 0;        // headway the app saw: pictures shown, sound, answers, bytes come
    int m_watchedProgress = 0; // as the watch last saw it
    qint64 m_receivedTold = 0; // the bytes of the copy told to the process
    qint64 m_aheadTold = 0;    // and where the part fetched ahead reaches
    QElapsedTimer m_floodClock;
    double m_floodAllowance = FloodBurst;
    qint64 m_floodAtMs = 0;
    uint32_t m_seekGeneration = 0;
    int m_looksPastMemory = 0;
    int m_looksPastThreads = 0;
    qint64 m_cpuMs = 0;           // the processor time it has had, at the last look
    qint64 m_burntAwaitingMs = 0; // of which while it said it waits for bytes, in a row
    VideoSound *m_sound = nullptr;
    bool m_soundTrack = false;
    bool m_soundUnplayable = false;
    bool m_soundDevice = false;
    bool m_soundOff = false;      // the sound device said it plays nothing
    bool m_soundStanding = false; // the sound device stands still
    bool m_soundPlaying = false;  // after the last word: its sound plays out
    std::deque<uint32_t> m_heldSound; // sound slots kept until the device wants more
    qint64 m_behindToldMs = -1;
    qint64 m_clockToldMs = -1;

    // The pictures the process sent, waiting for their time, and the clock they show by.
    std::deque<VideoWire::Picture> m_due;
    QTimer *m_presenter;
    VideoClock m_clock;
    bool m_placeUnshown = true; // the first picture of a place (the start, a seek) shows at once
    qint64 m_shownMs = -1;       // the time of the picture shown last at this place
    qint64 m_shownBeforeMs = -1; // and of the one before it
    qint64 m_soundCameToMs = -1; // where the sound sent of this place reaches
    qint64 m_soundCameBytes = 0; // the sound sent of this place, by its length

    QImage m_picture;
    QSize m_videoSize;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_opened = false;
    bool m_allCame = false;
    qint64 m_aheadFrom = 0;
    qint64 m_aheadTo = 0;
    qint64 m_wantedAt = -1;
    bool m_paused = false;
    bool m_seeking = false;
    bool m_awaiting = false;
    int m_shown = 0;
    qint64 m_peakKb = 0;
    QImage m_spare; // the picture shown before the last, to be filled again
};
