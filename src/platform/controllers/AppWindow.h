#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/controllers/InterfaceOrientation.h"
#include "platform/controllers/ViewController.h"

// The app's one phone-sized window (the key window): it holds the root controller's view, the
// screens presented over it and the overlays (alerts, sheets, notices, the keyboard panel).
// Made on first use; overlays that need "the window" ask for instance().
//
// The window stands as the phone does: in portrait it has the phone's shape; a screen presented
// over it that shows only in landscape turns it on its side (width and height swapped) while it
// is in front. The root controller's view keeps its portrait geometry all the while, so that
// nothing under a landscape screen is laid out again for a width it never shows at.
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

    InterfaceOrientation orientation() const { return m_orientation; }
    // Turns the window: its size becomes sizeIn(orientation); the root view stays as it is.
    void setOrientation(InterfaceOrientation orientation);
    // Turns the window to suit a screen that shows in `supported`: it stays as it stands when
    // that is one of them, else it takes the first of landscape right, landscape left, portrait
    // that is (landscape right first, as the phone opens a landscape screen).
    void turnToSuit(InterfaceOrientations supported);
    // The window's size in an orientation: the phone's own, or on its side.
    QSize sizeIn(InterfaceOrientation orientation) const;

    // A tap on the status bar (the window's top band, which takes such taps): the one list that
    // claims it scrolls back to its top.
    void statusBarTapped();

signals:
    void orientationChanged(InterfaceOrientation orientation);

protected:
    bool event(QEvent *event) override;
    // Tab leaving a page, or the focused control hiding: the keyboard's order (KeyFocus).
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppWindow();
    // Composed through the graphics library only while a page view shows (WindowComposition).
    void fitComposition();
    ~AppWindow() override;
    QPointer<ViewController> m_root;
    QSize m_portrait;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    bool m_statusBarPressed = false;
    bool m_compositionDue = false;
};
