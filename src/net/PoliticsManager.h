#pragma once

#include "net/CommenReturnData.h"
#include "net/models/PoliticsArea.h"
#include "net/models/PoliticsCommentModel.h"
#include "net/models/PoliticsItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The request client of the public-affairs board script. Every operation blocks until the
// reply is in (call it on the network pool) and keeps no state. Lists come back only when the
// reply's statecode reads 1 (possibly empty), else nothing; writes come back as the reply's
// statecode and message whenever a reply came.
class PoliticsManager
{
public:
    using Items = std::optional<QList<PoliticsItem>>;

    std::optional<QList<PoliticsArea>> loadAreaData();
    Items loadReporterActionData(qint64 page, qint64 limit);
    Items loadComplaintFeedbackData(qint64 page, qint64 limit);
    Items loadWeeklyBriefingData(qint64 page, qint64 limit);
    // "" for the category or the area asks for all.
    Items loadPoliticsList(const QString &cid, const QString &areaId, qint64 page, qint64 limit);
    // The reader's own submissions and comments, by user id and device.
    Items loadMyPoliticsData(qint64 page, qint64 limit);
    Items loadMyFeedbackPoliticsData(qint64 page, qint64 limit);
    // Sends nothing without a keyword. The keyword goes into the board search history (once)
    // before the request. Defined with the history in src/DBHelper/PoliticsManagerSearch.cpp.
    Items loadSearchKeyData(const QString &keyword, qint64 page, qint64 limit);

    // The published comments of an item, pages counting from 1.
    std::optional<QList<PoliticsCommentModel>> loadPoliticsComments(const std::optional<QString> &itemId,
                                                                    const std::optional<QString> &isNews,
                                                                    qint64 page, qint64 limit);
    std::optional<CommenReturnData> addPoliticsComment(const std::optional<QString> &itemId,
                                                       const std::optional<QString> &isNews,
                                                       const std::optional<QString> &content);
    std::optional<CommenReturnData> likePoliticsDetail(const std::optional<QString> &itemId,
                                                       const std::optional<QString> &isNews);
    std::optional<CommenReturnData> reportPoliticsDetail(const std::optional<QString> &itemId,
                                                         const std::optional<QString> &isNews);

    // The fields every board request carries, with its op.
    static QVariantMap commonForm(const QString &op);

    // The search request alone, without touching the history.
    Items searchPage(const QString &keyword, qint64 page, qint64 limit);

private:
    static QVariantMap pageForm(const QString &op, const QVariantMap &extra, qint64 page, qint64 limit);
    Items loadPage(const QString &op, QVariantMap extra, qint64 page, qint64 limit);
    std::optional<CommenReturnData> write(const QString &op, const std::optional<QString> &itemId,
                                          const std::optional<QString> &isNews, QVariantMap extra = {});
};
