#pragma once

#include <QAccessible>
#include <QObject>

// What a screen reader is told of a widget beyond what Qt guesses, kept on the widget itself so
// that every layer can say it (a toast in the helpers, a row in a screen); the toolkit's
// accessible interfaces (Accessible) read it back.
namespace AccessibleHint {

// The role a widget of our own drawing plays (a picture-only control, a notice, a tab list).
void setRole(QObject *object, QAccessible::Role role);
// The role set, or NoRole.
QAccessible::Role role(const QObject *object);

// A notice that has just come (a toast, a status-bar notice): screen readers say it at once. Its
// role is Notification and its name its text, given before it shows. A notice that stood shown
// already and now says something new is shown anew to the reader (`shownBefore`).
void announce(QObject *notice, bool shownBefore = false);

// The dynamic properties behind the hints.
inline constexpr char RoleProperty[] = "qiyuAccessibleRole";
inline constexpr char CheckedProperty[] = "qiyuAccessibleChecked";
inline constexpr char SelectedProperty[] = "qiyuAccessibleSelected";
inline constexpr char BusyProperty[] = "qiyuAccessibleBusy";
inline constexpr char ExpandedProperty[] = "qiyuAccessibleExpanded";

}
