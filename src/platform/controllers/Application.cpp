/*
 * Maps minimise and restore of the one watched window onto the background and foreground notices,
 * with the state kept in a single process-wide instance.
 */
#include "platform/controllers/Application.h"

#include <QEvent>

Application &Application::instance()
{
    static Application *app = new Application; // lives for the process
    return *app;
}

void Application::watchWindow(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        if (m_window->isMinimized())
            enterBackground();
        else
            enterForeground();
    }
    // False lets the window still handle its own state change.
    return false;
}

void Application::enterBackground()
{
    if (m_state == State::Background)
        return;
    m_state = State::Background;
    emit didEnterBackground();
}

void Application::enterForeground()
{
    if (m_state != State::Background)
        return;
    // Handlers of willEnterForeground still read Background; Active is set only after they ran.
    emit willEnterForeground();
    m_state = State::Active;
}
