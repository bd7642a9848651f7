/*
 * Turns the dictionaries of older list replies into models. valueItems takes a reply through its
 * success test to the dictionaries under data.value. newsItem then reads each one into a NewsItem.
 * Along the way it derives the kind name from "IsAtlas", the picture from "IsPic" or the
 * screen-sized entry of "jixing", and the photo set from "tuji".
 */
#include "net/OlderListItems.h"

namespace {
// Older replies offer a picture per screen size; "iphone4" is for 480-point-high screens,
// which the phone-sized window never is.
const QString kScreenPicture = QStringLiteral("iphone5");
}

namespace OlderListItems {

QList<JsonView> dictionaries(const JsonView &list)
{
    QList<JsonView> out;
    // Elements that are not objects are dropped rather than turned into empty items, so the result
    // can be shorter than the list.
    for (const QJsonValue &e : list.list())
        if (e.isObject())
            out.append(JsonView(e));
    return out;
}

QList<JsonView> valueItems(const JsonView &reply)
{
    // A failed reply gives the same empty list as a successful reply with no items.
    if (!reply.succeeded())
        return {};
    return dictionaries(reply[QStringLiteral("data")][QStringLiteral("value")]);
}

QString kindName(const JsonView &item)
{
    // Codes 1, 2 and 6 to 9 have names. Every other integer, including whatever integer() gives
    // for a missing key, falls to "news".
    switch (item.integer(QStringLiteral("IsAtlas"))) {
    case 1: return QStringLiteral("pic");
    case 2: return QStringLiteral("topic");
    case 6: return QStringLiteral("netchain");
    case 7: return QStringLiteral("advert");
    case 8: return QStringLiteral("comment");
    case 9: return QStringLiteral("interaction");
    default: return QStringLiteral("news");
    }
}

std::optional<QString> picture(const JsonView &item)
{
    // When "IsPic" reads 1, the "pic" text is returned even if it is absent, and "jixing" is not
    // searched.
    if (item.integer(QStringLiteral("IsPic")) == 1)
        return item.optionalText(QStringLiteral("pic"));
    const JsonView sizes = item[QStringLiteral("jixing")];
    // The first "jixing" entry whose "Title" matches wins; with no match the result is nullopt.
    for (qsizetype i = 0; i < sizes.count(); ++i)
        if (sizes.at(i).text(QStringLiteral("Title")) == kScreenPicture)
            return sizes.at(i).optionalText(QStringLiteral("ImageUrl"));
    return std::nullopt;
}

QList<ImageNewsDetails> photoSet(const JsonView &item)
{
    QList<ImageNewsDetails> out;
    // The list test is on "jixing", yet the pictures are read from "tuji". An item without a
    // "jixing" list gets no photo set even if "tuji" is filled.
    if (!item[QStringLiteral("jixing")].isArray())
        return out;
    const JsonView pictures = item[QStringLiteral("tuji")];
    const qsizetype count = pictures.isArray() ? pictures.count() : 0;
    for (qsizetype i = 0; i < count; ++i) {
        const JsonView p = pictures.at(i);
        ImageNewsDetails d;
        d.newsID = item.optionalText(QStringLiteral("ID"));
        d.classID = item.optionalText(QStringLiteral("ClassID"));
        d.imageID = p.optionalText(QStringLiteral("ID"));
        // Positions count from 0. Three pictures give numbers "0", "1" and "2", each with _count
        // "3".
        d.number = QString::number(i);
        d._count = QString::number(count);
        d.title = p.optionalText(QStringLiteral("Title"));
        d.imageUrl = p.optionalText(QStringLiteral("ImageUrl"));
        d.content = p.optionalText(QStringLiteral("Content"));
        out.append(d);
    }
    return out;
}

NewsItem newsItem(const JsonView &item)
{
    // Each field is read as optional text, so absent keys stay nullopt instead of becoming empty
    // strings.
    auto t = [&item](const char *key) { return item.optionalText(QString::fromUtf8(key)); };
    NewsItem n;
    n.newsID = t("ID");
    n.classID = t("ClassID");
    n.url = t("Url");
    n.isPic = t("IsPic");
    n.isAtlas = t("IsAtlas");
    n.isBigPic = t("IsBigPic");
    n.bigPic = t("BigPic");
    n.isTitle = t("IsTitle");
    n.pic = t("pic");
    n.ypic = t("ypic");
    n.title = t("title");
    n.publishTime = t("PublishTime");
    n.absContent = t("absContent");
    n.flag = t("flag");
    n.reply = t("reply");
    n.hits = t("Hits");
    n.hcity = t("hcity");
    n.isDirect = t("IsDirect");
    n.statusdirect = t("Statusdirect");
    n.did = t("DID");
    n.classCn = t("ClassCn");
    // The last three fields are derived by the helpers above, not read from a single key.
    n.imageUrl = picture(item);
    n.newsType = kindName(item);
    n.picList = photoSet(item);
    return n;
}

}
