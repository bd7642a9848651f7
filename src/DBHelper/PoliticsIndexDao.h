#pragma once

#include <QJsonValue>

#include <optional>

class SingleReplyCache;

// The stored `data` of the public-affairs board's home reply.
class PoliticsIndexDao
{
public:
    static void savePoliticsIndex(const QJsonValue &data);
    static std::optional<QJsonValue> getPoliticsIndex(); // the newest copy
    static void deletePoliticsIndex();

private:
    static SingleReplyCache &cache();
};
