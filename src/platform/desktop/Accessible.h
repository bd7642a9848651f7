#pragma once

#include "platform/core/AccessibleHint.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What a screen reader reads of the toolkit's own widgets. The interfaces installed here give
// each of them a role, a name, its states and its action:
// - a Button: a button named by its title or by the name given to a picture-only one; a tab in a
//   tab list (selected when the button is); a toggle (setToggle) checked while selected;
// - a TableView with rows: a list whose items are its rows in view, each named by what the row
//   shows (its labels in reading order) and told its place ("第 3 条，共 20 条"); pressing an
//   item does what a tap on the row does. A table marked as a tab list gives tabs instead;
// - any widget given a role (AccessibleHint::setRole), a name and, where it is drawn and tapped
//   rather than a button, a press action (setPress).
// The children of a widget are read in reading order, as Tab goes: line by line from the top,
// left to right within a line, whatever order they were made or stacked in (a navigation bar
// raised over the screen under it is read before it).
// Names are Chinese and come from what the screen shows; server texts go through ShownText.
namespace Accessible {

// Installs the interfaces; once, after the application object exists (the app's start and the
// window's making do; a program with neither calls it before its controls are read).
void install();

// Where what the app tells a screen reader goes, after the app's own guard (a password's
// characters masked, a field's caret told after its focus): the platform's bus (nullptr), or a
// test's handler.
void sendUpdatesTo(QAccessible::UpdateHandler handler);

// The page engine builds the tree of its pages (headings, paragraphs, pictures, links) only when
// told at its start: told when a screen reader runs as the app starts (the desktop's
// accessibility bus says so, or QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set). Called at start, before
// any page view: the bus is asked on a thread of its own (`askScreenReader`, the accessibility
// bus's ScreenReaderEnabled when none is given), so the main thread never waits on it; what it
// said by the time the engine starts (`pageEngineStarts`) is what the engine is told. Should the
// engine start first, it still builds the tree once Qt's own side of the accessibility bus says a
// screen reader runs.
void preparePageEngine(std::function<bool()> askScreenReader = {});
// The page engine is about to start (its first profile): tells it what the bus has said so far.
// Main thread.
void pageEngineStarts();
// What the bus said of a screen reader so far; none while it is being asked, or before.
std::optional<bool> screenReaderAnswer();

void setRole(QWidget *widget, QAccessible::Role role);
// The name a screen reader says (a picture-only control's: "返回"). Bounded as shown text.
void setName(QWidget *widget, const QString &name);
void setDescription(QWidget *widget, const QString &description);
// A button whose selected look means "on" (a favourite kept, a switch): read as checked.
void setToggle(QWidget *button);
// A state that is not the widget's own: checked (a switch drawn as a picture), selected (a tab
// drawn as a label), busy (a list loading), expanded (the side menu open). Changes are sent.
void setChecked(QWidget *widget, bool checked);
void setSelected(QWidget *widget, bool selected);
void setBusy(QWidget *widget, bool busy);
void setExpanded(QWidget *widget, bool expanded);
// A screen's title, drawn as a label or as a button without action (a bar's title view): read as
// the screen's heading, no stop of the keyboard and nothing to press.
void markTitle(QWidget *title);
// What pressing the widget through the screen reader does, where a tap is not a button's click.
void setPress(QWidget *widget, std::function<void()> press);
// A wider place to tap drawn apart from its control (the shade beside a picture button) that does
// what the control does: it is the control's. A reader meets only the control, and the keyboard
// stops only at the control; a finger's press on the part still does what it did.
void setPartOf(QWidget *part, QWidget *control);
// The control `widget` is a part of, or nullptr.
QWidget *partOf(const QWidget *widget);

// The widget's whole name as a screen reader reads it (the tests' walk and the rows use it).
QString nameOf(QWidget *widget);

// Says `words` to a screen reader as news of `owner` (a notice of its own, which draws nothing).
// A control that has the focus and takes a new name (a column moved to another place, a text
// size chosen, a banner turned, a screen's title come late) is told this way by itself: Qt's
// bridge hands a reader the renamed object, not its name, and Orca then says nothing.
void tell(QWidget *owner, const QString &words);
// Whether the screen reader was told that `widget` has the focus and it still has it: a new name
// of it is then said by itself (a reader started later was told nothing yet).
bool readerIsOn(const QWidget *widget);

}
