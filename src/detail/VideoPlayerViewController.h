#pragma once

#include "platform/ui/ViewController.h"

#include <QUrl>

#include <functional>

class Button;
class QMediaPlayer;
class QVideoWidget;

// An article's video over the whole window, playing as soon as it is shown. "完成" closes it;
// the end of the video or a failed stream ends playback and tells whoever presented it.
class VideoPlayerViewController : public ViewController
{
    Q_OBJECT
public:
    // What starts the video once the player is on screen; the app's plays it with QtMultimedia.
    // Tests put their own in (the media back end of a test machine may not load), and restore
    // the app's with an empty one.
    using Playback = std::function<void(VideoPlayerViewController &)>;
    static void setPlayback(Playback playback);

    explicit VideoPlayerViewController(const QUrl &contentURL, QObject *parent = nullptr);
    ~VideoPlayerViewController() override;

    QUrl contentURL() const { return m_url; }
    QMediaPlayer *player() const { return m_player; }
    Button *doneButton() const { return m_done; }
    bool playbackEnded() const { return m_ended; }

    // As the reader's "完成".
    void done();
    // Playback ended (the end of the video, or a stream that failed).
    void finish();

signals:
    // Once per player: the video ended, failed or was closed.
    void playbackDidFinish();

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void teardown() override;

private:
    void play();

    QUrl m_url;
    QMediaPlayer *m_player = nullptr;
    QVideoWidget *m_video = nullptr;
    Button *m_done = nullptr;
    bool m_ended = false;
};
