#include "affairs/TipOffViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<TipOffViewController> registrationTipOffViewController;

TipOffViewController::TipOffViewController(QObject *parent) : ComingSoonPage(QStringLiteral("问政平台即将开通"), parent) {}
