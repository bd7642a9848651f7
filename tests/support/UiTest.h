#pragma once
// Helpers for widget tests (header only: used by the test folders that link the UI layers).

#include "platform/controllers/AppWindow.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Animator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QStyleHints>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>
#include <functional>
#include "support/QtPrinters.h"

// Each case gets a manual clock, a fresh app window and no leftover animations.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scheduler::setCurrent(&clock);
        Animator::clearLog();
    }
    void TearDown() override
    {
        Animator::finishAll();
        AppWindow::destroy();
        flushDeletes();
        Scheduler::setCurrent(nullptr);
    }
    // Waits in real time for `done`, the app's clock moving along with it (for what runs on the
    // app's clock beside a real process or server).
    bool waitAsTimePasses(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        qint64 moved = 0;
        while (!done()) {
            if (waited.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const qint64 due = waited.elapsed() - moved;
            clock.advance(due);
            moved += due;
        }
        return true;
    }
    // Runs the deleteLater() calls made so far.
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    AppWindow *shownWindow()
    {
        AppWindow *w = AppWindow::instance();
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            ADD_FAILURE() << "window not exposed";
        return w;
    }
    // Shown and active, so that its widgets take the keyboard focus.
    AppWindow *activeWindow()
    {
        AppWindow *w = shownWindow();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            ADD_FAILURE() << "window not active";
        return w;
    }

    // No widget of a screen has the keyboard focus: none has, or the window keeps it itself
    // (as it does when it becomes active before the reader taps a field).
    static bool focusIsFree()
    {
        QWidget *focus = QApplication::focusWidget();
        return !focus || focus == AppWindow::existing();
    }

    ManualScheduler clock;
};

// A finger on a window: presses, drags and releases go through the window system as real input,
// so Qt's own routing (implicit grab, propagation) applies. A finger's strokes come as mouse events
// marked as made by something other than a mouse (the page engine still takes them, which it does
// not take from the system's own touch-made ones); `Finger::Mouse` is a desktop's mouse instead,
// whose drag on a page selects its text.
class Finger
{
public:
    enum Kind { Touch, Mouse };
    explicit Finger(QWidget *window, Kind kind = Touch)
        : m_window(window->window()->windowHandle()), m_top(window->window()), m_kind(kind)
    {
    }
    // Positions are in `in`'s coordinates (the window when null).
    void press(QPoint p, const QWidget *in = nullptr)
    {
        m_at = map(p, in);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, -1);
    }
    void moveTo(QPoint p, const QWidget *in = nullptr)
    {
        m_at = map(p, in);
        send(QEvent::MouseMove, m_down ? Qt::LeftButton : Qt::NoButton, Qt::NoButton, -1);
    }
    // `stepMs` apart (the events' own times; nothing waits): a slow drag ends without a flick.
    void moveBy(QPoint d, int steps = 4, int stepMs = -1)
    {
        const QPoint from = m_at;
        for (int i = 1; i <= steps; ++i) {
            m_at = from + d * i / steps;
            send(QEvent::MouseMove, m_down ? Qt::LeftButton : Qt::NoButton, Qt::NoButton, stepMs);
        }
    }
    // Holds still for `ms` (the next event's time), as a long press does.
    void hold(int ms) { send(QEvent::MouseMove, m_down ? Qt::LeftButton : Qt::NoButton, Qt::NoButton, ms); }
    void release() { send(QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton, -1); }
    void tap(QPoint p, const QWidget *in = nullptr) { press(p, in); release(); }
    void drag(QPoint from, QPoint by, const QWidget *in = nullptr)
    {
        press(from, in);
        moveBy(by);
        release();
    }

private:
    QPoint map(QPoint p, const QWidget *in) const { return in ? in->mapTo(m_top, p) : p; }
    // Through the window system, as QTest's mouse does, each event `delayMs` (at least 1) after
    // the last by its own time; a finger's marked as not a mouse's.
    void send(QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button, int delayMs)
    {
        // One time line with QTest's own mouse, which other helpers still use.
        ulong timestamp = ulong(QTest::lastMouseTimestamp) + ulong(std::max(1, delayMs));
        // A press comes a double click's time after the last event, so that two presses are
        // never taken for a double click (and the press itself is not held longer than asked).
        if (type == QEvent::MouseButtonPress)
            timestamp += ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const QPointF global = m_window->mapToGlobal(QPointF(m_at));
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            m_window, timestamp, QPointF(m_at), global, buttons, button, type, Qt::NoModifier,
            m_kind == Touch ? Qt::MouseEventSynthesizedByApplication : Qt::MouseEventNotSynthesized);
        QTest::lastMouseTimestamp = int(timestamp);
        QCoreApplication::processEvents();
        m_down = buttons & Qt::LeftButton;
    }

    QWindow *m_window;
    QWidget *m_top;
    Kind m_kind;
    QPoint m_at;
    bool m_down = false;
};

// A turn of a mouse wheel (or a touchpad's stroke) over `at` of `window`, through the window
// system; 120 is one notch.
inline void wheelAt(QWidget *window, QPoint at, QPoint angleDelta)
{
    QWindow *handle = window->window()->windowHandle();
    const QPoint in = window->mapTo(window->window(), at);
    QWindowSystemInterface::handleWheelEvent(
        handle, QPointF(in), handle->mapToGlobal(QPointF(in)), QPoint(), angleDelta);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// Readable QString values in test failures.
