/*
 * Registers the screen with the class registry and builds it on the details controller's biography
 * variant.
 */
#include "detail/XZIntroduceViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<XZIntroduceViewController> registrationXZIntroduceViewController;

XZIntroduceViewController::XZIntroduceViewController(QObject *parent)
    : GeneralNewsDetailsController(Variant::biography(), parent)
{
}
