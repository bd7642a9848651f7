#include "platform/widgets/GestureRecognizer.h"

#include "platform/widgets/AnyObject.h"
#include "platform/widgets/HitArea.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <map>
#include <vector>

// Feeds presses, drags and releases to the recognizers of the pressed widget and its ancestors
// and settles which one owns the touch. One per process, installed on the application.
class GestureDispatcher : public QObject
{
public:
    static GestureDispatcher &instance()
    {
        static GestureDispatcher *d = [] {
            auto *g = new GestureDispatcher;
            qApp->installEventFilter(g);
            return g;
        }();
        return *d;
    }

    void add(GestureRecognizer *r) { m_byView[r->view()].push_back(r); }
    void remove(GestureRecognizer *r)
    {
        auto it = m_byView.find(r->view());
        if (it != m_byView.end()) {
            std::erase(it->second, r);
            if (it->second.empty())
                m_byView.erase(it);
        }
        std::erase_if(m_active, [r](const QPointer<GestureRecognizer> &p) { return p == r; });
        if (m_claimed == r)
            m_claimed = nullptr;
    }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        QEvent::Type t = event->type();
        // A second quick press may come as a double click only; it is a press all the same.
        if (t == QEvent::MouseButtonDblClick)
            t = QEvent::MouseButtonPress;
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
            return false;
        if (m_synthesizing)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        const Key key{t, me->timestamp(), me->globalPosition()};
        if (!AnyObject::isWidget(obj)) {
            // The rest of a touch is followed at its window, which sees all of it: once the widget
            // that took the press is hidden or deleted (a list reloading its rows under the finger,
            // a header laid out again), Qt gives its moves and its release to no widget at all, and
            // a drag would never end.
            if (t != QEvent::MouseButtonPress && AnyObject::isWindow(obj) && obj->inherits("QWidgetWindow"))
                follow(key, me);
            return false; // the widgets' copies are taken or left as this one was
        }
        // A widget's copy of what its window showed, or a press that a widget ignored, offered to
        // its parents as a fresh event.
        if (key == m_lastKey)
            return m_lastTaken;
        if (t != QEvent::MouseButtonPress)
            return follow(key, me);
        m_lastKey = key;
        m_lastTaken = false;
        if (me->button() != Qt::LeftButton)
            return false;
        const QPointF gp = me->globalPosition();
        // A desktop's mouse, not a finger (nor a touch Qt turned into mouse events).
        m_byMouse = me->source() == Qt::MouseEventNotSynthesized && me->pointingDevice()
                    && me->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
        // A press in a control's place is a press on that control, as a tap on it would be.
        if (QWidget *control = HitArea::takerOf(static_cast<QWidget *>(obj), gp.toPoint()))
            begin(control, gp, qint64(me->timestamp()));
        else
            begin(static_cast<QWidget *>(obj), gp, qint64(me->timestamp()));
        return false;
    }

