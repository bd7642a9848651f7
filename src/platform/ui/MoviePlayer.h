#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>
#include <vector>

class SpawnedProcess;
class QSocketNotifier;
namespace VideoWire { struct Picture; }

// The movie player: a video is demuxed and decoded in a process of its own (`qiyu-video`), never
// in the app, because no reading of ours can bound what a decoder does with a hostile file. The
// process gets the video's copy read-only and how far it has come, and nothing else: no address,
// no other file, none of the app's descriptors. The operating system limits its memory (its data,
// to `memoryLimitMb`; set by the app and by the process itself before it reads a byte), it dies
// with the app, and the app watches it: past its memory, silent for
// `SilentMs`, crashed or ended on its own, it is killed and the video fails, never the app. It
// gives back pictures already fitted to the screen, through shared memory; it plays the sound
// itself.
//
// Everything here runs on the main thread and never waits for the process: it is killed, not
// waited for, when the player goes.
class MoviePlayer : public QObject
{
    Q_OBJECT
public:
    // Why the video does not play: the video process is missing (or cannot start), or the video
    // holds nothing it can show within its bounds.
    enum class Failure { MissingPart, Unreadable };
    Q_ENUM(Failure)

    // Misbehaviour the video process shows on purpose after its first picture, for tests.
    enum class Fault { None, Crash, Hang, Grow };
    static void setFault(Fault fault);
    // Tests: the process runs without the operating system's limit, watched by the app alone (as
    // in a sanitizer build, where that limit cannot apply).
    static void setWatchedOnly(bool watchedOnly);

    // How long the process may say nothing before it counts as hung (it speaks four times a
    // second), and how often its memory is looked at; on the Scheduler clock.
    static constexpr int SilentMs = 2000;
    static constexpr int WatchEveryMs = 100;
    // The process's resident memory may pass its data limit by this much (its code and the
    // libraries it shares), and no more.
    static constexpr qint64 ResidentAboveLimitMb = 100;
    static constexpr int Slots = 3;

    explicit MoviePlayer(QObject *parent = nullptr);
    ~MoviePlayer() override;

    // Starts the video process on `video` (a read-only descriptor of the video's copy; taken and
    // closed here), for pictures fitted to `box` pixels. Once per player.
    virtual void play(int video, QSize box);
    // How far the copy has come: bytes, the length it will have, and whether it is all there or
    // will come no further.
    virtual void tellCame(qint64 received, qint64 length, bool complete, bool failed);

    // The reader's controls. Paused, the pictures and the sound stand still and the time stops;
    // played again, they go on from there. A seek goes to `ms` (within the video's length): the
    // picture there shows as soon as the process has it (at once where the copy has come; where
    // it has not, the player awaits the bytes). A player that has ended or failed ignores them.
    virtual void setPaused(bool paused);
    virtual void seek(qint64 ms);
    bool isPaused() const { return m_paused; }
    // A seek the process has not answered yet.
    bool isSeeking() const { return m_seeking; }

    // What the process last told.
    QImage picture() const { return m_picture; }
    // The video's length; 0 while unknown.
    qint64 duration() const { return m_duration; }
    QSize videoSize() const { return m_videoSize; }
    // Its sound plays (there is a sound track and a sound device).
    bool hasSound() const { return m_sound; }
    qint64 position() const { return m_position; }
    // Playback stands waiting for bytes still to come (or for the place a seek goes to).
    bool isAwaiting() const { return m_awaiting || m_seeking; }
    int picturesShown() const { return m_shown; }
    qint64 peakMemoryKb() const { return m_peakKb; }
    // The process, while it runs (0 when there is none).
    qint64 processId() const;

    // How many video processes have been started and not yet ended.
    static int processesRunning();

signals:
    void firstPicture();
    void pictureChanged();
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void pausedChanged(bool paused);
    // isAwaiting() changed.
    void awaitingChanged(bool awaiting);
    void ended();
    void failed(MoviePlayer::Failure failure);

protected:
    // What the player tells, kept and announced (also for players that play otherwise).
    void tellPosition(qint64 ms);
    void tellDuration(qint64 ms);
    void tellPaused(bool paused);
    void tellAwaiting(bool awaiting);
    void tellSeeking(bool seeking);
    void tellPicture(const QImage &picture);
    void tellFailure(Failure failure);
    void tellEnded();

private:
    // The data limit of the video process, in megabytes: the setting VIDEO_MEMORY_MB, at most 600.
    static qint64 memoryLimitMb();
    // Where the video process's program is: the setting VIDEO_PROGRAM, beside the app, or where
    // the build put it.
    static QString program();
    void readProcess();
    bool take(const char *bytes, qsizetype size, std::optional<VideoWire::Picture> &newest);
    void takePicture(const VideoWire::Picture &picture);
    bool send(const std::vector<char> &bytes);
    void watch();
    void processEnded();
    // Ends the process at once (killed, not waited for) and lets go of what it shared.
    void stopProcess();

    SpawnedProcess *m_process = nullptr; // goes by itself once killed
    qint64 m_pid = 0;
    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    const uchar *m_pictures = nullptr;
    qsizetype m_picturesBytes = 0;
    QSize m_box;
    qint64 m_limitMb = 0;
    quint64 m_watch = 0;
    qint64 m_heardAtMs = 0;
    bool m_hello = false;
    bool m_done = false;
    std::vector<char> m_unsent; // how far the copy has come, when the process was not reading

    QImage m_picture;
    QSize m_videoSize;
    bool m_sound = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_paused = false;
    bool m_seeking = false;
    bool m_awaiting = false;
    int m_shown = 0;
    qint64 m_peakKb = 0;
};
