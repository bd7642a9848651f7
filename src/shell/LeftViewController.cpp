#include "shell/LeftViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<LeftViewController> registration;

LeftViewController::LeftViewController(QObject *parent)
    : ViewController(parent)
{
}

void LeftViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, QColor(38, 41, 46));
    v->setPalette(p);
}
