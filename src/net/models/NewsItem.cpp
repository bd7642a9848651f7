/*
 * Builds NewsItem's field table and fills a record from a reply through the older property → reply
 * key map. setAttributes walks that map in order, finds each property in fields() and has the
 * matching field assign the reply's value under the mapped key.
 */
#include "net/models/NewsItem.h"

const ModelFields<NewsItem> &NewsItem::fields()
{
    using M = NewsItem;
    // Built once, on the first call, and shared by every later call; setAttributes finds
    // properties in it by name.
    static const ModelFields<M> table{
        {"newsID", &M::newsID}, {"classID", &M::classID}, {"url", &M::url}, {"isPic", &M::isPic},
        {"isAtlas", &M::isAtlas}, {"isBigPic", &M::isBigPic}, {"bigPic", &M::bigPic},
        {"imageUrl", &M::imageUrl}, {"isTitle", &M::isTitle}, {"pic", &M::pic}, {"ypic", &M::ypic},
        {"title", &M::title}, {"publishTime", &M::publishTime}, {"absContent", &M::absContent},
        {"flag", &M::flag}, {"reply", &M::reply}, {"hits", &M::hits}, {"picList", &M::picList},
        {"newsType", &M::newsType}, {"hcity", &M::hcity}, {"smallClassid", &M::smallClassid},
        {"ztpicurl", &M::ztpicurl}, {"newstag", &M::newstag}, {"zt", &M::zt},
        {"isDirect", &M::isDirect}, {"dtype", &M::dtype}, {"statusdirect", &M::statusdirect},
        {"did", &M::did}, {"classCn", &M::classCn}, {"columnClassCn", &M::columnClassCn},
        {"parentID", &M::parentID},
    };
    return table;
}

QList<QPair<QString, QString>> NewsItem::attributeMapDictionary()
{
    return {
        {QStringLiteral("newsID"), QStringLiteral("ID")},
        {QStringLiteral("eId"), QStringLiteral("EID")},
        {QStringLiteral("title"), QStringLiteral("title")},
        {QStringLiteral("colId"), QStringLiteral("ColId")},
        {QStringLiteral("other"), QStringLiteral("absContent")},
        {QStringLiteral("mpageNum"), QStringLiteral("IsAtlas")},
        {QStringLiteral("huifuNum"), QStringLiteral("reply")},
        {QStringLiteral("sourceFrom"), QStringLiteral("IsPic")},
        {QStringLiteral("picName"), QStringLiteral("Url")},
        {QStringLiteral("creatdate"), QStringLiteral("PublishTime")},
        {QStringLiteral("smallPicUrl"), QStringLiteral("pic")},
        {QStringLiteral("picList"), QStringLiteral("tuji")},
    };
}

void NewsItem::setAttributes(const QJsonObject &dataDic)
{
    // Only three of the twelve mapped properties (newsID, title and picList) have a field here;
    // the others, such as "eId", are skipped. For example {"ID":"42"} reaches newsID as "42", and
    // a missing key hands assign an undefined value.
    for (const auto &[property, key] : attributeMapDictionary()) {
        if (const auto *field = fields().find(property))
            field->assign(*this, dataDic.value(key));
    }
}
