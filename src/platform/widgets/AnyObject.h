#pragma once

class QObject;
class QWidget;

// What may be asked first of an object whose kind is not known: an app-wide event filter and the
// accessibility factory are handed every object of the process, the page engine's own among them.
// Those come from a library built without run-time type information, where the undefined-behaviour
// sanitizer's type check cannot tell a sound object from a stray pointer: it stops the program at
// the first call on one (even Qt's inline `isWidgetType()`). These read the toolkit's own flags
// without that check; whatever else is done with the object comes after, once it is known to be a
// widget or a window, kinds whose libraries carry the type information.
namespace AnyObject {

bool isWidget(const QObject *object);
bool isWindow(const QObject *object); // a QWindow
QWidget *widget(QObject *object);     // nullptr for an object that is no widget

}
