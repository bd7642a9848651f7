#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

#include <functional>

// What a screen reader is told of a widget beyond what Qt guesses, kept on the widget itself so
// that every layer can say it (a toast in the helpers, a row in a screen); the toolkit's
// accessible interfaces (Accessible) read it back.
namespace AccessibleHint {

// The role a widget of our own drawing plays (a picture-only control, a notice, a tab list).
void setRole(QObject *object, QAccessible::Role role);
// The role set, or NoRole.
QAccessible::Role role(const QObject *object);

// The role given to a widget a reader may have read already: an interface made before of
// another role (Qt's own) is dropped, so that the next read makes one that says the role.
void assignRole(QObject *widget, QAccessible::Role role);
// The name a reader says for a widget (its accessible name), bounded as every shown text is.
void setName(QObject *widget, const QString &name);
// A widget whose content is on its way (a list being refreshed): readers are told as it changes.
void setBusy(QObject *widget, bool busy);
// What a reader's press does on a widget that is drawn and tapped rather than a button; the
// toolkit's interfaces (Accessible) offer it as the widget's press action.
void setPress(QObject *widget, std::function<void()> press);
// The press set, or null.
const std::function<void()> *pressOf(const QObject *widget);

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
