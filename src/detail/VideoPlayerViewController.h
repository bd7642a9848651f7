#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/core/Scheduler.h"

#include <QUrl>

class QKeyEvent;

#include <functional>
#include <memory>

class ActivityIndicator;
class Button;
class Label;
class MoviePlayer;
class MoviePlayerControls;
class VideoDownload;
class VideoPictureView;

// An article's video over the whole window, in landscape, playing as soon as it is shown, under
// the platform player's controls (MoviePlayerControls: "完成", times, position bar, play/pause).
// "完成" closes it; at the end of the video it closes itself. Either way, and for a video that
// cannot play, playback ends once and whoever presented it is told. A video that cannot play (an
// address that is not http(s), a server that does not send it, content the player cannot read, a
// missing part of the media back end) leaves the screen saying so, until the reader closes it.
//
// The video comes through the network layer into a private file (`VideoDownload`), which the
// video process (`MoviePlayer`) reads while the rest is still coming: whatever the server or the
// file does, the window never waits for it, and the app decodes none of it.
class VideoPlayerViewController : public ViewController
{
    Q_OBJECT
public:
    // What starts the video once the player is on screen; the app's plays it with QtMultimedia.
    // The article screens' tests put their own in, and restore the app's with an empty one.
    using Playback = std::function<void(VideoPlayerViewController &)>;
    static void setPlayback(Playback playback);
    // What makes the player of the fetched video; the app's runs the video process
    // (`MoviePlayer`). Tests put in players that misbehave as no real one does on this machine,
    // and restore the app's with an empty one.
    using PlayerMaker = std::function<MoviePlayer *(QObject *parent)>;
    static void setPlayerMaker(PlayerMaker maker);

    // Why a video does not play. The screen shows FailureTitle over the reason's text.
    enum class Failure { None, Address, MissingPart, Unreachable, Unreadable };
    static const QString FailureTitle;
    // Said for a while over the pictures of a video whose sound is of a kind that does not play.
    static const QString SoundUnplayableText;
    static constexpr int SoundUnplayableMs = 3000;
    static QString reasonText(Failure failure);
    // Once every byte has come and the player has opened the video, this long without a picture
    // is the end, whatever the player's time does (its sound may play); counted in the player's
    // own time (a process that waits for a busy machine's processors is not at fault) and not
    // while the reader has paused. Looked at every CheckEveryMs on the Scheduler clock. (A
    // process slow to start, or whose time stands still while it has the bytes it needs, is the
    // player's to end.)
    static constexpr int FirstPictureMs = 5000;
    static constexpr int CheckEveryMs = 250;

    explicit VideoPlayerViewController(const QUrl &contentURL, QObject *parent = nullptr);
    ~VideoPlayerViewController() override;

    QUrl contentURL() const { return m_url; }
    MoviePlayer *player() const { return m_player; }
    // The pictures' place: shown with the first picture.
    VideoPictureView *pictureView() const { return m_pictures; }
    MoviePlayerControls *controls() const { return m_controls; }
    Button *doneButton() const;
    // Turns while the video stands waiting: before its first picture, for bytes still to come,
    // or for the place the reader chose.
    ActivityIndicator *loadingIndicator() const { return m_loading; }
    bool playbackEnded() const { return m_ended; }
    Failure failure() const { return m_failure; }
    // What the screen says instead of the video: title and reason on two lines; empty while
    // nothing failed.
    QString message() const;

    // The player shows in landscape only; the window turns to it when it is presented.
    InterfaceOrientations supportedOrientations() const override
    {
        return InterfaceOrientation::LandscapeLeft | InterfaceOrientation::LandscapeRight;
    }

    // As the reader's "完成".
    void done();
    // How far the arrow keys go back and on.
    static constexpr qint64 SeekStepMs = 5000;
    // Playback ended (the end of the video, or a video that cannot play).
    void finish();

signals:
    // Once per player: the video ended, failed or was closed.
    void playbackDidFinish();

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void teardown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Space pauses and plays, the arrows go back and on: whether it took the key.
    bool takeKey(QKeyEvent *key);
    void start();
    void downloadMoved();
    void play();
    void watchForPictures();
    void fail(Failure failure);
    // The reason of a failure the player reports: a fetch that failed first is the cause.
    Failure playerFailure() const;
    void stop();
    // Lays the screen out for its view's size.
    void layout();
    // The wheel turns while the player stands waiting, over its last picture.
    void showAwaiting();

    QUrl m_url;
    std::shared_ptr<VideoDownload> m_download;
    MoviePlayer *m_player = nullptr;
    VideoPictureView *m_pictures = nullptr;
    ActivityIndicator *m_loading = nullptr;
    MoviePlayerControls *m_controls = nullptr;
    Label *m_title = nullptr;
    Label *m_reason = nullptr;
    Scheduler::TaskId m_watch = 0;
    qint64 m_allCameWithoutPictureMs = 0;
    qint64 m_watchedOwnMs = 0;
    bool m_started = false;
    bool m_ended = false;
    Failure m_failure = Failure::None;
};
