#include "discover/BianmingViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<BianmingViewController> registrationBianmingViewController;

BianmingViewController::BianmingViewController(QObject *parent)
    : TitledScreen(QStringLiteral("便民服务"), LeftButton::Menu, parent)
{
}
