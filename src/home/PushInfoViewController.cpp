#include "home/PushInfoViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<PushInfoViewController> registration;

PushInfoViewController::PushInfoViewController(QObject *parent)
    : TitledScreen(QStringLiteral("推送消息"), LeftButton::Back, parent)
{
}
