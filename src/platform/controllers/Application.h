#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The running application as the app's code sees it: its state, the icon badge and the
// lifecycle notices. On the desktop, minimising the window stands for going to the background
// and restoring it for coming back; tests raise the same notices with enterBackground() and
// enterForeground(). Focus changes mean nothing here.
class Application : public QObject
{
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };

    static Application &instance();

    State applicationState() const { return m_state; }
    // Inactive stands for the moment the reader opens a notification from outside; tests set it.
    void setApplicationState(State state) { m_state = state; }
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number) { m_badge = number; }
    // The platform version the app's code compares against; the desktop counts as a current one.
    static double systemVersion() { return 9.0; }

    // Follows `window`'s minimise and restore.
    void watchWindow(QWidget *window);

    void enterBackground();
    void enterForeground();

signals:
    void willEnterForeground();
    void didEnterBackground();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Application() = default;
    State m_state = State::Active;
    int m_badge = 0;
    QPointer<QWidget> m_window;
};
