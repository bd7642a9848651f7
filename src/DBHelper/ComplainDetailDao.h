#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class DaoConnection;

// Copies of public-affairs items for reading offline, stored once and never refreshed.
class ComplainDetailDao
{
public:
    // Stores the detail (`data` of an item reply) under the item id, with the column id
    // (callers pass "") and the detail's `id`; nothing is stored when any of them is absent.
    static void saveComplainDetail(const QJsonValue &detail, const std::optional<QString> &classId,
                                   const std::optional<QString> &newsId);
    // The first copy stored under the item id; the column id plays no part.
    static std::optional<QJsonObject> getComplainDetailByNewsid(const std::optional<QString> &classId,
                                                                const std::optional<QString> &newsId);
    // Copies are kept; this does nothing.
    static void deleteComplainDetailByClassid(const std::optional<QString> &classId,
                                              const std::optional<QString> &newsId);

private:
    static DaoConnection &connection();
};
