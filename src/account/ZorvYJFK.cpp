#include "account/ZorvYJFK.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ZorvYJFK> registrationZorvYJFK;

ZorvYJFK::ZorvYJFK(QObject *parent)
    : TitledScreen(QStringLiteral("意见反馈"), LeftButton::Back, parent)
{
}
