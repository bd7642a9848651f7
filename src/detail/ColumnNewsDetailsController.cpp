#include "detail/ColumnNewsDetailsController.h"

#include "platform/ui/NavigationController.h"
#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ColumnNewsDetailsController> registration;

ColumnNewsDetailsController::ColumnNewsDetailsController(QObject *parent)
    : TitledScreen(QStringLiteral("详情"), LeftButton::Back, parent)
{
}

void ColumnNewsDetailsController::leftAction()
{
    // The list under it shows no platform bar.
    if (!backDismisses())
        if (NavigationController *nav = navigationController())
            nav->setNavigationBarHidden(true);
    TitledScreen::leftAction();
}
