#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// A finger needs about 44 x 44 points. A control (a button, or a widget marked with the property
// "qiyu_control" that takes its own presses) whose picture is smaller still takes a press
// anywhere in its place: at least that size about the control, inside what holds it, giving way
// to the controls beside it (they keep their own presses, unless one lends part of its frame) and
// sharing the gap with a small neighbour whose place would overlap (each first takes what it
// lacks, the rest is split; where the gap is too small for both, each goes without half of what
// is missing). Presses that land there on something that is no control (the background, a label
// lying over the control, a picture tile) are the control's; the gesture recognizers see such a
// press as one on the control. Hidden and disabled controls take nothing.
namespace HitArea {

constexpr int MinimumSide = 44;

// Gives `control` its place; safe to call again, also after the control moved to another parent.
// By default the place stays inside the control's parent; `host`, a widget further up, lets it
// reach past the parent (a small header, a picture tile) into the host.
void extend(QWidget *control, QWidget *host = nullptr);
// `lender`, a control wider (or taller) than a finger beside the small `borrower`, gives the
// borrower's place the side of its own frame next to it, as much as the borrower lacks of a
// finger after the room on its far side and the gap between them, keeping a finger's size itself:
// for a wide button whose picture leaves that side empty. Extends both.
void lend(QWidget *lender, QWidget *borrower);
// The place of `control` in its parent's coordinates, less what is cut off from presses (its own
// frame inside the parent when it was never extended).
QRect of(const QWidget *control);
// The control a press at `at` (in `window`'s coordinates) reaches: the enabled control under it,
// else the control whose place holds it; nothing when no control takes it.
QWidget *reached(QWidget *window, QPoint at);
// The control whose place takes a press that Qt would deliver first to `receiver`, at the global
// position `global`; nothing when the press is left to Qt.
QWidget *takerOf(const QWidget *receiver, QPoint global);

}
