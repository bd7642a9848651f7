#pragma once

class QWidget;

// How a window's picture reaches the screen. A window that holds a widget drawing into a texture
// (a page view: the page engine's) is composed by Qt through the graphics library on every update
// from then on, even while every such widget is hidden or covered; where the library runs on the
// processor (a machine without a graphics card) that costs more than all the window's painting.
// Here the window is composed so only while such a widget shows uncovered: a screen presented over
// the whole window covers what is under it; otherwise the window's picture is handed on as it is.
class WindowComposition
{
public:
    // Makes `window` (not yet on screen) ready for texture widgets: Qt makes a window anew when its
    // first one comes to a window made for plain drawing, and the desktop shows it black for a
    // moment (some window managers also place it again). How it is composed stays fit()'s.
    static void prepare(QWidget *window);
    // Composes `window` through the graphics library only while one of its texture widgets shows
    // uncovered; when that starts again, the whole window is drawn anew.
    static void fit(QWidget *window);
    // Whether `widget` shown or hidden may change what `window` needs: a screen over the whole
    // window (one of its own children), or a widget that draws into a texture.
    static bool changes(const QWidget *window, const QWidget *widget);
    // Whether `window` is composed through the graphics library.
    static bool throughTextures(const QWidget *window);
    // Tests: `window` composed through the graphics library, as Qt composes a window with a page
    // view where the library runs (offscreen, it has none and composes no window so). Only for a
    // window that is never put on screen (Qt::WA_DontShowOnScreen).
    static void composeThroughTextures(QWidget *window);
    // Tests: `widget` draws into a texture, as a page view does where the graphics library runs.
    static void drawIntoTexture(QWidget *widget);
    // Whether a widget of `window` that draws into a texture shows in it, not covered by a screen
    // over the whole window.
    static bool texturesShow(const QWidget *window);
};
