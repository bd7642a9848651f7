#include "home/ColumnViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ColumnViewController> registrationColumnViewController;

ColumnViewController::ColumnViewController(QObject *parent)
    : TitledScreen(QStringLiteral("栏目管理"), LeftButton::Back, parent)
{
}
