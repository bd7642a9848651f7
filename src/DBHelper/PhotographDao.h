#pragma once

#include <QJsonValue>
#include <QString>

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
    // The copy in place of the stored ones, all at once: nothing changes when it cannot be kept.
    static bool replacePhotographIndex(const QJsonValue &data);

    // Likes of photo posts (DetailLikes.cpp), known by post id and column id.
    static void savePhotographZan(const std::optional<QString> &postId, const std::optional<QString> &classId,
                                  const std::optional<QString> &newsType);
    static bool isPhotographZan(const std::optional<QString> &postId, const std::optional<QString> &classId,
                                const std::optional<QString> &newsType);

private:
    static SingleReplyCache &cache();
    static DaoConnection &connection();
};
