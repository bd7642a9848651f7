#pragma once

#include "net/models/LeftModel.h"

#include <QJsonValue>

#include <optional>

// Loads the left menu's entries from the content script and keeps the reply as the menu's cache.
class LeftViewManager
{
public:
    // Blocking. On a successful reply the cache is replaced by its `data`, which is returned as
    // a model; otherwise nothing, and the cache stays.
    std::optional<LeftModel> loadLeftItems();

    // The menu's entries from a stored or received `data` dictionary; nothing when it is none.
    static std::optional<LeftModel> modelFromData(const std::optional<QJsonValue> &data);
};
