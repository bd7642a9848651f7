#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// A plain view filled with one colour: bars, lines, backdrops.
QWidget *filledView(QWidget *parent, const QRect &frame, const QColor &colour);
