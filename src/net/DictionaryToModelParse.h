#pragma once

#include "net/CommenReturnData.h"

#include <QJsonValue>

#include <optional>

// Turns reply dictionaries into models: one class operation per reply kind.
class DictionaryToModelParse
{
public:
    // Never fails: the reply's statecode written out as text (number 1 → "1") and its message.
    // No success test is applied; an absent reply gives a statecode that does not read 1.
    static CommenReturnData dictToModel_CommenReturnData(const std::optional<QJsonValue> &reply);
};
