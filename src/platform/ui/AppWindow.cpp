/*
 * Makes the single app window on the first call to instance() and registers a post routine that
 * deletes it when the application shuts down. The window keeps its root controller's view filling
 * it. setRootViewController moves the new controller and its view into the window, runs the old
 * controller's disappearance and the new one's appearance, and then hands the old controller to
 * deleteLater.
 */
#include "platform/ui/AppWindow.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "utils/KeyWindow.h"

#include <QCoreApplication>

namespace {
AppWindow *g_window = nullptr;
}

AppWindow::AppWindow()
{
    setWindowTitle(QStringLiteral("栖屿"));
    // The window size is fixed to the screen size, so resizeEvent only sees that size.
    setFixedSize(Screen::size());
    setFont(Fonts::system(17));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Toasts and the status-bar strip sit on this window.
    KeyWindow::setKeyWindow(this);
}

AppWindow::~AppWindow()
{
    if (m_root)
        m_root->dispose();
    delete m_root.data();
    // destroy() leaves g_window null through this check. The post routine's later delete then acts
    // on nullptr and does nothing.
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
    // Passing the current root again does nothing.
    if (m_root == controller)
        return;
    // The QPointer lets the old controller be skipped if it is deleted during the transitions.
    QPointer<ViewController> old = m_root;
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        QWidget *v = controller->view();
        v->setParent(this);
        v->setGeometry(rect());
        // Lowering puts the root's view beneath any overlays already on the window.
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

void AppWindow::resizeEvent(QResizeEvent *)
{
    // The isViewLoaded check keeps a resize from calling view() on a controller whose view is not
    // loaded.
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
}
