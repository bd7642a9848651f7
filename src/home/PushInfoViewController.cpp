#include "home/PushInfoViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<PushInfoViewController> registrationPushInfoViewController;

PushInfoViewController::PushInfoViewController(QObject *parent)
    : TitledScreen(QStringLiteral("推送消息"), LeftButton::Back, parent)
{
}
