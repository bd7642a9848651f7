#pragma once

#include <QPointer>
#include <QRect>

class Button;
class QWidget;

// A bigger place to tap for a small button: a transparent button under it, in the same parent,
// that passes its taps on. The place is MinSide points square about the button where the parent
// has room, and gives way to the buttons beside it (and to their places already widened), so no
// tap is ever taken from a neighbour. Buttons in a row are widened from the edge inwards, so
// that each takes its room from the side that has it.
class TouchTarget
{
public:
    static constexpr int MinSide = 44;

    // Widens `button`'s place to tap; returns the place (in the parent's coordinates).
    static QRect widen(Button *button);
    // The place to tap of a button: its own rectangle and the one added for it.
    static QRect of(const Button *button);
    // The button a tap on `widget` reaches: a widened place's button, else `widget` itself when it
    // is a button (else nothing).
    static Button *reached(QWidget *widget);
};
