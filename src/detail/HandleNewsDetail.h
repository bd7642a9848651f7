#pragma once

#include "net/models/CommentItem.h"
#include "net/models/ComplainsDetailModel.h"
#include "net/models/NewsDetailImageModel.h"
#include "net/models/NewsDetailRelatadModel.h"
#include "net/models/NewsDetailRelatedModel.h"
#include "net/models/NewsDetailsModel.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

class DetailLookups;

// Builds the HTML document of an article screen from its reply models. Three pages are put
// together here (news, leader biography, partner channel); two fill a template shipped with the
// app (board item: comment.html, photo post: photograph_comment.html).
//
// Every plain text from a model is escaped; bodies stay HTML but lose anything that could run
// script; each page carries a Content-Security-Policy that allows only the app's own script and
// handlers. Pages talk to their screen only through the script bridge's named handlers.
class HandleNewsDetail
{
public:
    // What a page reads besides its models.
    struct Context
    {
        const DetailLookups *lookups = nullptr; // the app's stores when null
        QString templateFolder;                 // where comment.html etc. are read
        QTimeZone zone;                         // for the publication times
        QString replyNoticeUrl;                 // the board's notice on department replies

        static Context app();
    };

    // Where the pages' relative picture names resolve: load every page with this base address.
    static QUrl pageBaseUrl();

    static QString getHTMLDetail(const NewsDetailsModel &detail, const QList<NewsDetailRelatedModel> &related,
                                 const QList<NewsDetailRelatadModel> &relatad,
                                 const std::optional<QList<CommentItem>> &comments, bool hideColumn, double scale,
                                 const Context &context = Context::app());
    static QString getXZDetail(const NewsDetailsModel &detail, const QList<NewsDetailRelatedModel> &related,
                               const QList<NewsDetailRelatadModel> &relatad,
                               const std::optional<QList<CommentItem>> &comments, bool hideColumn, double scale,
                               const Context &context = Context::app());
    static QString getHTMLDetailVadOvovt(const NewsDetailsModel &detail, const QList<NewsDetailRelatedModel> &related,
                                         bool hideColumn, double scale, const Context &context = Context::app());
    // "" for no model or an unreadable template. The picture list and the flag are not used.
    static QString getHTMLDetailForComplain(const ComplainsDetailModel *detail,
                                            const QList<NewsDetailImageModel> &pictures, bool flag, double scale,
                                            const Context &context = Context::app());
    static QString getHTMLDetailForPhotograph(const NewsDetailsModel *detail, bool flag, double scale,
                                              const Context &context = Context::app());

    // "MM月dd日 HH:mm" of a seconds-since-1970 text in the zone.
    static QString publishTimeText(const std::optional<QString> &seconds, const QTimeZone &zone);
};
