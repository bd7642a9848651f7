/*
 * Creates a child widget at frame, painted in one colour through its palette. The parent, if one
 * is given, owns it.
 */
#include "platform/ui/FilledView.h"

#include <QPalette>
#include <QWidget>

QWidget *filledView(QWidget *parent, const QRect &frame, const QColor &colour)
{
    auto *v = new QWidget(parent);
    v->setGeometry(frame);
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, colour);
    v->setPalette(p);
    return v;
}
