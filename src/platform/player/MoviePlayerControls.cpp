/*
 * Lays the player's controls over the movie picture as two translucent bars and keeps them in step
 * with a MoviePlayer. The player's signals feed the position bar and the time labels, and the
 * bar's scrubbed and seekRequested signals flow back to the player through seek. Hiding rests on
 * one Scheduler task held in m_hide: scheduleHide cancels any old task first and starts a new one
 * only while the controls show and playing() holds, so every state change, touch or player event
 * re-decides it. A press that misses both visible bars becomes a picture tap when its release
 * lands inside the widget.
 */
#include "platform/desktop/Accessible.h"
#include "platform/player/MoviePlayerControls.h"

#include "platform/player/MoviePlayer.h"
#include "platform/player/MoviePositionBar.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/Label.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kRowHeight = 44;
constexpr int kMargin = 10;
constexpr int kGap = 6;
constexpr QSize kDoneSize{60, kRowHeight};
constexpr int kPictureSide = 20;
const QColor kBarColour(0, 0, 0, 150);

// Whole seconds become h:mm:ss, or m:ss under an hour, with unpadded leading figures: 3723 gives
// h=1, m=2, s=3 and "1:02:03"; 65 gives "1:05".
QString clockText(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

// A transparent square of kPictureSide points backed by ratio times as many pixels: at ratio 2 it
// is 40×40 pixels drawn as 20×20.
QPixmap pictureCanvas(qreal ratio)
{
    QPixmap p(QSize(kPictureSide, kPictureSide) * ratio);
    p.setDevicePixelRatio(ratio);
    p.fill(Qt::transparent);
    return p;
}

// The resources' picture of that name, or the one drawn by `draw`.
QPixmap shippedOr(const char *name, qreal ratio, void (*draw)(QPainter &))
{
    const QPixmap shipped = Images::find(QLatin1String(name));
    if (!shipped.isNull())
        return shipped;
    // A ratio below 1 is raised to 1, so the canvas never has fewer pixels than points.
    QPixmap p = pictureCanvas(qMax<qreal>(1, ratio));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    // The drawing callbacks work in the 20-point square, filling white with no outline.
    draw(g);
    return p;
}

}

MoviePlayerControls::MoviePlayerControls(QWidget *parent) : QWidget(parent)
{
    // Both bars start with an empty rectangle; layoutBars, run last in the constructor and on
    // every resize, places them and their children.
    m_top = filledView(this, QRect(), kBarColour);
    m_bottom = filledView(this, QRect(), kBarColour);

    m_done = new Button(m_top);
    m_done->setTitle(QStringLiteral("完成"));
    m_done->setTitleColor(Qt::white);
    m_done->setTitleFont(Fonts::system(15));

    const QFont timeFont = Fonts::system(12);
    m_played = new Label(m_top);
    m_played->setFont(timeFont);
    m_played->setTextColor(Qt::white);
    m_played->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_left = new Label(m_top);
    m_left->setFont(timeFont);
    m_left->setTextColor(Qt::white);
    m_left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The time labels and the bar are children of the top bar, so their geometry is in its
    // coordinates.
    m_bar = new MoviePositionBar(m_top);
    Accessible::setRole(m_bar, QAccessible::Slider);
    Accessible::setName(m_bar, QStringLiteral("播放进度"));
    // While the finger drags, the labels follow it and not the player, since positionChanged skips
    // showTimes while the bar is scrubbing.
    connect(m_bar, &MoviePositionBar::scrubbed, this, [this](qint64 ms) {
        showTimes(ms);
        cancelHide(); // they stay while the finger is down
    });
    connect(m_bar, &MoviePositionBar::seekRequested, this, &MoviePlayerControls::seek);

    m_play = new Button(m_bottom);
    connect(m_play, &Button::clicked, this, &MoviePlayerControls::togglePaused);

    // With no player and a duration of 0 this shows "0:00" and "--:--", and showPaused puts up the
    // pause picture.
    showTimes(0);
    showPaused();
    layoutBars();
}

// The pending hide task calls back into this widget, so it is cancelled before the widget goes.
MoviePlayerControls::~MoviePlayerControls() { cancelHide(); }

// Negative positions count as 0, and the division drops the part second: 3999 ms shows "0:03".
QString MoviePlayerControls::playedText(qint64 positionMs) { return clockText(qMax<qint64>(0, positionMs) / 1000); }

QString MoviePlayerControls::leftText(qint64 positionMs, qint64 durationMs)
{
    if (durationMs <= 0)
        return QStringLiteral("--:--");
    // Left time is rounded up: 1001 ms left gives (1001 + 999) / 1000 = 2, "-0:02"; only 0 ms left
    // gives "-0:00". A position past the end counts as 0 left.
    const qint64 left = qMax<qint64>(0, durationMs - qMax<qint64>(0, positionMs));
    return u'-' + clockText((left + 999) / 1000);
}

