#include "discover/DiscoverViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<DiscoverViewController> registrationDiscoverViewController;

DiscoverViewController::DiscoverViewController(QObject *parent)
    : TitledScreen(QStringLiteral("发现"), LeftButton::Menu, parent)
{
}
