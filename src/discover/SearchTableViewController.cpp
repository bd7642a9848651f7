#include "discover/SearchTableViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<SearchTableViewController> registrationSearchTableViewController;

SearchTableViewController::SearchTableViewController(QObject *parent)
    : TitledScreen(QStringLiteral("搜索"), LeftButton::Back, parent)
{
}
