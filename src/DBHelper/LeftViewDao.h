#pragma once

#include <QJsonValue>

#include <optional>

class SingleReplyCache;

// The stored `data` of the left menu's reply.
class LeftViewDao
{
public:
    static void saveLeftViewData(const QJsonValue &data);
    static std::optional<QJsonValue> getLeftViewData(); // the newest copy
    static void deleteLeftViewData();
    // The copy in place of the stored ones, all at once: nothing changes when it cannot be kept.
    static bool replaceLeftViewData(const QJsonValue &data);

private:
    static SingleReplyCache &cache();
};
