/*
 * Gives widgets a single background colour by setting their palette's Window role.
 */
#include "platform/widgets/FilledView.h"

#include <QPalette>
#include <QWidget>

void fillBackground(QWidget *view, const QColor &colour)
{
    // Without auto-fill, the Window colour is not painted behind the widget.
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, colour);
    view->setPalette(p);
}

QWidget *filledView(QWidget *parent, const QRect &frame, const QColor &colour)
{
    auto *v = new QWidget(parent);
    v->setGeometry(frame);
    fillBackground(v, colour);
    return v;
}
