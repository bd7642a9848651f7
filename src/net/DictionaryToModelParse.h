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

    // Operations that also refresh a table of the relational cache. They are defined in the
    // DBHelper layer (src/DBHelper/DictionaryToModelParseTables.cpp), which sits above this one;
    // a caller links qiyu_db (every layer from utils up does).

    // Merges the columns of a "get_dingyue_list" reply (nothing when the request failed) into
    // the column table. A missing or refused reply, or one without columns, changes nothing.
    static void DictToModel_NewsColumnsData(const std::optional<QJsonValue> &reply);
};
