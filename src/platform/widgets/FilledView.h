#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// Gives a view a background of one colour.
void fillBackground(QWidget *view, const QColor &colour);
// A plain view filled with one colour: bars, lines, backdrops.
QWidget *filledView(QWidget *parent, const QRect &frame, const QColor &colour);
