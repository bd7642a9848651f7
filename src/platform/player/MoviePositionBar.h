#pragma once

#include <QWidget>

// The movie player's position bar: a track with how much of the video's file has come, the part
// played and a knob at the place. A tap on it or a drag of it chooses a place: while the finger is
// down the knob follows it (scrubbed), and where the finger leaves the bar is asked for
// (seekRequested). The player's own position does not move the knob while the finger is down.
// Takes no touch while the video's length is unknown.
class MoviePositionBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int KnobDiameter = 14;
    static constexpr int TrackHeight = 3;

    explicit MoviePositionBar(QWidget *parent = nullptr);

    void setDuration(qint64 ms);
    qint64 duration() const { return m_duration; }
    // The player's position; shown unless the finger holds the knob.
    void setPosition(qint64 ms);
    // The place the knob shows: the finger's while it is down, else the player's.
    qint64 shownPosition() const { return m_scrubbing ? m_scrubbed : m_position; }
    // How much of the file has come, from 0 to 1.
    void setAvailable(qreal fraction);
    qreal available() const { return m_available; }
    bool isScrubbing() const { return m_scrubbing; }

    // Where the track runs, in the bar's coordinates, and the place a point of it stands for.
    QRectF trackRect() const;
    qint64 positionAt(qreal x) const;
    qreal xOf(qint64 ms) const;

signals:
    // The finger touched the bar or moved on it, at this place.
    void scrubbed(qint64 ms);
    // The finger left the bar: play from there.
    void seekRequested(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_scrubbed = 0;
    qreal m_available = 0;
    bool m_scrubbing = false;
};
