/*
 * Runs property animations in one process-wide Engine keyed by id. animate logs each change in a
 * bounded log, strips the same (target, property) pairs from running animations, and then either
 * completes at once or starts now or after a delay. start reads the current values as start values
 * and schedules frames on the current Scheduler. Each step eases the elapsed time, sets
 * interpolated values and schedules the next frame until the duration is reached; complete then
 * applies end values and calls done(true). cancel and take-overs end an animation without end
 * values and call done(false). setValue and value handle opacity, x and y on widgets themselves,
 * and use Qt properties for everything else.
 */
#include "platform/widgets/Animator.h"

#include "platform/core/Scheduler.h"

#include <QColor>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

constexpr int FrameMs = 16;
// When the log is full, the older half (256 records) is dropped at once, so the erase runs once
// every 256 records rather than on each push.
constexpr size_t MaxLog = 512;

// One animation. started stays false and the start values stay invalid while a delay runs. tick is
// 0 whenever no frame is pending.
struct Running {
    struct Prop {
        QPointer<QObject> target;
        QByteArray property;
        QVariant start;
        QVariant end;
    };
    std::vector<Prop> props;
    int durationMs = 0;
    int delayMs = 0;
    qint64 startedAt = 0;
    bool started = false;
    QEasingCurve easing;
    Animator::Done done;
    Scheduler::TaskId tick = 0;
    Scheduler *scheduler = nullptr; // the one the tick was scheduled on
};

class Engine : public QObject
{
public:
    static Engine &instance()
    {
        static Engine *engine = new Engine; // lives for the process; ticks are scheduled on it
        return *engine;
    }

    // Ordered by id, so finishAll and takeOver visit animations in the order they were created.
    std::map<Animator::Id, Running> running;
    std::vector<Animator::Record> log;
    Animator::Id next = 1;

    void start(Animator::Id id)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;
        Running &r = it->second;
        r.started = true;
        // Start values are read here rather than in animate, so a delayed animation begins from
        // whatever the property holds once the delay is over.
        r.startedAt = Scheduler::current().nowMs();
        for (auto &p : r.props)
            if (p.target)
                p.start = Animator::value(p.target, p.property);
        r.scheduler = &Scheduler::current();
        scheduleFrame(id, r);
    }

    // One frame at a time, the last one exactly at the end of the duration.
    void scheduleFrame(Animator::Id id, Running &r)
    {
        // With a 100 ms duration and 90 ms elapsed, left is 10, so the last frame lands exactly at
        // the end. A negative left is clamped to 0.
        const qint64 left = r.durationMs - (Scheduler::current().nowMs() - r.startedAt);
        r.scheduler = &Scheduler::current();
        // The scheduler is recorded so that complete and finishAll only cancel a task that belongs
        // to the current scheduler.
        r.tick = r.scheduler->schedule(int(qBound<qint64>(0, left, qint64(FrameMs))), this, [this, id] { step(id); });
    }

    void step(Animator::Id id)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;
        Running &r = it->second;
        // This frame has fired, so complete must not cancel it. A zero tick also tells the check
        // after the setters that no frame was scheduled for this id meanwhile.
        r.tick = 0;
        const qint64 elapsed = Scheduler::current().nowMs() - r.startedAt;
        // This check also covers a zero duration after a delay, so the division below never
        // divides by zero.
        if (elapsed >= r.durationMs) {
            complete(id, true, true);
            return;
        }
        // With a 200 ms duration and 50 ms elapsed, progress is 0.25; with EaseInOut (InOutQuad)
        // the value becomes 0.125.
        const qreal t = r.easing.valueForProgress(qreal(elapsed) / r.durationMs);
        // Setting a value runs the target's own code, which may cancel this animation, take some
        // of its properties over with a new one or start others (a scroll view that recentres
        // while it glides): the frame is worked out first, and the animation is looked up again
        // before every value and before the next frame.
        struct FrameValue
        {
            QPointer<QObject> target;
            QByteArray property;
            QVariant value;
        };
        std::vector<FrameValue> frame;
        for (const auto &p : r.props)
            if (p.target)
                frame.push_back({p.target, p.property, Animator::interpolate(p.start, p.end, t)});
        // If every target has been destroyed, the animation ends as cancelled. An animation with
        // no properties runs on as a plain timer until its duration ends.
        if (frame.empty() && !r.props.empty()) {
            complete(id, false, false);
            return;
        }
        for (const FrameValue &f : frame) {
            const auto now = running.find(id);
            if (now == running.end())
                return;
            // A setter that ran earlier in this frame may have handed the pair to a newer
            // animation; such a pair is skipped.
            const bool stillOurs = std::any_of(now->second.props.begin(), now->second.props.end(), [&f](const auto &p) {
                return p.target == f.target && p.property == f.property;
            });
            if (stillOurs && f.target)
                Animator::setValue(f.target, f.property, f.value);
        }
        const auto after = running.find(id);
        if (after != running.end() && after->second.tick == 0)
            scheduleFrame(id, after->second);
    }

    // Ends an animation: optionally applies its end values, then calls its completion.
    void complete(Animator::Id id, bool applyEnd, bool finished)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;
        // The animation is moved out and erased before its task is cancelled, its setters run or
        // done is called. A re-entrant complete for the same id then finds nothing, and done may
        // start new animations.
        Running r = std::move(it->second);
        running.erase(it);
        // A test may have swapped schedulers meanwhile; never cancel another scheduler's task.
        if (r.tick && r.scheduler == &Scheduler::current())
            r.scheduler->cancel(r.tick);
        if (applyEnd)
            for (auto &p : r.props)
                if (p.target)
                    Animator::setValue(p.target, p.property, p.end);
        if (r.done)
            r.done(finished);
    }

    // A new animation takes over (target, property) pairs from the running ones.
    void takeOver(const std::vector<Animator::Change> &changes)
    {
        std::vector<Animator::Id> emptied;
        for (auto &[id, r] : running) {
            const size_t before = r.props.size();
            std::erase_if(r.props, [&](const Running::Prop &p) {
                for (const auto &c : changes)
                    if (p.target == c.target && p.property == c.property)
                        return true;
                return false;
            });
            // The before check means a timer-only animation with no properties is never ended by a
            // take-over.
            if (before && r.props.empty())
                emptied.push_back(id);
        }
        for (auto id : emptied)
            complete(id, false, false);
    }
};