private:
    bool m_byMouse = false;
    struct Key {
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
        QPointF pos;
        bool operator==(const Key &o) const { return type == o.type && time == o.time && pos == o.pos; }
    };

    void begin(QWidget *target, QPointF gp, qint64 ms)
    {
        for (auto &r : m_active)
            if (r && r != m_claimed)
                r->cancelled();
        m_active.clear();
        m_claimed = nullptr;
        m_target = target;
        for (QWidget *w = target; w; w = w->parentWidget()) {
            auto it = m_byView.find(w);
            if (it == m_byView.end())
                continue;
            for (GestureRecognizer *r : it->second)
                if (r->isEnabled())
                    m_active.push_back(r);
        }
        for (auto &r : m_active) {
            r->m_byMouse = m_byMouse;
            r->pressed(target, gp, ms);
        }
    }

    // A move or a release of the touch under way; answers whether the recognizers took it.
    bool follow(const Key &key, const QMouseEvent *me)
    {
        m_lastKey = key;
        m_lastTaken = false;
        if (m_active.empty())
            return false;
        const QPointF gp = me->globalPosition();
        const qint64 ms = qint64(me->timestamp());
        if (key.type == QEvent::MouseMove)
            m_lastTaken = (me->buttons() & Qt::LeftButton) && move(gp, ms);
        else
            m_lastTaken = me->button() == Qt::LeftButton && release(gp, ms);
        return m_lastTaken;
    }

    bool move(QPointF gp, qint64 ms)
    {
        if (m_claimed) {
            m_claimed->moved(gp, ms);
            return true;
        }
        for (auto &r : m_active) {
            if (!r || r->state() != GestureRecognizer::State::Possible)
                continue;
            if (r->moved(gp, ms)) {
                m_claimed = r;
                for (auto &other : m_active)
                    if (other && other != r)
                        other->cancelled();
                releaseTarget();
                return true;
            }
        }
        return false;
    }

    bool release(QPointF gp, qint64 ms)
    {
        const bool wasClaimed = m_claimed != nullptr;
        auto active = m_active;
        m_active.clear();
        if (m_claimed) {
            QPointer<GestureRecognizer> c = m_claimed;
            m_claimed = nullptr;
            c->released(gp, ms);
        } else {
            // Taps: the innermost one that recognizes wins.
            bool recognized = false;
            for (auto &r : active) {
                if (!r)
                    continue;
                if (recognized) {
                    r->cancelled();
                    continue;
                }
                r->released(gp, ms);
                recognized = r && r->state() == GestureRecognizer::State::Ended;
            }
        }
        return wasClaimed;
    }

    // The touch became a drag: let the pressed widget go without a click.
    void releaseTarget()
    {
        if (!m_target)
            return;
        m_synthesizing = true;
        const QPointF outside(-100000, -100000);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, m_target->mapToGlobal(outside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_target, &release);
        m_synthesizing = false;
    }

    std::map<QWidget *, std::vector<GestureRecognizer *>> m_byView;
    std::vector<QPointer<GestureRecognizer>> m_active;
    QPointer<GestureRecognizer> m_claimed;
    QPointer<QWidget> m_target;
    Key m_lastKey;
    bool m_lastTaken = false; // whether the recognizers took the event of m_lastKey
    bool m_synthesizing = false;
};

GestureRecognizer::GestureRecognizer(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    GestureDispatcher::instance().add(this);
}

GestureRecognizer::~GestureRecognizer() { GestureDispatcher::instance().remove(this); }

QPointF GestureRecognizer::locationIn(const QWidget *widget) const
{
    const QWidget *w = widget ? widget : m_view;
    return w->mapFromGlobal(m_lastGlobal);
}

QPointF GestureRecognizer::startLocationIn(const QWidget *widget) const
{
    const QWidget *w = widget ? widget : m_view;
    return w->mapFromGlobal(m_startGlobal);
}

bool GestureRecognizer::isOnControl(const QWidget *target, const QWidget *view)
{
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        if (w->property("qiyu_control").toBool() || qobject_cast<const QAbstractButton *>(w)
            || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
            || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSlider *>(w)
            || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return w != view;
        if (w == view)
            break;
    }
    return false;
}

void GestureRecognizer::pressed(const QWidget *target, QPointF global, qint64 timeMs)
{
    m_target = target;
    m_startGlobal = m_lastGlobal = global;
    m_startMs = m_lastMs = timeMs;
    m_state = State::Possible;
}

bool GestureRecognizer::moved(QPointF global, qint64 timeMs)
{
    m_lastGlobal = global;
    m_lastMs = timeMs;
    return false;
}

void GestureRecognizer::released(QPointF global, qint64 timeMs)
{
    m_lastGlobal = global;
    m_lastMs = timeMs;
}

void GestureRecognizer::cancelled()
{
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else if (m_state == State::Possible)
        m_state = State::Failed;
}

void GestureRecognizer::setState(State state)
{
    m_state = state;
    emit stateChanged(state);
}

bool GestureRecognizer::mayBegin()
{
    return !m_shouldBegin || m_shouldBegin(this);
}
