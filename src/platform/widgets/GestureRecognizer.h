#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

// Base of the tap, pan and swipe recognizers. A recognizer is attached to a widget (its QObject
// parent) and sees every press that lands on that widget or on any widget inside it, from the
// mouse or from touch (Qt turns unhandled touches into mouse events). Per press the innermost
// recognizer that recognizes a drag takes the whole touch: the others fail, and a button that got
// the press is released without a click. A tap on a control (button, text field, ...) inside the
// recognizer's widget is left to the control.
class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    Q_ENUM(State)

    explicit GestureRecognizer(QWidget *view);
    ~GestureRecognizer() override;

    QWidget *view() const { return m_view; }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The latest touch point in `widget`'s coordinates (the recognizer's widget by default).
    QPointF locationIn(const QWidget *widget = nullptr) const;
    QPointF startLocationIn(const QWidget *widget = nullptr) const;
    // The stroke is a desktop mouse's (not a finger's); what it pressed on.
    bool byMouse() const { return m_byMouse; }
    const QWidget *pressedOn() const { return m_target; }
    // How long the finger has been down, up to its latest move or release (the events' own times).
    qint64 heldMs() const { return m_lastMs - m_startMs; }
    // Asked when the recognizer is about to begin; false makes it fail instead.
    void setShouldBegin(std::function<bool(GestureRecognizer *)> test) { m_shouldBegin = std::move(test); }

    // Whether a press on `target` lies on a control between `target` and `view` (included).
    static bool isOnControl(const QWidget *target, const QWidget *view);

signals:
    void stateChanged(GestureRecognizer::State state);

protected:
    friend class GestureDispatcher;
    // The dispatcher's calls. moved() answers true when the recognizer claims the touch.
    virtual void pressed(const QWidget *target, QPointF global, qint64 timeMs);
    virtual bool moved(QPointF global, qint64 timeMs);
    virtual void released(QPointF global, qint64 timeMs);
    virtual void cancelled();

    void setState(State state);
    bool mayBegin();
    QPointF m_startGlobal;
    QPointF m_lastGlobal;
    qint64 m_startMs = 0;
    qint64 m_lastMs = 0;
    QPointer<const QWidget> m_target;
    bool m_byMouse = false;

private:
    QWidget *m_view;
    State m_state = State::Possible;
    bool m_enabled = true;
    std::function<bool(GestureRecognizer *)> m_shouldBegin;
};
