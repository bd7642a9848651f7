#pragma once

#include "net/CommenReturnData.h"
#include "net/models/ColumnModel.h"
#include "net/models/CommentItem.h"
#include "net/models/DiscoverData.h"
#include "net/models/FFocusImgItem.h"
#include "net/models/NewsDetails.h"
#include "net/models/NewsItem.h"
#include "net/models/TopicItem.h"
#include "net/models/UserModel.h"

#include <QJsonValue>
#include <QStringList>

#include <optional>

// Turns reply dictionaries into models: one class operation per reply kind.
//
// Every operation but dictToModel_CommenReturnData first applies the success test (the integer
// reading of `statecode` is 1; an absent reply fails it) and gives nothing or an empty list
// when it fails. Reply values go into text fields as text: a number as its decimal text,
// true/false as "1"/"0"; a null, a list or a dictionary leaves the text field unset.
class DictionaryToModelParse
{
public:
    // Never fails: the reply's statecode written out as text (number 1 → "1") and its message.
    // No success test is applied; an absent reply gives a statecode that does not read 1.
    static CommenReturnData dictToModel_CommenReturnData(const std::optional<QJsonValue> &reply);

    // --- Replies mapped without touching a store ---

    // The older board's complaint ("view"): its text followed by one centred placeholder per
    // picture of `img` (addresses separated by ","), and one picture description per
    // placeholder in `picList`. Not stored.
    static std::optional<NewsDetails> DictToModel_ComplainDetailsData(const std::optional<QJsonValue> &reply);
    // The comments of an article ("get_news_reply"): one per element of `data`.`posts`.
    static std::optional<QList<CommentItem>> DictToModel_CommentListData(const std::optional<QJsonValue> &reply);
    // The discover page ("get_faxian_list"): blocks of type 1, 2 and 3 fill the banner, icon
    // row and card slots; a later block of a type replaces an earlier one; other types are dropped.
    static std::optional<DiscoverData> DictToModel_NewDiscoverData(const std::optional<QJsonValue> &reply);
    // A page of discover entries ("get_faxian_more" with `page`); nothing when `data` is missing.
    static std::optional<QList<DiscoverItem>> DictToModel_NewDiscoverMoreData(const std::optional<QJsonValue> &reply);
    // One discover block with its entries ("get_faxian_more" with a block id); `type` and `len`
    // stay unset.
    static std::optional<DiscoverModel> DictToModel_DiscoverMoreData(const std::optional<QJsonValue> &reply);
    // Every block of an older discover reply, without `type` and `len`.
    static QList<DiscoverModel> DictToModel_DiscoverData(const std::optional<QJsonValue> &reply);
    // Older banner items from `data`.`value`.
    static QList<FFocusImgItem> DictToModel_NewListFoucusImage(const std::optional<QJsonValue> &reply);
    // Older topic records from `data`.`value`.
    static QList<TopicItem> DictToModel_ZtNewListData(const std::optional<QJsonValue> &reply);
    // The sign-in reply; needs `message` "success" besides the success test.
    static std::optional<UserModel> DictToModel_UserLoginRetData(const std::optional<QJsonValue> &reply);
    // Whether the whole text is decimal digits (at least one).
    static bool checkNumber(const QString &text);

    // --- Replies that also refresh a table of the relational cache ---
    // Defined in the DBHelper layer (src/DBHelper/DictionaryToModelParseTables.cpp and
    // DictionaryToModelParseCaches.cpp), which sits above this one; a caller links qiyu_db
    // (every layer from utils up does).

    // Merges the columns of a "get_dingyue_list" reply (nothing when the request failed) into
    // the column table. A missing or refused reply, or one without columns, changes nothing.
    // Whether the reply brought columns and they are in the table (a table that cannot be read
    // or written takes none: the screen then says it has none rather than show an empty bar).
    static bool DictToModel_NewsColumnsData(const std::optional<QJsonValue> &reply);

    // The subscription tree ("get_dingyue_class"). A reply with at least one column empties the
    // tree table and stores every column and child (children take the parent's classid as
    // parentId); any other reply leaves the table as it was and gives an empty list.
    static QList<ColumnModel> DictToModel_AllColumnsData(const std::optional<QJsonValue> &reply);
    // An older article ("get_news_content") with the comments sent beside `data`; stored unless
    // an article with the same title and publish time is.
    static std::optional<NewsDetails> DictToModel_NewsDetailsData(const std::optional<QJsonValue> &reply);
    // The older board's complaint categories ("types") and areas ("areas"): their names in reply
    // order; each id and name pair not yet stored is added to its lookup table.
    static QStringList DictToModel_ComplainCategoryData(const std::optional<QJsonValue> &reply);
    static QStringList DictToModel_ComplainAreaData(const std::optional<QJsonValue> &reply);
    // The older news list of a column, without the items the reader removed from lists. Page 0
    // with items first forgets the column's older rows.
    static QList<NewsItem> DictToModel_NewListData(const QString &classid, const std::optional<QJsonValue> &reply,
                                                   qint64 page);
    // The older complaint list; each item not yet stored is added to the older complaint rows,
    // which page 0 with items first empties.
    static QList<NewsItem> DictToModel_ComplainListData(const std::optional<QJsonValue> &reply, qint64 page);
};