QEasingCurve easingFor(Animator::Curve curve)
{
    switch (curve) {
    case Animator::Curve::EaseIn: return QEasingCurve(QEasingCurve::InQuad);
    case Animator::Curve::EaseOut: return QEasingCurve(QEasingCurve::OutQuad);
    case Animator::Curve::Linear: return QEasingCurve(QEasingCurve::Linear);
    case Animator::Curve::EaseInOut: break;
    }
    // EaseInOut, and any value outside the enum, fall through to InOutQuad.
    return QEasingCurve(QEasingCurve::InOutQuad);
}

QString describe(const QObject *o)
{
    if (!o)
        return {};
    // The log names an object by its objectName, or by its class name when it has none.
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}
}

Animator::Id Animator::animate(int durationMs, std::vector<Change> changes, Done done, Curve curve, int delayMs)
{
    Engine &e = Engine::instance();
    for (const auto &c : changes) {
        if (e.log.size() >= MaxLog)
            e.log.erase(e.log.begin(), e.log.begin() + MaxLog / 2);
        e.log.push_back(Record{c.target, describe(c.target), c.property, c.end, durationMs, curve});
    }
    // The take-over runs before the new animation is inserted, so it cannot strip itself. The
    // done(false) calls of the animations it empties run before animate returns.
    e.takeOver(changes);
    const Id id = e.next++;
    Running r;
    for (const auto &c : changes)
        r.props.push_back({c.target, c.property, QVariant(), c.end});
    r.durationMs = durationMs;
    r.delayMs = delayMs;
    r.easing = easingFor(curve);
    r.done = std::move(done);
    // With neither a duration nor a delay, end values are applied and done(true) is called before
    // the id is returned.
    if (durationMs <= 0 && delayMs <= 0) {
        e.running.emplace(id, std::move(r));
        e.complete(id, true, true);
        return id;
    }
    e.running.emplace(id, std::move(r));
    // The delay task is not tracked. If the animation is cancelled during the delay its entry is
    // erased, and start then finds nothing and returns.
    if (delayMs > 0)
        Scheduler::current().schedule(delayMs, &e, [id] { Engine::instance().start(id); });
    else
        e.start(id);
    return id;
}

Animator::Id Animator::animate(int durationMs, QObject *target, const QByteArray &property, const QVariant &end,
                               Done done, Curve curve)
{
    // This single-property form has no delay.
    return animate(durationMs, {Change{target, property, end}}, std::move(done), curve);
}

// finish applies the end values and reports true; cancel leaves the values where they are and
// reports false.
void Animator::finish(Id id) { Engine::instance().complete(id, true, true); }

void Animator::cancel(Id id) { Engine::instance().complete(id, false, false); }

bool Animator::isRunning(Id id) { return Engine::instance().running.count(id) != 0; }

