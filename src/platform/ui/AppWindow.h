#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/ViewController.h"

// The app's one phone-sized window (the key window): it holds the root controller's view, the
// screens presented over it and the overlays (alerts, sheets, notices, the keyboard panel).
// Made on first use; overlays that need "the window" ask for instance().
class AppWindow : public QWidget
{
    Q_OBJECT
public:
    static AppWindow *instance();
    // The window if it was made, else nullptr.
    static AppWindow *existing();
    // Tests: closes and deletes the window with its controllers.
    static void destroy();

    // The window owns the root controller; the old one is released. The new root appears at
    // once, the old one disappears.
    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const { return m_root; }

    // A tap on the status bar (the window's top band, which takes such taps): the one list that
    // claims it scrolls back to its top.
    void statusBarTapped();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppWindow();
    ~AppWindow() override;
    QPointer<ViewController> m_root;
    bool m_statusBarPressed = false;
};
