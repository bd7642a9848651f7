#pragma once

#include "net/models/IndexNewsItemModel.h"
#include "net/models/LeaderModel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The request client of the leaders' column on the content script. Each call blocks until the
// reply is in (run it off the main thread) and keeps no state. A list comes back only when the
// reply's statecode reads 1; a list that is empty or absent then reads as an empty list.
class LeaderNewsManager
{
public:
    // The leaders with their latest related news ("get_leader_index").
    static std::optional<QList<LeaderModel>> loadLeaderIndex();
    // One page (from 0) of one leader's news ("get_leader_list"). A leader without an id sends
    // nothing and gets nothing.
    static std::optional<QList<IndexNewsItemModel>> loadLeaderNewsList(const std::optional<QString> &leaderId,
                                                                       qint64 page, qint64 size);

    static QVariantMap indexForm();
    static QVariantMap listForm(const QString &leaderId, qint64 page, qint64 size);
};
