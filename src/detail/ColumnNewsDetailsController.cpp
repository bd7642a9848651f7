/*
 * Registers the column variant of the general article screen so the class registry can create it.
 */
#include "detail/ColumnNewsDetailsController.h"

#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ColumnNewsDetailsController> registrationColumnNewsDetailsController;

ColumnNewsDetailsController::ColumnNewsDetailsController(QObject *parent)
    : GeneralNewsDetailsController(Variant::column(), parent)
{
}
