/*
 * Keeps one process-wide window; the QPointer reads as null once that widget is destroyed.
 */
#include "utils/KeyWindow.h"

#include <QPointer>

namespace {
QPointer<QWidget> &holder()
{
    static QPointer<QWidget> window;
    return window;
}
}

QWidget *KeyWindow::keyWindow() { return holder().data(); }

void KeyWindow::setKeyWindow(QWidget *window) { holder() = window; }
