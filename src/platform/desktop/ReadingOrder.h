#pragma once

#include <QList>

class QWidget;

// The one reading order of the app, which Tab (KeyFocus) and the screen reader (Accessible) both
// follow: the child widgets of a widget line by line from the top (two share a line when they
// overlap by half the lower one's height, and neither lies wholly within the other: a child that
// holds the place of others, a clear place behind a form, reads first on a line of its own), left
// to right within a line, whatever order they were made or stacked in. Windows are left out; hidden children stand where their frame lies.
// Worked out once per change of what the widget holds (a child comes, goes, moves, is resized,
// shown, hidden or restacked) and kept until the next, not on every Tab or question a reader asks.
namespace Reading {

QList<QWidget *> order(const QWidget *parent);

}
