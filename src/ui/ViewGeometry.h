#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Frame accessors of any view by edge and corner. Setters keep the rest of the frame as said.
namespace ViewGeometry {
QPoint origin(const QWidget *v);
void setOrigin(QWidget *v, QPoint origin);
QSize size(const QWidget *v);
void setSize(QWidget *v, QSize size);
int width(const QWidget *v);
void setWidth(QWidget *v, int width);
int height(const QWidget *v);
void setHeight(QWidget *v, int height);
int top(const QWidget *v);
void setTop(QWidget *v, int top);
int left(const QWidget *v);
void setLeft(QWidget *v, int left);
int bottom(const QWidget *v);
// Moves the view so its bottom edge is at `bottom`; the size stays.
void setBottom(QWidget *v, int bottom);
int right(const QWidget *v);
void setRight(QWidget *v, int right);
QPoint bottomRight(const QWidget *v);
QPoint bottomLeft(const QWidget *v);
QPoint topRight(const QWidget *v);
// Adds `delta` to the view's centre.
void moveBy(QWidget *v, QPoint delta);
// Multiplies width and height; the origin stays.
void scaleBy(QWidget *v, qreal factor);
// Shrinks the view, keeping its proportions and origin, until it fits; never enlarges it.
void fitInSize(QWidget *v, QSize size);
// The same on a plain size (what fitInSize does to the frame).
QSize fittedSize(QSize current, QSize limit);
}
