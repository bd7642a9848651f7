#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;

// The keyboard alone does what a finger does. Every control of the surface on top (a button, a
// field, a row of a list, the banner, a page) is a stop of Tab and Shift+Tab, in reading order:
// line by line from the top, left to right within a line, a row before the controls inside it;
// the order goes round within the surface on top, so no screen traps the focus and none under it
// takes it. Hidden, disabled, covered and scrolled-away controls are no stops.
//   - Enter and Space press the focused control (a row opens as a tap opens it);
//   - ↑ ↓ (← → in a strip laid out sideways) move through a list's rows, Home and End to its
//     ends, Page Up and Page Down by a screenful; reaching the end loads more as scrolling does;
//     ← → move through a row of tabs (`setStrip`);
//   - F5 and Ctrl+R refresh the list in view as pulling it does, or with no list in view press
//     the reload button that shows (`markRefresh`); Ctrl+F and "/" press the screen's way to
//     search (`markSearch`).
// The focus the keyboard gives shows a ring around its control, drawn over the window without
// moving anything; a press of the mouse puts the ring away. A screen that is covered remembers
// its focused control and gets it back when it shows again (ViewController).
// Installed with DesktopInput, which hands it the keys of the surface on top.
namespace KeyFocus {

void install();
// A window made anew starts with the mouse in hand and no ring.
void reset();

// A key press for the surface on top that the surface's own keys left: whether it was taken.
bool key(QKeyEvent *event, QWidget *top);
// Tab (forward) or Shift+Tab on the surface on top; whether the focus moved.
bool moveFocus(bool forward);
// Qt asks the window for the next control: Tab leaving a page, or the focused control hiding or
// turning disabled. The window's answer (AppWindow).
bool focusNextPrevChild(QWidget *window, bool next);

// The stops of `surface`, in reading order.
QList<QWidget *> chain(QWidget *surface);
// The stop that holds `focus` (itself, or the page view it lies in).
QWidget *stopOf(QWidget *focus);

// Gives `control` the focus as the keyboard does: scrolled into sight, with the ring.
void focusByKeyboard(QWidget *control, Qt::FocusReason reason = Qt::OtherFocusReason);
// The first stop within `area` (e.g. a side menu that opened) takes the focus, with the ring.
bool focusFirstIn(QWidget *area);
// The focus came from the keyboard since the mouse was last pressed: the ring shows.
bool keyboardMode();
// A key did what the surface on top does with it (the menu key, the player's keys): the keyboard
// is in hand.
void keyUsed();
// The ring now shown around the focused control; nullptr when none shows.
QWidget *ring();

// A screen that opened (pushed or presented) is read by its title; while the keyboard or a screen
// reader is in use it takes the focus itself as it opens, so that its title is said at once (its
// first control, when it has none), unless it put the focus within itself already. Tab then goes
// to its first control (or where it starts, `setStart`); no ring is drawn around it.
void enterScreen(QWidget *screen, const QString &title);
// Names an opened screen by its title as it starts to show, before it puts the focus anywhere, so
// that a reader says it before a field the screen focuses itself.
void nameScreen(QWidget *screen, const QString &title);
// A screen whose title comes after it opens (a page's own): it takes the focus itself as it opens,
// as a titled one does, and is said by its title as the title comes (`ViewController::setTitle`).
void awaitTitle(QWidget *screen);
// Whether `widget` is an opened screen, read by its title.
bool isScreen(const QWidget *widget);

// Where a screen's first Tab goes when its reading order starts elsewhere (a form's first field).
void setStart(QWidget *screen, QWidget *control);
// What Enter and Space do on a focused control that is no button.
void setActivate(QWidget *control, std::function<void()> activate);
// Controls side by side that ← and → move through (a tab bar).
void setStrip(QWidget *strip);
// A layer that closes what it holds when tapped beside it: no stop (Escape closes it).
void markBackdrop(QWidget *backdrop);
// A rounded box whose controls reach its corners (an alert's buttons along its foot): the ring
// around such a control rounds where it meets a corner of the box, as the box does.
void setRoundedBox(QWidget *box, qreal radius);
// The control Ctrl+F and "/" press on the screen that shows it.
void markSearch(QAbstractButton *control);
// A page view: a stop of its own whose page moves the focus through its links and draws its own
// ring; `pressed` is told when the reader presses Enter or Space in the page (the keyboard's tap),
// before the page has the key.
void markPage(QWidget *view, std::function<void()> pressed);
// The control F5 and Ctrl+R press while it shows and no list in view refreshes (an error page's
// reload button).
void markRefresh(QAbstractButton *control);

// What held the focus within a screen, to give back when the screen shows again: the control, or
// for a row of a list its place in the list (the row's cell may show another row by then).
struct Memory
{
    QPointer<QWidget> control;
    QPointer<QWidget> table; // the TableView
    int section = -1;
    int row = -1;
    bool byKeyboard = false;
};
Memory remember(QWidget *screen);
// Gives the focus back when the keyboard had it and nothing else took it meanwhile; a focus
// within `leaving` (a screen about to hide) counts as none.
void giveBack(const Memory &memory, const QWidget *leaving = nullptr);
// A screen on its way out whose place the screen under it takes only once it has slid away: a
// focus in an overlay answered over it (an alert whose answer closes the screen) goes to none
// meanwhile, not back to the screen's control that had it, which a screen reader would read as
// the screen goes; `giveBack` places it once the screen is gone. Whether it went to none.
bool letGo(const QWidget *leaving);

}
