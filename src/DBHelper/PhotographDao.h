#pragma once

#include <QJsonValue>

#include <optional>

class DaoConnection;
class SingleReplyCache;

// The stored `data` of the photo community's home reply. Its connection also holds the photo
// posts' like table.
class PhotographDao
{
public:
    static void savePhotographIndex(const QJsonValue &data);
    static std::optional<QJsonValue> getPhotographIndex(); // the newest copy
    static void deletePhotographIndex();

private:
    static SingleReplyCache &cache();
    static DaoConnection &connection();
};
