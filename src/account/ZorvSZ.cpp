#include "account/ZorvSZ.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ZorvSZ> registration;

ZorvSZ::ZorvSZ(QObject *parent)
    : TitledScreen(QStringLiteral("设置"), LeftButton::Back, parent)
{
}
