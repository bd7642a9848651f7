#pragma once

#include <QSizeF>

// What the row layouts take from their surroundings: the screen width in points and the natural
// size of the view-count icon "liulan". Passed in so that layouts stay pure geometry and may be
// computed on any thread.
struct RowMetrics
{
    double screenWidth = 375;
    QSizeF viewIcon; // (iw, ih)

    // The natural size of the shipped "liulan" picture; read from the resources without making a
    // pixmap, so it is safe off the main thread.
    static QSizeF viewIconSize();
    // The phone screen's width and that icon.
    static RowMetrics current();
};
