#pragma once

class QWidget;

// Keyboard focus around an overlay laid over a screen (a sheet, an alert, a chooser, a picture
// browser). Left to itself, Qt hands the focus of a widget that hides to the next widget in Tab
// order: a page behind the overlay focuses its first link and scrolls to it, a form its first
// field, selecting its text and raising the keyboard. An overlay that keeps the focus this way
// gives it back, when it hides, to the widget that had it when the overlay showed, or to none
// when that widget is gone or can no longer take it.
namespace OverlayFocus {
// Call once, before the overlay first shows.
void keep(QWidget *overlay);
// A dialog takes the focus as it shows (call after it shows): into `target` (its field or its
// first button), else onto the overlay itself, so that a screen reader says it at once; it goes
// back where it was when the overlay hides.
void enter(QWidget *overlay, QWidget *target = nullptr);
// The same for a chooser laid over a page that keeps its own focus while the reader uses the
// chooser by touch: it takes the focus only while a screen reader reads the app.
void enterForScreenReader(QWidget *overlay, QWidget *target = nullptr);
// The overlay is giving its answer and goes: a screen that closes meanwhile gives the focus
// straight back to what opened it, not by way of the overlay's hand-back to the leaving screen.
void leaving(QWidget *overlay);
// `widget` is in an overlay on its way out.
bool isLeaving(const QWidget *widget);
}
