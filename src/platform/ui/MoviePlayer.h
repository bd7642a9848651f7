#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QVideoSink>

#include <memory>

class QIODevice;

// Qt's media player on a thread of its own. Qt 6.4's FFmpeg player opens its source on the
// thread that sets it and reads there all that opening needs, so a source whose bytes are slow to
// come would hold that thread as long: here it is never the main thread. The main thread sends
// commands and hears the news by queued calls, and never waits for the player: a player that is
// let go ends on its thread, once its source has let its reads return.
//
// The pictures go to a sink of the main thread (a video widget's); of pictures coming faster than
// the main thread takes them, only the newest is shown.
class MoviePlayer : public QObject
{
    Q_OBJECT
public:
    // Why the player cannot play: the media back end lacks what it needs for a player, or the
    // source holds nothing the player can show.
    enum class Failure { MissingPart, Unreadable };
    Q_ENUM(Failure)

    explicit MoviePlayer(QObject *parent = nullptr);
    ~MoviePlayer() override;

    // Plays `source` (open, random access; read on the player's thread only), with sound where
    // there is a sound device. Once per player. Nothing of Qt's media is made on the main thread
    // before `ready`: Qt stops the program making any of it where the back end lacks its parts,
    // which the player's thread looks at first.
    virtual void play(std::unique_ptr<QIODevice> source);
    // Where the pictures go: a sink of the main thread (a video widget's), once `ready`.
    void setVideoOutput(QVideoSink *pictures);
    void setPosition(qint64 ms);

    // What the player last told.
    QMediaPlayer::MediaStatus mediaStatus() const { return m_status; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    int picturesShown() const { return m_shown; }

    // How many players' threads have not ended yet.
    static int threadsRunning();
    // The players' threads still running end, each within `waitMs`: when the program ends.
    static void finishAll(int waitMs = 3000);

signals:
    // The player stands on its thread: Qt's media parts are there.
    void ready();
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void positionChanged(qint64 ms);
    void firstPicture();
    void failed(MoviePlayer::Failure failure);

protected:
    // What the player tells, kept and announced on the main thread.
    void tellStatus(QMediaPlayer::MediaStatus status);
    void tellPosition(qint64 ms);

private:
    struct Shared;
    class Worker;
    void show(const class QVideoFrame &frame);

    std::shared_ptr<Shared> m_shared;
    Worker *m_worker = nullptr; // lives on its thread; deleted there
    class QThread *m_thread = nullptr;
    QPointer<QVideoSink> m_output;
    QMediaPlayer::MediaStatus m_status = QMediaPlayer::NoMedia;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    int m_shown = 0;
};
