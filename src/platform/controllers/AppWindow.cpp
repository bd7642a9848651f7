#include "platform/controllers/AppWindow.h"

#include "platform/controllers/Keyboard.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ViewController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/desktop/WindowComposition.h"
#include "platform/widgets/AnyObject.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "utils/KeyWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {
AppWindow *g_window = nullptr;

bool within(const QWidget *w, const QWidget *surface) { return w && (w == surface || surface->isAncestorOf(w)); }

// The screen the reader would leave from the surface, and how: the top of the deepest stack
// shown in it that holds more than one screen (popped), else the presentation the surface shows
// (dismissed). Null on a surface that leads nowhere back (the main screen).
struct Leaving
{
    ViewController *screen = nullptr;
    NavigationController *stack = nullptr; // pop from it; null: dismiss the presentation
};

bool shows(ViewController *c, const QWidget *surface)
{
    return c && c->isViewLoaded() && c->view()->isVisible() && within(c->view(), surface);
}

Leaving leavingFrom(QWidget *surface)
{
    AppWindow *window = AppWindow::existing();
    ViewController *top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    if (!top)
        return {};
    // Stacks come before the stacks inside them.
    QList<NavigationController *> stacks = top->findChildren<NavigationController *>();
    if (auto *own = qobject_cast<NavigationController *>(top))
        stacks.prepend(own);
    for (qsizetype i = stacks.size() - 1; i >= 0; --i) {
        NavigationController *nav = stacks[i];
        if (nav->viewControllers().size() > 1 && shows(nav, surface) && shows(nav->topViewController(), surface))
            return {nav->topViewController(), nav};
    }
    if (top->presentingViewController() && shows(top, surface)) {
        auto *nav = qobject_cast<NavigationController *>(top);
        ViewController *screen = nav && nav->topViewController() ? nav->topViewController() : top;
        return {screen, nullptr};
    }
    return {};
}

// What a screen's way back or close control is: its bar's back or its ✕, by the mark it was made
// with (never by what it is called, so that a new name changes no key); shown and enabled.
QAbstractButton *closeControlOf(ViewController *screen)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : screen->view()->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || !(DesktopInput::isMarkedClose(b) || DesktopInput::isMarkedBack(b)))
            continue;
        // The one nearest the top (the bar's over a toolbar's); the bar's back before a close.
        if (!found || b->mapTo(screen->view(), QPoint()).y() < found->mapTo(screen->view(), QPoint()).y())
            found = b;
    }
    return found;
}

// A screen answers Escape by what it is: the control that takes it back or closes it, else the
// stack or the presentation it stands in.
bool leaveScreen(QWidget *surface)
{
    const Leaving leaving = leavingFrom(surface);
    if (!leaving.screen)
        return false;
    if (QAbstractButton *control = closeControlOf(leaving.screen)) {
        control->click();
        return true;
    }
    if (leaving.stack) {
        if (!leaving.stack->isTransitioning())
            leaving.stack->popViewControllerAnimated(true);
    } else {
        leaving.screen->dismissViewController(true);
    }
    return true;
}
}

AppWindow::AppWindow()
{
    // A screen reader's interfaces come before any control of the window is asked for one.
    Accessible::install();
    setWindowTitle(QStringLiteral("栖屿"));
    m_portrait = Screen::size();
    setFixedSize(m_portrait);
    setFont(Fonts::system(17));
    fillBackground(this, Qt::white);
    WindowComposition::prepare(this);
    // Presses reach the window's platform window before any widget: the status bar band is
    // picked out there.
    qApp->installEventFilter(this);
    // Toasts and the status-bar strip sit on this window.
    KeyWindow::setKeyWindow(this);
    // A desktop reader's keys and mouse buttons reach only the surface on top.
    DesktopInput::install();
    DesktopInput::setWindow([]() -> QWidget * { return AppWindow::existing(); }, &leaveScreen);
    KeyFocus::reset();
}

AppWindow::~AppWindow()
{
    if (m_root)
        m_root->dispose();
    delete m_root.data();
    if (g_window == this)
        g_window = nullptr;
}

AppWindow *AppWindow::instance()
{
    if (!g_window) {
        g_window = new AppWindow;
        qAddPostRoutine([] { delete g_window; });
        Keyboard::instance(); // text inputs in the window raise the simulated keyboard

    }
    return g_window;
}

AppWindow *AppWindow::existing() { return g_window; }

void AppWindow::destroy() { delete g_window; }

void AppWindow::setRootViewController(ViewController *controller)
{
    if (m_root == controller)
        return;
    QPointer<ViewController> old = m_root;
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        QWidget *v = controller->view();
        v->setParent(this);
        v->setGeometry(QRect(QPoint(0, 0), m_portrait));
        v->lower();
        v->show();
    }
    if (old) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    if (controller) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
    if (old)
        old->deleteLater();
}

QSize AppWindow::sizeIn(InterfaceOrientation orientation) const
{
    return isLandscape(orientation) ? m_portrait.transposed() : m_portrait;
}

void AppWindow::setOrientation(InterfaceOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    setFixedSize(sizeIn(orientation));
    emit orientationChanged(orientation);
}

void AppWindow::turnToSuit(InterfaceOrientations supported)
{
    if (!supported || supported.testFlag(m_orientation))
        return;
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft,
                                   InterfaceOrientation::Portrait}) {
        if (supported.testFlag(o)) {
            setOrientation(o);
            return;
        }
    }
}

void AppWindow::fitComposition()
{
    // Once, after the showing and hiding of one change are over.
    if (m_compositionDue)
        return;
    m_compositionDue = true;
    QMetaObject::invokeMethod(this, [this] {
        m_compositionDue = false;
        WindowComposition::fit(this);
    }, Qt::QueuedConnection);
}

void AppWindow::statusBarTapped() { ScrollView::scrollToTopForStatusBarTap(this); }

bool AppWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && AnyObject::isWidget(watched)
        && WindowComposition::changes(this, static_cast<QWidget *>(watched)))
        fitComposition();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) || !windowHandle()
        || watched != windowHandle())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A landscape screen shows no status bar: its top band is its own.
    const bool inBand = !isLandscape(m_orientation) && mouse->position().y() < Screen::StatusBarHeight;
    if (type == QEvent::MouseButtonPress) {
        m_statusBarPressed = inBand && mouse->button() == Qt::LeftButton;
        return m_statusBarPressed;
    }
    if (!m_statusBarPressed)
        return false;
    m_statusBarPressed = false;
    if (inBand)
        statusBarTapped();
    return true;
}

bool AppWindow::event(QEvent *event)
{
    // A window that becomes active with no focus inside would hand it to its first text input
    // (the desktop's habit), raising the keyboard over a form nobody touched. On a phone a field
    // takes the focus only from a tap: the window keeps it itself until then.
    if (event->type() == QEvent::WindowActivate && !focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
    return QWidget::event(event);
}

bool AppWindow::focusNextPrevChild(bool next) { return KeyFocus::focusNextPrevChild(this, next); }

void AppWindow::resizeEvent(QResizeEvent *)
{
    // The root stands in portrait whichever way the window is turned.
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(QRect(QPoint(0, 0), m_portrait));
}
