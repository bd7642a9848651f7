#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

// Version and picture helpers of the screen base classes. The app always runs with the 64-point
// bar of current phone systems, so the version test always answers true.
class JovFoundationCommon
{
public:
    static bool isIOS7() { return true; }
    static int getAdapterHeight() { return isIOS7() ? 0 : 44; }
    static QPixmap imageWithColor(const QColor &color, QSize size);
};
