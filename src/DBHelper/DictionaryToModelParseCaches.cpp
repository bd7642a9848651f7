// The mapping operations of DictionaryToModelParse that refresh the subscription tree and the
// older tables of the relational cache. They live with the cache because the cache sits above
// the reply layer.
#include "net/DictionaryToModelParse.h"

#include "DBHelper/DBUtils.h"
#include "net/OlderListItems.h"
#include "platform/core/JsonView.h"

namespace {

// Turns a UTF-8 key literal into the QString that JsonView lookups take.
QString key(const char *k) { return QString::fromUtf8(k); }

// Reads one column entry, top-level or under sub. parentId comes from the caller: "1" for
// top-level columns, the parent's classid for children.
ColumnItem columnItem(const JsonView &entry, const std::optional<QString> &parentId)
{
    ColumnItem c;
    c.classid = entry.optionalText(key("classid"));
    c.defults = entry.optionalText(key("defult"));
    c.title = entry.optionalText(key("title"));
    c.flag = entry.optionalText(key("flag"));
    c.url = entry.optionalText(key("url"));
    c.desc = entry.optionalText(key("desc"));
    c.parentId = parentId;
    return c;
}

// A column whose id is already in the tree (it came twice in one reply) updates that row.
void storeColumnItem(DBUtils &db, const ColumnItem &item)
{
    if (db.getSingleColumnItem(item.classid))
        db.updateSingleColumnItemInfo(item);
    else
        db.addSingleColumnItem(item);
}

// The names of a complaint lookup reply; each id and name pair not yet stored is added.
template <class Model, class Find, class Save>
QStringList lookupNames(const std::optional<QJsonValue> &reply, Find find, Save save)
{
    QStringList names;
    const JsonView v(reply);
    // A reply that did not succeed gives an empty list and stores nothing.
    if (!v.succeeded())
        return names;
    for (const JsonView &e : OlderListItems::dictionaries(v[key("data")])) {
        const Model m = ModelMapper::fromJson<Model>(e.raw());
        // Without a name there is nothing to offer in the picker or to look up later.
        if (!m.name)
            continue;
        // Every named entry is listed, stored before or not, in reply order, so a name sent twice
        // appears twice.
        names.append(*m.name);
        // find matches id and name together, so a name already stored under another id is saved
        // again as a new row.
        if (!find(m.ID, m.name))
            save(m);
    }
    return names;
}

}

QList<ColumnModel> DictionaryToModelParse::DictToModel_AllColumnsData(const std::optional<QJsonValue> &reply)
{
    QList<ColumnModel> result;
    const JsonView v(reply);
    if (!v.succeeded())
        return result;
    const QList<JsonView> columns = OlderListItems::dictionaries(v[key("data")]);
    // An empty data list returns before the clear, so the stored tree survives a reply with no
    // columns.
    if (columns.isEmpty())
        return result;
    DBUtils &db = *DBUtils::sharedManager();
    // The tree is rebuilt from this reply; stored columns it no longer lists are gone afterwards.
    db.clearAllColumnItems();
    for (const JsonView &entry : columns) {
        ColumnModel model;
        // Top-level columns get parent id "1", and their children get the top-level classid, as
        // the loop below passes it.
        model.columnItem = columnItem(entry, QStringLiteral("1"));
        storeColumnItem(db, model.columnItem);
        for (const JsonView &sub : OlderListItems::dictionaries(entry[key("sub")])) {
            const ColumnItem child = columnItem(sub, model.columnItem.classid);
            storeColumnItem(db, child);
            model.childColumnsItem.append(child);
        }
        result.append(model);
    }
    return result;
}

