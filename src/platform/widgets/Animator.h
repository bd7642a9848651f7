#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

class QWidget;

// Every animation of the app: moves properties of objects from their current values to end
// values over a duration, frame by frame through the Scheduler, so that under a ManualScheduler
// an animation ends exactly when the test advances the clock past its duration. Each call is
// recorded (target, property, end value, duration, curve) for tests to check.
//
// Besides real Q_PROPERTYs, widgets answer three extra names: "opacity" (through a graphics
// effect), "x" and "y" (the position).
class Animator
{
public:
    // The numbering of the phone's animation curves (keyboard notifications carry it).
    enum class Curve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
    using Id = quint64;

    struct Change {
        QObject *target;
        QByteArray property;
        QVariant end;
    };
    struct Record {
        QPointer<QObject> target;
        QString targetName;
        QByteArray property;
        QVariant end;
        int durationMs;
        Curve curve;
    };
    // finished is false when a later animation of the same property, cancel() or the target's
    // destruction cut it short.
    using Done = std::function<void(bool finished)>;

    // Starts an animation; a change of a property that another animation is moving takes that
    // property over (the older one ends with finished=false once it has nothing left to move).
    // A duration <= 0 applies the end values and calls done at once.
    static Id animate(int durationMs, std::vector<Change> changes, Done done = {},
                      Curve curve = Curve::EaseInOut, int delayMs = 0);
    static Id animate(int durationMs, QObject *target, const QByteArray &property, const QVariant &end,
                      Done done = {}, Curve curve = Curve::EaseInOut);

    // Jumps to the end values and calls done(true).
    static void finish(Id id);
    // Stops where it is and calls done(false).
    static void cancel(Id id);
    static bool isRunning(Id id);
    static bool isAnimating(const QObject *target);
    // Finishes everything running (tests, between cases); animations that their completions
    // start are dropped without a call.
    static void finishAll();

    static const std::vector<Record> &log();
    static void clearLog();

    // Property access with the extra widget names.
    static void setValue(QObject *target, const QByteArray &property, const QVariant &value);
    static QVariant value(const QObject *target, const QByteArray &property);
    static void setOpacity(QWidget *widget, qreal opacity);
    static qreal opacity(const QWidget *widget);

    static QVariant interpolate(const QVariant &from, const QVariant &to, qreal progress);
};