QPixmap MoviePlayerControls::playPicture(qreal pixelRatio)
{
    return shippedOr("movie_play", pixelRatio, [](QPainter &g) {
        const QPointF triangle[] = {{5, 2.5}, {18, 10}, {5, 17.5}};
        g.drawPolygon(triangle, 3);
    });
}

QPixmap MoviePlayerControls::pausePicture(qreal pixelRatio)
{
    return shippedOr("movie_pause", pixelRatio, [](QPainter &g) {
        g.drawRoundedRect(QRectF(4, 3, 4.5, 14), 1, 1);
        g.drawRoundedRect(QRectF(11.5, 3, 4.5, 14), 1, 1);
    });
}

void MoviePlayerControls::resizeEvent(QResizeEvent *) { layoutBars(); }

void MoviePlayerControls::layoutBars()
{
    const int w = width();
    m_top->setGeometry(0, 0, w, TopBarHeight);
    m_bottom->setGeometry(0, height() - BottomBarHeight, w, BottomBarHeight);
    // 64 - 44 - 1 = 19: the row starts 19 points down and ends one point above the top bar's lower
    // edge.
    const int row = TopBarHeight - kRowHeight - 1;
    m_done->setGeometry(QRect(QPoint(kMargin, row), kDoneSize));
    // Wide enough for the longest time there is, so that the bar keeps its length as time goes.
    const int timeWidth = QFontMetrics(m_left->font()).horizontalAdvance(QStringLiteral("-0:00:00")) + 2;
    // QRect::right() is left + width - 1, hence the + 1: Done spans 10..69, so the played label
    // starts at 70 + 6 = 76.
    const int playedX = m_done->geometry().right() + 1 + kGap;
    m_played->setGeometry(playedX, row, timeWidth, kRowHeight);
    m_left->setGeometry(w - kMargin - timeWidth, row, timeWidth, kRowHeight);
    const int barX = playedX + timeWidth + kGap;
    // The bar takes what lies between the two labels, a gap on each side; on a narrow widget its
    // width stays 0 rather than going negative.
    m_bar->setGeometry(barX, row, qMax(0, m_left->x() - kGap - barX), kRowHeight);
    m_play->setGeometry((w - kRowHeight) / 2, 0, kRowHeight, BottomBarHeight);
}

void MoviePlayerControls::setPlayer(MoviePlayer *player)
{
    // Drops every connection from the old player to this object, its lambdas included, so the old
    // player no longer drives these controls.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    m_over = false;
    // Read from the player at once, so one that has already shown pictures lets the controls hide
    // without waiting for firstPicture.
    m_started = player && player->picturesShown() > 0;
    if (player) {
        connect(player, &MoviePlayer::positionChanged, this, [this](qint64 ms) {
            m_bar->setPosition(ms);
            if (!m_bar->isScrubbing())
                showTimes(ms);
        });
        connect(player, &MoviePlayer::durationChanged, this, [this](qint64 ms) {
            m_bar->setDuration(ms);
            // Redrawn at shownPosition, so while scrubbing the new length pairs with the finger's
            // place.
            showTimes(m_bar->shownPosition());
        });
        connect(player, &MoviePlayer::pausedChanged, this, [this] {
            showPaused();
            stateChanged();
        });
        connect(player, &MoviePlayer::awaitingChanged, this, &MoviePlayerControls::stateChanged);
        connect(player, &MoviePlayer::firstPicture, this, [this] {
            m_started = true;
            stateChanged();
        });
        // Ended, failed and destroyed all lead to playerGone; after destruction the QPointer also
        // reads null.
        connect(player, &MoviePlayer::ended, this, &MoviePlayerControls::playerGone);
        connect(player, &MoviePlayer::failed, this, &MoviePlayerControls::playerGone);
        connect(player, &QObject::destroyed, this, &MoviePlayerControls::playerGone);
        m_bar->setDuration(player->duration());
        m_bar->setPosition(player->position());
        showTimes(player->position());
    }
    // Run with nullptr too, so a cleared player leaves the pause picture and a disabled button.
    showPaused();
    stateChanged();
}

void MoviePlayerControls::playerGone()
{
    m_over = true;
    cancelHide();
    m_play->setEnabled(false);
}

void MoviePlayerControls::setAvailable(qint64 received, qint64 length)
{
    // An unknown length (0 or below) shows nothing as come; the bar clamps the fraction into 0..1.
    m_bar->setAvailable(length > 0 ? qreal(received) / qreal(length) : 0);
}

