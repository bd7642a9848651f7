#include "platform/ui/AppWindow.h"

#include "platform/ui/AnyObject.h"
#include "platform/ui/DesktopInput.h"
#include "platform/ui/FilledView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowComposition.h"
#include "utils/KeyWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {
AppWindow *g_window = nullptr;
}

AppWindow::AppWindow()
{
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
