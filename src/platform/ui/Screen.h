#pragma once

#include <QRect>
#include <QSize>

// The phone screen the app pretends to run on, in points (one point is one pixel here).
// 375 x 667 by default; 320 x 568 can be chosen with QIYU_SCREEN=320x568 or setSize().
class Screen
{
public:
    static constexpr QSize Default{375, 667};
    static constexpr QSize Small{320, 568};
    static constexpr int StatusBarHeight = 20;

    static QSize size();
    static int width() { return size().width(); }
    static int height() { return size().height(); }
    static QRect bounds() { return QRect(QPoint(0, 0), size()); }
    // Takes effect for windows and views made afterwards.
    static void setSize(QSize size);
};