std::optional<NewsDetails> DictionaryToModelParse::DictToModel_NewsDetailsData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    const JsonView d = v[key("data")];
    auto t = [&d](const char *k) { return d.optionalText(key(k)); };
    NewsDetails n;
    n.newsID = t("ID");
    n.classID = t("ClassID");
    n.content = t("Content");
    n.title = t("title");
    n.publishTime = t("PublishTime");
    n.source = t("Source");
    n.author = t("Author");
    n.editor = t("Editor");
    n.hits = t("Hits");
    n.url = t("Url");
    n.isPic = t("IsPic");
    n.pic = t("pic");
    n.classCN = t("ClassCn");
    n.classStore = t("ClassStore");
    n.absContent = t("absContent");
    n.desc = t("desc");
    n.isStore = t("isStore");
    n.newsType = t("zt");
    n.picList = d.list(key("IMG"));
    n.replys = t("reply");
    n.videourl = t("videourl");

    // The comments come beside `data`, with keys of their own.
    for (const JsonView &c : OlderListItems::dictionaries(v[key("comment")])) {
        CommentItem item;
        item.fid = c.optionalText(key("id"));
        item.author = c.optionalText(key("author"));
        item.dateline = c.optionalText(key("dateline"));
        item.content = c.optionalText(key("content"));
        item.avatar = c.optionalText(key("avator"));
        n.commentList.append(item);
    }

    // getNewsDetails matches on title and publishTime, so an article stored under those is not
    // added again even if its other fields changed. Only news_details' sixteen columns are kept;
    // picList, commentList, replys, videourl, classStore and desc are returned but not stored.
    if (!DBUtils::getNewsDetails(n))
        DBUtils::addNewsDetail(n);
    return n;
}

QStringList DictionaryToModelParse::DictToModel_ComplainCategoryData(const std::optional<QJsonValue> &reply)
{
    return lookupNames<ComplainCategoryModel>(reply, &DBUtils::getComplainCategoryListItem,
                                              &DBUtils::saveComplainCategoryListItem);
}

QStringList DictionaryToModelParse::DictToModel_ComplainAreaData(const std::optional<QJsonValue> &reply)
{
    return lookupNames<ComplainAreaModel>(reply, &DBUtils::getComplainAreaListItem, &DBUtils::saveAreaListItem);
}

QList<NewsItem> DictionaryToModelParse::DictToModel_NewListData(const QString &classid,
                                                                const std::optional<QJsonValue> &reply, qint64 page)
{
    QList<NewsItem> out;
    const JsonView v(reply);
    if (!v.succeeded())
        return out;
    const JsonView data = v[key("data")];
    const QList<JsonView> items = OlderListItems::valueItems(v);
    // Only a first page that has items clears, so a refresh replaces the stored rows while an
    // empty reply keeps them; later pages only add.
    if (page == 0 && !items.isEmpty()) {
        // The board column's older rows are the complaint list.
        if (classid == u"2408")
            DBUtils::clearAllComplainsListItem(classid);
        else
            DBUtils::clearAllNewsListItem(classid);
    }
    for (const JsonView &item : items) {
        NewsItem n = OlderListItems::newsItem(item);
        // picurl and ParentID are read from the reply, not the item, so every item of one reply
        // gets the same values.
        n.ztpicurl = data.optionalText(key("picurl"));
        n.parentID = v.optionalText(key("ParentID"));
        // An item without its own classID is checked under the requested classid. Items removed
        // earlier are neither stored nor returned.
        if (DBUtils::isExistsDeleteItem(n.classID ? n.classID : classid, n.newsID))
            continue;
        if (!DBUtils::getNewsListItem(n))
            DBUtils::sharedManager()->addNewsListItem(n);
        out.append(n);
    }
    return out;
}

QList<NewsItem> DictionaryToModelParse::DictToModel_ComplainListData(const std::optional<QJsonValue> &reply, qint64 page)
{
    QList<NewsItem> out;
    const QList<JsonView> items = OlderListItems::valueItems(JsonView(reply));
    // Page 0 with items empties the whole complaint list, regardless of class.
    if (page == 0 && !items.isEmpty())
        DBUtils::clearAllComplainsListItem(std::nullopt);
    for (const JsonView &item : items) {
        NewsItem n;
        n.newsID = item.optionalText(key("id"));
        n.url = item.optionalText(key("url"));
        n.classID = item.optionalText(key("catetgory"));
        n.title = item.optionalText(key("title"));
        n.publishTime = item.optionalText(key("publishTime"));
        n.isPic = item.optionalText(key("isPic"));
        n.imageUrl = item.optionalText(key("pic"));
        n.reply = item.optionalText(key("reply"));
        // Every item is tagged complain, whatever the reply carries.
        n.newsType = QStringLiteral("complain");
        // Looked up by newsID, title and publishTime before inserting, so an item repeated within
        // one reply is stored once.
        if (!DBUtils::getComplainsListItem(n))
            DBUtils::addComplainsListItem(n);
        out.append(n);
    }
    return out;
}
