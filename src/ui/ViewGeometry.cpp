/*
 * Reads and moves a widget's frame by edge, corner and size, each function a thin wrapper over
 * QWidget's pos, size, move and resize. Setters for one edge keep the size, and setters for one
 * dimension keep the position. fittedSize holds the proportional shrink that fitInSize applies to
 * a widget's size.
 */
#include "ui/ViewGeometry.h"

#include <QWidget>

namespace ViewGeometry {

QPoint origin(const QWidget *v) { return v->pos(); }
void setOrigin(QWidget *v, QPoint origin) { v->move(origin); }
QSize size(const QWidget *v) { return v->size(); }
void setSize(QWidget *v, QSize size) { v->resize(size); }
int width(const QWidget *v) { return v->width(); }
void setWidth(QWidget *v, int width) { v->resize(width, v->height()); }
int height(const QWidget *v) { return v->height(); }
void setHeight(QWidget *v, int height) { v->resize(v->width(), height); }
int top(const QWidget *v) { return v->y(); }
void setTop(QWidget *v, int top) { v->move(v->x(), top); }
int left(const QWidget *v) { return v->x(); }
void setLeft(QWidget *v, int left) { v->move(left, v->y()); }
int bottom(const QWidget *v) { return v->y() + v->height(); }
void setBottom(QWidget *v, int bottom) { v->move(v->x(), bottom - v->height()); }
int right(const QWidget *v) { return v->x() + v->width(); }
void setRight(QWidget *v, int right) { v->move(right - v->width(), v->y()); }
QPoint bottomRight(const QWidget *v) { return QPoint(right(v), bottom(v)); }
QPoint bottomLeft(const QWidget *v) { return QPoint(v->x(), bottom(v)); }
QPoint topRight(const QWidget *v) { return QPoint(right(v), v->y()); }
void moveBy(QWidget *v, QPoint delta) { v->move(v->pos() + delta); }

void scaleBy(QWidget *v, qreal factor)
{
    // Each dimension is rounded on its own, so the aspect ratio can drift by up to half a pixel.
    v->resize(qRound(v->width() * factor), qRound(v->height() * factor));
}

QSize fittedSize(QSize current, QSize limit)
{
    qreal w = current.width(), h = current.height();
    // A zero height skips this pass. Example: 200x100 into 100x80 scales by 0.8 to 160x80, then
    // the width pass below scales by 0.625 to 100x50.
    if (h != 0 && h > limit.height()) {
        const qreal f = limit.height() / h;
        w *= f;
        h *= f;
    }
    // This pass works on the already shrunk width, so the result fits both limits. A width equal
    // to the limit scales by 1.
    if (w != 0 && w >= limit.width()) {
        const qreal f = limit.width() / w;
        w *= f;
        h *= f;
    }
    return QSize(qRound(w), qRound(h));
}

void fitInSize(QWidget *v, QSize size) { v->resize(fittedSize(v->size(), size)); }
}
