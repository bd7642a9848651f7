#pragma once

#include "home/NewsVController.h"

// The subscription feed, the page of column "2": for now the column's list as a news list page
// shows it.
class DingyueNewsController : public NewsVController
{
    Q_OBJECT
public:
    using NewsVController::NewsVController;
};
