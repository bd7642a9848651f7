/*
 * Draws the position track and turns presses on it into places in milliseconds. trackRect is the
 * geometry both mappings share: positionAt turns an x into a time and xOf a time into an x, each
 * clamped to the track. A press starts scrubbing, during which the knob draws at m_scrubbed
 * instead of the player's m_position; the release ends it and emits seekRequested.
 */
#include "platform/player/MoviePositionBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

MoviePositionBar::MoviePositionBar(QWidget *parent) : QWidget(parent)
{
    // It takes its own presses, so that the place to tap it is a finger's size.
    setProperty("qiyu_control", true);
}

void MoviePositionBar::setDuration(qint64 ms)
{
    m_duration = qMax<qint64>(0, ms);
    update();
}

void MoviePositionBar::setPosition(qint64 ms)
{
    m_position = qMax<qint64>(0, ms);
    if (!m_scrubbing)
        update();
}

void MoviePositionBar::setAvailable(qreal fraction)
{
    m_available = qBound<qreal>(0, fraction, 1);
    update();
}

QRectF MoviePositionBar::trackRect() const
{
    // The knob stays whole at both ends.
    const qreal inset = KnobDiameter / 2.0;
    // A bar 100 wide and 44 high gets a track from x 7 to 93, 3 high from y 20.5.
    return QRectF(inset, (height() - TrackHeight) / 2.0, qMax<qreal>(0, width() - 2 * inset), TrackHeight);
}

qint64 MoviePositionBar::positionAt(qreal x) const
{
    const QRectF track = trackRect();
    if (m_duration <= 0 || track.width() <= 0)
        return 0;
    const qreal along = qBound<qreal>(0, (x - track.left()) / track.width(), 1);
    // On a 60000 ms video, x at the track's middle gives along 0.5 and 30000; points left of the
    // track give 0.
    return qint64(std::llround(along * double(m_duration)));
}

qreal MoviePositionBar::xOf(qint64 ms) const
{
    const QRectF track = trackRect();
    if (m_duration <= 0)
        return track.left();
    return track.left() + track.width() * qBound<qreal>(0, qreal(ms) / qreal(m_duration), 1);
}

void MoviePositionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = trackRect();
    const qreal radius = TrackHeight / 2.0;
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(track, radius, radius);
    if (m_available > 0) {
        QRectF came = track;
        // The part come is drawn first, the played part over it.
        came.setWidth(track.width() * m_available);
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawRoundedRect(came, radius, radius);
    }
    const qreal at = xOf(shownPosition());
    if (m_duration > 0) {
        QRectF played = track;
        played.setRight(at);
        p.setBrush(Qt::white);
        p.drawRoundedRect(played, radius, radius);
        p.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
        p.drawEllipse(QPointF(at, track.center().y()), KnobDiameter / 2.0, KnobDiameter / 2.0);
    }
}

void MoviePositionBar::mousePressEvent(QMouseEvent *event)
{
    // An ignored press goes on to the parent; while the length is 0 no scrubbing starts.
    if (event->button() != Qt::LeftButton || m_duration <= 0) {
        event->ignore();
        return;
    }
    m_scrubbing = true;
    m_scrubbed = positionAt(event->position().x());
    update();
    emit scrubbed(m_scrubbed);
}

void MoviePositionBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_scrubbing)
        return;
    const qint64 at = positionAt(event->position().x());
    // A move within the same millisecond emits nothing.
    if (at == m_scrubbed)
        return;
    m_scrubbed = at;
    update();
    emit scrubbed(at);
}

void MoviePositionBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_scrubbing || event->button() != Qt::LeftButton)
        return;
    // Taken again from the release point, not from the last move.
    m_scrubbed = positionAt(event->position().x());
    m_scrubbing = false;
    // Shown where it goes until the player says where it stands.
    m_position = m_scrubbed;
    update();
    emit seekRequested(m_scrubbed);
}
