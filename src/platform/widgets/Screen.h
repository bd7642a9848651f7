#pragma once

#include <QRect>
#include <QSize>

// The phone screen the app pretends to run on, in points (one point is one pixel here).
// 320 x 568 by default, the width the layouts are drawn for; 375 x 667 and 414 x 736 can be
// chosen with QIYU_SCREEN=375x667 (or 414x736) or setSize().
class Screen
{
public:
    static constexpr QSize Default{320, 568};
    static constexpr QSize Small = Default;
    static constexpr QSize Medium{375, 667};
    static constexpr QSize Large{414, 736};
    static constexpr int StatusBarHeight = 20;

    static QSize size();
    static int width() { return size().width(); }
    static int height() { return size().height(); }
    static QRect bounds() { return QRect(QPoint(0, 0), size()); }
    // Takes effect for windows and views made afterwards.
    static void setSize(QSize size);
};
