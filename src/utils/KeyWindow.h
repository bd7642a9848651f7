#pragma once

#include <QWidget>

// The window that app-wide overlays (text overlays, the status-bar notice strip) sit on. The
// shell sets it once the main window exists; tests set a widget of their own.
class KeyWindow
{
public:
    static QWidget *keyWindow();
    static void setKeyWindow(QWidget *window);
};
