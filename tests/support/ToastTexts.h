#pragma once
// The toasts a screen shows, for tests of the screens (header only).

#include "utils/ToastOverlay.h"

#include <QStringList>
#include <QWidget>

// The texts of the toasts standing over `view`, oldest first.
inline QStringList toastTexts(QWidget *view)
{
    QStringList texts;
    for (const ToastOverlay *t : view->findChildren<ToastOverlay *>())
        texts << t->text();
    return texts;
}
