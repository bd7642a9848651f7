#pragma once

#include "DBHelper/BusItem.h"
#include "DBHelper/MMDBHelper.h"

#include <QList>

// The kept bus lines, table `busCollect`, keyed by line name.
class GJCollectDBHelper : public MMDBHelper
{
public:
    // Inserts the line, or sets its type when a line of this name is kept already.
    bool insertCollectbus(const QString &busType, const QString &busName);
    bool deleteCollectbus(const QString &busName);
    bool checkBusInCollect(const QString &busName);
    // In table order.
    QList<BusItem> getCollect();
};
