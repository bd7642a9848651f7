/*
 * Keeps the key window in a static QPointer, so keyWindow reads null once it is destroyed.
 */
#include "utils/AppWindow.h"

#include <QPointer>

namespace {
QPointer<QWidget> &holder()
{
    static QPointer<QWidget> window;
    return window;
}
}

QWidget *AppWindow::keyWindow() { return holder().data(); }

void AppWindow::setKeyWindow(QWidget *window) { holder() = window; }
