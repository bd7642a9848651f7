#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class DaoConnection;

// Article copies for reading offline: stored on an article's first successful load, never
// refreshed. Its connection also holds the articles' like table.
class NewsDetailDao
{
public:
    // Stores the detail (`data` of an article reply) under the column and news id, with the
    // detail's `ID`; nothing is stored when any of them is absent.
    static void saveNewsDetail(const QJsonValue &detail, const std::optional<QString> &classId,
                               const std::optional<QString> &newsId);
    // The first copy stored under both ids.
    static std::optional<QJsonObject> getNewsDetailByClassid(const std::optional<QString> &classId,
                                                             const std::optional<QString> &newsId);
    // Copies are kept; this does nothing.
    static void deleteNewsDetailByClassid(const std::optional<QString> &classId, const std::optional<QString> &newsId);

    // Likes of articles (DetailLikes.cpp): a like is known by news id and column id whatever
    // its news type; there is no way to take one back.
    static void saveNewsDetailZan(const std::optional<QString> &newsId, const std::optional<QString> &classId,
                                  const std::optional<QString> &newsType);
    static bool isNewsDetailZan(const std::optional<QString> &newsId, const std::optional<QString> &classId,
                                const std::optional<QString> &newsType);

private:
    static DaoConnection &connection();
};
