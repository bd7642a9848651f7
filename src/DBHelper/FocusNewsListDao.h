#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

class DaoConnection;

// The cached banner items of each banner column.
class FocusNewsListDao
{
public:
    // One row per item under the banner id, with the list's column id; an item without `ID`
    // is not stored.
    static void saveFocusNewsList(const QJsonArray &items, const std::optional<QString> &lunboId,
                                  const std::optional<QString> &classId);
    // The banner column's items in saved order, at most 4.
    static QJsonArray getFocusNewsListByLunboid(const std::optional<QString> &lunboId);
    // Deletes the rows of a banner id and saves `items` in their place, in one transaction.
    static void replaceFocusNewsList(const QJsonArray &items, const std::optional<QString> &lunboId,
                                     const std::optional<QString> &classId);
    // Deletes the rows of a banner id.
    static void deleteFocusNewsListByClassid(const std::optional<QString> &lunboId);

private:
    static DaoConnection &connection();
};
