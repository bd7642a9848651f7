#include "detail/ComplainsNewsDetailsController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ComplainsNewsDetailsController> registrationComplainsNewsDetailsController;

ComplainsNewsDetailsController::ComplainsNewsDetailsController(QObject *parent)
    : TitledScreen(QStringLiteral("问政"), LeftButton::Back, parent)
{
}
