#include "account/RightViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<RightViewController> registration;

RightViewController::RightViewController(QObject *parent)
    : TitledScreen(QStringLiteral("个人中心"), LeftButton::Back, parent)
{
}
