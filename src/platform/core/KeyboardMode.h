#pragma once

#include <QObject>

#include <functional>

// Whether the keyboard is in hand (the last thing the reader did was a key, not the mouse or a
// finger), kept below every widget so that a widget can ask it; the keyboard's focus (KeyFocus)
// and the surface's keys (DesktopInput) say when it changes. And what Enter does on a control
// that is drawn rather than a button, kept on the control itself for the keyboard's focus to do.
namespace KeyboardMode {

bool on();
void set(bool inHand);

// What Enter (or Space) on `control` does: what a tap on it does.
void setActivate(QObject *control, std::function<void()> activate);
// The activation set, or null.
const std::function<void()> *activationOf(const QObject *control);

// Set on an overlay on its way out (OverlayFocus): a focus inside it counts as none.
inline constexpr char LeavingProperty[] = "qiyuOverlayLeaving";
// Whether `widget` lies in an overlay on its way out.
bool inLeaving(const QObject *widget);

}
