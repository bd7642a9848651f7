#pragma once

#include <QPointer>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWheelEvent;
class QWidget;

// A desktop reader's keys and mouse buttons, in the phone-shaped window: they reach only the
// surface on top (the screen, a screen presented over it, or an overlay such as an alert, a sheet
// or the comment box) and do what its own controls do.
//   - Escape, and the mouse's back button: the surface's own way back (`setBack`), else its back,
//     cancel or 完成 control (marked with `markBack`; the topmost one that shows and is enabled),
//     else the way back of the screen it shows, by what the screen is: over the main screen, a
//     screen atop a stack or a presented one answers with its back or its ✕ (`markClose`)
//     wherever they stand, and with neither, is popped or dismissed; the main screen has no way
//     back;
//   - any other key: to the surface on top alone (a key meant for a screen under it, which may
//     still hold the focus, goes to the surface on top instead), which may take keys of its own
//     (`setKeys`: the video player's Space and arrows, the photo set's arrows);
//   - the wheel over a surface that takes it (`setWheel`: the photo set turns its pictures).
// Overlays that take no input (toasts, notices) are passed over (`markPassive`), and the comment
// bar while it rests (`markWhileFocused`).
// Installed once on the application with the window (AppWindow).
namespace DesktopInput {

void install();

// `control` takes the surface it stands in back (back, cancel, 完成).
void markBack(QAbstractButton *control);
bool isMarkedBack(const QAbstractButton *control);
// `control` takes its screen back or closes it (a bar's back, a ✕): Escape presses it when the
// screen is left (`closes` false: no longer, the control now does something else).
void markClose(QAbstractButton *control, bool closes = true);
bool isMarkedClose(const QAbstractButton *control);
// The surface's own way back, tried before its marked controls; false: not now.
void setBack(QWidget *surface, std::function<bool()> back);
// Keys the surface takes while on top; false: not this one.
void setKeys(QWidget *surface, std::function<bool(QKeyEvent *)> keys);
void setWheel(QWidget *surface, std::function<bool(QWheelEvent *)> wheel);
// Takes no input: never the surface on top.
void markPassive(QWidget *overlay);
// The surface on top only while the focus is within it (the comment bar riding the keyboard);
// otherwise passed over as a notice is.
void markWhileFocused(QWidget *overlay);

// The window the surfaces stand in (AppWindow, in the layer above), and the way back of the screen
// a surface shows, for a surface whose own way back and controls answer nothing: by what the
// screen is (popped from its stack, or dismissed), whether it went. The window gives both as it is
// made; until then there is no window and no screen to leave.
void setWindow(QWidget *(*window)(), bool (*leaveScreen)(QWidget *surface));
// The app's window now; nullptr when there is none.
QWidget *window();

// The surface on top of the window now; nullptr when there is none.
QWidget *topSurface();
// Goes back on the surface on top: whether anything did.
bool goBack();

}
