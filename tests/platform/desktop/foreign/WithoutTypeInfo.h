#pragma once

class QObject;

// An object of a class compiled without run-time type information, as the page engine's own
// objects are (its library is built so): it counts the events that reach it.
QObject *makeObjectWithoutTypeInfo(QObject *parent, int *eventsSeen);
