#include "affairs/XZViewController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<XZViewController> registration;