void MoviePlayerControls::setPlayable(bool playable)
{
    m_playable = playable;
    for (QWidget *w : {static_cast<QWidget *>(m_played), static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_bar)})
        w->setVisible(playable);
    if (playable) {
        // Playable again, the bottom bar follows whether the controls show.
        m_bottom->setVisible(m_shown);
    } else {
        cancelHide();
        m_bottom->hide();
        // showControls shows the top bar alone, as m_playable is false, and schedules no hide,
        // since playing() is false.
        showControls();
    }
}

bool MoviePlayerControls::playing() const
{
    // Any one failing condition gives false and keeps the controls up.
    return m_player && m_started && !m_over && m_playable && !m_player->isPaused() && !m_player->isAwaiting()
           && !m_bar->isScrubbing();
}

void MoviePlayerControls::showControls()
{
    const bool was = m_shown;
    m_shown = true;
    m_top->show();
    m_bottom->setVisible(m_playable);
    // Restarts the hide countdown even when they already show.
    scheduleHide();
    if (!was)
        emit shownChanged(true);
}

void MoviePlayerControls::hideControls()
{
    cancelHide();
    // Unplayable controls never hide, but any pending task is still cancelled.
    if (!m_shown || !m_playable)
        return;
    m_shown = false;
    m_top->hide();
    m_bottom->hide();
    emit shownChanged(false);
}

void MoviePlayerControls::pictureTapped()
{
    // A tap while they show but do not play does nothing.
    if (!m_shown)
        showControls();
    else if (playing())
        hideControls();
}

bool MoviePlayerControls::hideScheduled() const { return m_hide && Scheduler::current().isPending(m_hide); }

void MoviePlayerControls::touched() { scheduleHide(); }

void MoviePlayerControls::stateChanged()
{
    // The button works only with a live player that has not ended or failed.
    m_play->setEnabled(m_player && !m_over);
    // Playing on, they hide HideAfterMs from now; otherwise they stay as they are.
    scheduleHide();
}

void MoviePlayerControls::scheduleHide()
{
    cancelHide();
    // Cancelling first keeps at most one hide task pending.
    if (!m_shown || !playing())
        return;
    m_hide = Scheduler::current().schedule(HideAfterMs, this, [this] {
        // Cleared before hideControls, whose cancelHide would otherwise cancel the very task that
        // is running.
        m_hide = 0;
        hideControls();
    });
}

void MoviePlayerControls::cancelHide()
{
    if (m_hide) {
        Scheduler::current().cancel(m_hide);
        m_hide = 0;
    }
}

void MoviePlayerControls::showTimes(qint64 positionMs)
{
    m_played->setText(playedText(positionMs));
    // Uses the bar's duration, so "--:--" stays until the bar learns the length.
    m_left->setText(leftText(positionMs, m_bar->duration()));
    // The times as a reader hears them, and where the bar stands.
    Accessible::setName(m_played, QStringLiteral("已播放 ") + m_played->text());
    // The minus sign is dropped from the spoken time left.
    Accessible::setName(m_left, QStringLiteral("剩余 ") + m_left->text().remove(u'-'));
    Accessible::setDescription(m_bar, m_played->text() + QStringLiteral(" / ") + playedText(m_bar->duration()));
}

void MoviePlayerControls::showPaused()
{
    // The button shows what a tap does: play while paused, pause while playing.
    const bool paused = m_player && m_player->isPaused();
    const qreal ratio = devicePixelRatioF();
    // Drawn or loaded at the widget's current pixel ratio.
    m_play->setImage(paused ? playPicture(ratio) : pausePicture(ratio));
    m_play->setAccessibleName(paused ? QStringLiteral("播放") : QStringLiteral("暂停"));
}

void MoviePlayerControls::togglePaused()
{
    // The button's picture changes through pausedChanged, not here.
    if (m_player && !m_over)
        m_player->setPaused(!m_player->isPaused());
    // The countdown restarts even when there is no player to act on.
    touched();
}

void MoviePlayerControls::seek(qint64 ms)
{
    if (m_player && !m_over)
        m_player->seek(ms);
    touched();
}

void MoviePlayerControls::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A hidden bar's area counts as picture.
    const bool onBar = (m_top->isVisible() && m_top->geometry().contains(at))
                       || (m_bottom->isVisible() && m_bottom->geometry().contains(at));
    m_pressedOnPicture = !onBar;
    if (onBar)
        touched();
    // Accepted so that the release comes to this widget.
    event->accept();
}

void MoviePlayerControls::mouseReleaseEvent(QMouseEvent *event)
{
    // std::exchange clears the flag and yields its old value, so each press gives at most one tap,
    // and a release after a press on a bar does nothing.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressedOnPicture, false))
        return;
    // A release outside the widget drops the tap.
    if (rect().contains(event->position().toPoint()))
        pictureTapped();
}
