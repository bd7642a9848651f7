#pragma once

#include <QRect>

class QAbstractButton;

// A finger needs about 44 x 44 points. A control whose picture is smaller still takes a press
// anywhere in the area of at least that size centred on it (kept inside what holds it), and one
// that lands on a label lying over it: such presses reach the control's parent, which hands them
// on to the nearest control whose area holds them. Presses on other controls stay theirs.
namespace HitArea {

constexpr int MinimumSide = 44;

// Gives `button` its area; safe to call again, also after the button moved to another parent.
void extend(QAbstractButton *button);
// The area of `button` in its parent's coordinates.
QRect of(const QAbstractButton *button);

}
