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

private:
    static DaoConnection &connection();
};
