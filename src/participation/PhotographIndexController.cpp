#include "participation/PhotographIndexController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<PhotographIndexController> registrationPhotographIndexController;

PhotographIndexController::PhotographIndexController(QObject *parent)
    : ComingSoonPage(QStringLiteral("光影社区即将开通"), parent)
{
}
