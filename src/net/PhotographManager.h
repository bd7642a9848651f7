#pragma once

#include "net/CommenReturnData.h"
#include "net/models/PhotographColumn.h"
#include "net/models/PhotographItem.h"
#include "net/models/PhotographListItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The request client of the photo community on the content script. Every operation blocks
// until the reply is in and keeps no state; lists come back only when the reply's statecode
// reads 1, writes whenever a reply came.
class PhotographManager
{
public:
    // The channels of the home page. On success the cached home reply is replaced by this one;
    // otherwise the cache stays as it was. Defined with the cache in
    // src/DBHelper/PhotographManagerIndex.cpp.
    std::optional<QList<PhotographItem>> loadPhotographIndex();
    // One page of a channel's feed ("" for every channel; pages count from 0).
    std::optional<QList<PhotographListItem>> loadPhotographList(const QString &classid, qint64 page, qint64 size,
                                                                const QString &rtime);
    std::optional<QList<PhotographColumn>> loadPhotographColumns();
    // The kind flag is accepted for symmetry with the board and not sent.
    std::optional<CommenReturnData> likePhotographDetail(const std::optional<QString> &postId,
                                                         const std::optional<QString> &isNews);
    // Posted to the board script.
    std::optional<CommenReturnData> reportPhotographDetail(const std::optional<QString> &postId,
                                                           const std::optional<QString> &isNews);

    static QVariantMap commonForm(const QString &action);
};
