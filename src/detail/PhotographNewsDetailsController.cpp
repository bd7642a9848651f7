#include "detail/PhotographNewsDetailsController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<PhotographNewsDetailsController> registrationPhotographNewsDetailsController;

PhotographNewsDetailsController::PhotographNewsDetailsController(QObject *parent)
    : TitledScreen(QStringLiteral("光影"), LeftButton::Back, parent)
{
}