// Each target is held in a QPointer, so a destroyed target reads as null and matches only a null
// argument.
bool Animator::isAnimating(const QObject *target)
{
    for (const auto &[id, r] : Engine::instance().running)
        for (const auto &p : r.props)
            if (p.target == target)
                return true;
    return false;
}

void Animator::finishAll()
{
    Engine &e = Engine::instance();
    std::vector<Id> ids;
    for (const auto &[id, r] : e.running)
        ids.push_back(id);
    // The ids are copied first because complete erases entries and done may insert new ones.
    for (Id id : ids)
        e.complete(id, true, true);
    // What those completions started (a looping animation) is dropped without a call.
    for (auto &[id, r] : e.running)
        if (r.tick && r.scheduler == &Scheduler::current())
            r.scheduler->cancel(r.tick);
    e.running.clear();
}

const std::vector<Animator::Record> &Animator::log() { return Engine::instance().log; }

void Animator::clearLog() { Engine::instance().log.clear(); }

void Animator::setOpacity(QWidget *widget, qreal opacity)
{
    if (!widget)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    // An opaque widget goes without the effect: one left on it keeps painting the widget from
    // where it stood, beside where it was moved or laid out since.
    if (qFuzzyCompare(opacity, 1.0)) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    // Values outside 0 to 1 are clamped.
    effect->setOpacity(qBound(0.0, opacity, 1.0));
}

qreal Animator::opacity(const QWidget *widget)
{
    if (!widget)
        return 1.0;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void Animator::setValue(QObject *target, const QByteArray &property, const QVariant &value)
{
    if (!target)
        return;
    if (auto *w = qobject_cast<QWidget *>(target)) {
        if (property == "opacity") {
            setOpacity(w, value.toReal());
            return;
        }
        if (property == "x") {
            // Moves along one axis and keeps the other coordinate; the value is rounded to whole
            // pixels.
            w->move(qRound(value.toReal()), w->y());
            return;
        }
        if (property == "y") {
            w->move(w->x(), qRound(value.toReal()));
            return;
        }
    }
    target->setProperty(property.constData(), value);
}

QVariant Animator::value(const QObject *target, const QByteArray &property)
{
    if (!target)
        return {};
    if (auto *w = qobject_cast<const QWidget *>(target)) {
        if (property == "opacity")
            return opacity(w);
        if (property == "x")
            return w->x();
        if (property == "y")
            return w->y();
    }
    return target->property(property.constData());
}

QVariant Animator::interpolate(const QVariant &from, const QVariant &to, qreal t)
{
    // An invalid start value (never read, or an unknown property) jumps straight to the end.
    if (!from.isValid())
        return to;
    auto lerp = [t](qreal a, qreal b) { return a + (b - a) * t; };
    // Going from 0 to 10 at t 0.25 gives 2.5, which qRound makes 3.
    auto lerpI = [t](int a, int b) { return qRound(a + (b - a) * t); };
    // The type of the end value picks the case; the start value is converted to match it.
    switch (to.typeId()) {
    case QMetaType::Int:
        return lerpI(from.toInt(), to.toInt());
    case QMetaType::Double:
    case QMetaType::Float:
        return lerp(from.toDouble(), to.toDouble());
    case QMetaType::QPoint: {
        const QPoint a = from.toPoint(), b = to.toPoint();
        return QPoint(lerpI(a.x(), b.x()), lerpI(a.y(), b.y()));
    }
    case QMetaType::QPointF: {
        const QPointF a = from.toPointF(), b = to.toPointF();
        return QPointF(lerp(a.x(), b.x()), lerp(a.y(), b.y()));
    }
    case QMetaType::QSize: {
        const QSize a = from.toSize(), b = to.toSize();
        return QSize(lerpI(a.width(), b.width()), lerpI(a.height(), b.height()));
    }
    case QMetaType::QRect: {
        const QRect a = from.toRect(), b = to.toRect();
        return QRect(lerpI(a.x(), b.x()), lerpI(a.y(), b.y()), lerpI(a.width(), b.width()),
                     lerpI(a.height(), b.height()));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(lerp(a.x(), b.x()), lerp(a.y(), b.y()), lerp(a.width(), b.width()), lerp(a.height(), b.height()));
    }
    case QMetaType::QColor: {
        const QColor a = from.value<QColor>(), b = to.value<QColor>();
        // Each channel, alpha included, is blended separately as a float.
        return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                                float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
    }
    default:
        // Types not listed above keep their start value through the frames; step then sets the end
        // value when the duration is over.
        return t >= 1.0 ? to : from;
    }
}
