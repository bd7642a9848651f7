#pragma once

#include "platform/core/Scheduler.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class Button;
class Label;
class MoviePlayer;
class MoviePositionBar;

// The full-screen movie player's controls, laid over its picture: a top bar with "完成", the time
// played, the position bar (with how much of the file has come) and the time left; a bottom bar
// with play/pause at its centre. They show at the start and at a tap on the picture, hide after
// HideAfterMs without a touch while the video plays, and stay while it does not (paused, waiting
// for bytes or for a place, before its first picture, ended). A tap on the picture while they show
// hides them, unless they stay. Play/pause and the position bar act on the player given with
// setPlayer; a video that cannot play keeps only "完成" (setPlayable).
//
// The widget covers the whole picture (keep it the size of its parent); where no bar is, it is
// the picture's place to tap.
class MoviePlayerControls : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HideAfterMs = 4000;
    // The top bar takes the status bar's band too; its row of controls is the 44 points below.
    static constexpr int TopBarHeight = 64;
    static constexpr int BottomBarHeight = 44;

    explicit MoviePlayerControls(QWidget *parent = nullptr);
    ~MoviePlayerControls() override;

    // The player the controls show and act on; nullptr once it has gone.
    void setPlayer(MoviePlayer *player);
    // How far the video's file has come: bytes and the length it will have.
    void setAvailable(qint64 received, qint64 length);
    // A video that cannot play keeps "完成" alone, shown.
    void setPlayable(bool playable);
    bool isPlayable() const { return m_playable; }

    bool controlsShown() const { return m_shown; }
    void showControls();
    void hideControls();
    // A tap on the picture: the controls show, or hide when they need not stay.
    void pictureTapped();
    // Whether the hide timer runs, and when it is due on the Scheduler clock.
    bool hideScheduled() const;

    QWidget *topBar() const { return m_top; }
    QWidget *bottomBar() const { return m_bottom; }
    Button *doneButton() const { return m_done; }
    Button *playButton() const { return m_play; }
    MoviePositionBar *positionBar() const { return m_bar; }
    Label *playedLabel() const { return m_played; }
    Label *leftLabel() const { return m_left; }

    // The times as the bar shows them: "0:03" played (whole seconds reached), "-0:01" left (the
    // seconds still to come, counted up); "1:02:03" past an hour; "--:--" left while the length
    // is unknown.
    static QString playedText(qint64 positionMs);
    static QString leftText(qint64 positionMs, qint64 durationMs);
    // The pictures of play and pause: the app's resources ("movie_play", "movie_pause") where they
    // hold them, else drawn here.
    static QPixmap playPicture(qreal pixelRatio);
    static QPixmap pausePicture(qreal pixelRatio);

signals:
    void shownChanged(bool shown);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutBars();
    void showTimes(qint64 positionMs);
    void showPaused();
    // The player's state changed: the controls may hide again, or must stay.
    void stateChanged();
    // Whether the video plays on by itself, so that the controls may hide.
    bool playing() const;
    // A touch on the controls: the hide timer starts again.
    void touched();
    void scheduleHide();
    void cancelHide();
    void togglePaused();
    void seek(qint64 ms);
    void playerGone();

    QPointer<MoviePlayer> m_player;
    QWidget *m_top = nullptr;
    QWidget *m_bottom = nullptr;
    Button *m_done = nullptr;
    Button *m_play = nullptr;
    MoviePositionBar *m_bar = nullptr;
    Label *m_played = nullptr;
    Label *m_left = nullptr;
    Scheduler::TaskId m_hide = 0;
    bool m_shown = true;
    bool m_playable = true;
    bool m_started = false; // the first picture has shown
    bool m_over = false;    // the player ended or failed
    bool m_pressedOnPicture = false;
};
