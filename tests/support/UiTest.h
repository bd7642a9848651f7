#pragma once
// Helpers for widget tests (header only: used by the test folders that link the UI layers).

#include "platform/core/Scheduler.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AppWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>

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
// so Qt's own routing (implicit grab, propagation) applies.
class Finger
{
public:
    explicit Finger(QWidget *window) : m_window(window->window()->windowHandle()), m_top(window->window()) {}
    // Positions are in `in`'s coordinates (the window when null).
    void press(QPoint p, const QWidget *in = nullptr) { QTest::mousePress(m_window, Qt::LeftButton, {}, map(p, in)); m_at = map(p, in); }
    void moveTo(QPoint p, const QWidget *in = nullptr) { m_at = map(p, in); QTest::mouseMove(m_window, m_at); }
    // `stepMs` apart (the events' own times; nothing waits): a slow drag ends without a flick.
    void moveBy(QPoint d, int steps = 4, int stepMs = -1)
    {
        const QPoint from = m_at;
        for (int i = 1; i <= steps; ++i) {
            m_at = from + d * i / steps;
            QTest::mouseMove(m_window, m_at, stepMs);
        }
    }
    // Holds still for `ms` (the next event's time), as a long press does.
    void hold(int ms) { QTest::mouseMove(m_window, m_at, ms); }
    void release() { QTest::mouseRelease(m_window, Qt::LeftButton, {}, m_at); }
    void tap(QPoint p, const QWidget *in = nullptr) { press(p, in); release(); }
    void drag(QPoint from, QPoint by, const QWidget *in = nullptr)
    {
        press(from, in);
        moveBy(by);
        release();
    }

private:
    QPoint map(QPoint p, const QWidget *in) const { return in ? in->mapTo(m_top, p) : p; }
    QWindow *m_window;
    QWidget *m_top;
    QPoint m_at;
};

// Readable QString values in test failures.
