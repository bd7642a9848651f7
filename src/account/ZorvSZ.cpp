#include "account/ZorvSZ.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ZorvSZ> registrationZorvSZ;

ZorvSZ::ZorvSZ(QObject *parent)
    : TitledScreen(QStringLiteral("设置"), LeftButton::Back, parent)
{
}
