#pragma once
// Checks of the places to tap of a screen's controls (header only: for the test folders that link
// the UI layers).

#include "platform/widgets/Button.h"
#include "platform/widgets/HitArea.h"

#include <QAbstractButton>
#include <QLabel>
#include <QList>

#include <algorithm>

#include <gtest/gtest.h>

// A control named for a reader of a failure: its class and its title or object name.
inline QString tapPlaceName(const QWidget *control)
{
    QString title = control->objectName();
    if (auto *button = qobject_cast<const Button *>(control); button && title.isEmpty())
        title = button->title();
    if (auto *button = qobject_cast<const QAbstractButton *>(control); button && title.isEmpty())
        title = button->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control->metaObject()->className()), title);
}

// Where a press at `at` (in `window`) goes, for a failure's text.
inline QString tapPlaceTaker(QWidget *window, QPoint at)
{
    if (QWidget *reached = HitArea::reached(window, at))
        return tapPlaceName(reached);
    QWidget *under = window->childAt(at);
    if (!under)
        return QStringLiteral("nothing");
    QString taker = QString::fromLatin1(under->metaObject()->className());
    if (auto *label = qobject_cast<QLabel *>(under))
        taker += QStringLiteral(" \"%1\"").arg(label->text().left(12));
    return taker;
}

// The presses of `points` (in the window) that do not reach `control`, described.
inline QStringList tapPlaceMisses(QWidget *control, const QList<QPoint> &points)
{
    QWidget *window = control->window();
    QStringList misses;
    for (const QPoint at : points)
        if (HitArea::reached(window, at) != control)
            misses << QStringLiteral("%1,%2 goes to %3").arg(at.x()).arg(at.y()).arg(tapPlaceTaker(window, at));
    return misses;
}

// The corners, the middles of the sides and the middle of `r`.
inline QList<QPoint> tapPlaceProbes(const QRect &r)
{
    QList<QPoint> points;
    for (const int y : {r.top(), r.center().y(), r.bottom()})
        for (const int x : {r.left(), r.center().x(), r.right()})
            points << QPoint(x, y);
    return points;
}

// What is wrong with the place to tap of `control`, empty when nothing. Its place, as far as it
// lies in the window, is at least HitArea::MinimumSide points each way; presses at the place's
// corners and all over the finger-sized square about the control reach this control and no other
// (no label or other widget takes them). A control of a finger's size or more that other controls
// lie on (a background that closes the keyboard) needs one such square of its own instead.
inline QString tapPlaceFault(QWidget *control)
{
    QWidget *window = control->window();
    const QWidget *parent = control->parentWidget();
    const QRect place = HitArea::of(control).translated(parent->mapTo(window, QPoint(0, 0))).intersected(window->rect());
    if (place.width() < HitArea::MinimumSide || place.height() < HitArea::MinimumSide)
        return QStringLiteral("place %1 x %2").arg(place.width()).arg(place.height());
    const QRect frame = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).intersected(place);
    QRect finger(0, 0, HitArea::MinimumSide, HitArea::MinimumSide);
    finger.moveCenter(frame.center());
    finger.moveLeft(std::clamp(finger.left(), place.left(), place.right() - HitArea::MinimumSide + 1));
    finger.moveTop(std::clamp(finger.top(), place.top(), place.bottom() - HitArea::MinimumSide + 1));
    QList<QPoint> probes = tapPlaceProbes(finger);
    probes << place.topLeft() << place.topRight() << place.bottomLeft() << place.bottomRight();
    const QStringList misses = tapPlaceMisses(control, probes);
    if (misses.isEmpty())
        return QString();
    if (frame.width() >= HitArea::MinimumSide && frame.height() >= HitArea::MinimumSide) {
        const int step = HitArea::MinimumSide / 2;
        for (int y = frame.top(); y + HitArea::MinimumSide - 1 <= frame.bottom(); y += step)
            for (int x = frame.left(); x + HitArea::MinimumSide - 1 <= frame.right(); x += step)
                if (tapPlaceMisses(control, tapPlaceProbes(QRect(x, y, HitArea::MinimumSide, HitArea::MinimumSide)))
                        .isEmpty())
                    return QString();
    }
    return misses.join(QStringLiteral("; "));
}

// Each control has a full place to tap (see tapPlaceFault).
inline void expectFullPlacesToTap(const QList<QWidget *> &controls)
{
    for (QWidget *c : controls) {
        ASSERT_TRUE(c);
        // Presses reach only a shown window.
        if (!c->window()->isVisible())
            c->window()->show();
        SCOPED_TRACE(tapPlaceName(c).toStdString() + " at " + std::to_string(c->x()) + "," + std::to_string(c->y()));
        EXPECT_EQ(tapPlaceFault(c), QString());
    }
}
