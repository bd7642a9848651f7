#include "home/DyNewsVController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<DyNewsVController> registrationDyNewsVController;

DyNewsVController::DyNewsVController(QObject *parent) : TitledScreen(QString(), LeftButton::Back, parent) {}

void DyNewsVController::viewDidLoad()
{
    TitledScreen::viewDidLoad();
    setTitle(headTitle);
}
