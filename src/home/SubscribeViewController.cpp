#include "home/SubscribeViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<SubscribeViewController> registrationSubscribeViewController;

SubscribeViewController::SubscribeViewController(QObject *parent)
    : TitledScreen(QStringLiteral("订阅中心"), LeftButton::Back, parent)
{
}
