// The mappings of DictionaryToModelParse that touch no store.
#include "net/DictionaryToModelParse.h"

#include "net/OlderListItems.h"
#include "platform/core/JsonView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Turns a literal key into a QString as UTF-8.
QString key(const char *k) { return QString::fromUtf8(k); }

// One picture of a complaint, in the shape of an article picture description.
QJsonObject complaintPicture(int index, const QString &url, const char *width, const char *height)
{
    // The ref holds the same marker text that complaintPlaceholder(index) puts in the content, so
    // each description pairs with one placeholder by index. The size and type values are fixed for
    // every picture.
    return QJsonObject{
        {"id", QString::number(index)}, {"url", url}, {"width", width}, {"height", height},
        {"size", "8"}, {"type", "image/jpeg"}, {"ref", QStringLiteral("<!--IMG#%1-->").arg(index)},
    };
}

QString complaintPlaceholder(int index)
{
    return QStringLiteral("<p align=\"center\"><!--IMG#%1--></p>").arg(index);
}

}

// Maps the complaint's fields and then appends one placeholder and one picture description per
// address in `img`.
std::optional<NewsDetails> DictionaryToModelParse::DictToModel_ComplainDetailsData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    const JsonView d = v[key("data")];
    NewsDetails details;
    // Each field stays unset when the key is absent or its value does not read as text.
    details.newsID = d.optionalText(key("id"));
    details.title = d.optionalText(key("title"));
    details.publishTime = d.optionalText(key("publishTime"));
    details.author = d.optionalText(key("tName"));
    details.url = d.optionalText(key("url"));
    details.isPic = d.optionalText(key("isPic"));
    details.pic = d.optionalText(key("pic"));
    details.content = d.optionalText(key("content"));

    // With a missing or empty `img`, the content is returned unchanged and the picture list stays
    // empty.
    const QString img = d.optionalText(key("img")).value_or(QString());
    if (img.isEmpty())
        return details;
    const QString text = details.content.value_or(QString());
    // A single address is given a fixed 300×320 size. Several addresses are each given 0×0.
    if (!img.contains(u',')) {
        details.content = text + complaintPlaceholder(0);
        details.picList.append(complaintPicture(0, img, "300", "320"));
        return details;
    }
    // Empty parts ("a,,b") keep their place, so placeholders and descriptions stay paired.
    const QStringList parts = img.split(u',');
    QString placeholders;
    // For "a.jpg,b.jpg", the content gets placeholders IMG#0 and IMG#1 appended, and picList holds
    // two descriptions with url "a.jpg" and "b.jpg".
    for (int i = 0; i < parts.size(); ++i) {
        placeholders += complaintPlaceholder(i);
        details.picList.append(complaintPicture(i, parts.at(i), "0", "0"));
    }
    details.content = text + placeholders;
    return details;
}

std::optional<QList<CommentItem>> DictionaryToModelParse::DictToModel_CommentListData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    QList<CommentItem> comments = ModelMapper::listFromJson<CommentItem>(v[key("data")][key("posts")].raw());
    // After mapping, upvote is cleared on every comment, so no value from the reply survives.
    for (CommentItem &c : comments)
        c.upvote.reset();
    return comments;
}

std::optional<DiscoverData> DictionaryToModelParse::DictToModel_NewDiscoverData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    DiscoverData page;
    for (const QJsonValue &block : v.list(key("data"))) {
        // Every block is mapped, but only types 1 to 3 are kept, and each slot holds the last
        // block of its type.
        const DiscoverModel model = ModelMapper::fromJson<DiscoverModel>(block);
        switch (JsonView(block).integer(key("type"))) {
        case 1: page.focusModel = model; break;
        case 2: page.scrollsModel = model; break;
        case 3: page.cardsModel = model; break;
        default: break;
        }
    }
    return page;
}

std::optional<QList<DiscoverItem>> DictionaryToModelParse::DictToModel_NewDiscoverMoreData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    // Checking for `data` separately makes a reply without it give nothing, while an empty `data`
    // list gives an empty list.
    if (!v.succeeded() || !v.contains(key("data")))
        return std::nullopt;
    return ModelMapper::listFromJson<DiscoverItem>(v[key("data")].raw());
}

std::optional<DiscoverModel> DictionaryToModelParse::DictToModel_DiscoverMoreData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return std::nullopt;
    DiscoverModel block = ModelMapper::fromJson<DiscoverModel>(v[key("data")].raw());
    // The block is mapped with all its fields and then loses type and len.
    block.type.reset();
    block.len.reset();
    return block;
}

QList<DiscoverModel> DictionaryToModelParse::DictToModel_DiscoverData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    if (!v.succeeded())
        return {};
    QList<DiscoverModel> blocks = ModelMapper::listFromJson<DiscoverModel>(v[key("data")].raw());
    for (DiscoverModel &b : blocks) {
        b.type.reset();
        b.len.reset();
    }
    return blocks;
}

QList<FFocusImgItem> DictionaryToModelParse::DictToModel_NewListFoucusImage(const std::optional<QJsonValue> &reply)
{
    QList<FFocusImgItem> out;
    // Items come from OlderListItems::valueItems. Some fields share a key: ADName and title both
    // take "title", and the picture, kind and photo set come from OlderListItems helpers rather
    // than a single key.
    for (const JsonView &item : OlderListItems::valueItems(JsonView(reply))) {
        auto t = [&item](const char *k) { return item.optionalText(key(k)); };
        FFocusImgItem f;
        f.ADName = t("title");
        f.title = t("title");
        f.absContent = t("absContent");
        f.newsID = t("ID");
        f.isDirect = t("IsDirect");
        f.statusdirect = t("Statusdirect");
        f.classid = t("ClassID");
        f.imgUrl = OlderListItems::picture(item);
        f.huifuNum = t("reply");
        f.creatdate = t("PublishTime");
        f.smallPicUrl = t("pic");
        f.yPicUrl = t("ypic");
        f.sourceFrom = t("IsPic");
        f.url = t("Url");
        f.linkUrl = t("LinkUrl");
        f.remark = t("Remark");
        f.appcode = t("AppCode");
        f.adType = t("ADType");
        f.mpageNum = t("IsAtlas");
        f.newsType = OlderListItems::kindName(item);
        f.picList = OlderListItems::photoSet(item);
        out.append(f);
    }
    return out;
}

QList<TopicItem> DictionaryToModelParse::DictToModel_ZtNewListData(const std::optional<QJsonValue> &reply)
{
    QList<TopicItem> out;
    for (const JsonView &item : OlderListItems::valueItems(JsonView(reply))) {
        TopicItem topic;
        topic.tid = item.optionalText(key("ID"));
        topic.tname = item.optionalText(key("title"));
        topic.imgurl = item.optionalText(key("ypic"));
        topic.lastupdate = item.optionalText(key("PublishTime"));
        topic.parentid = item.optionalText(key("IsAtlas"));
        topic.tag = item.optionalText(key("Tag"));
        topic.detail = item.optionalText(key("Url"));
        // One `Detail` value fills the four count and id fields alike.
        const auto detail = item.optionalText(key("Detail"));
        topic.number = detail;
        topic.filecount = detail;
        topic.newcount = detail;
        topic.adid = detail;
        out.append(topic);
    }
    return out;
}

std::optional<UserModel> DictionaryToModelParse::DictToModel_UserLoginRetData(const std::optional<QJsonValue> &reply)
{
    const JsonView v(reply);
    // Both the success test and a message of exactly "success" are required. The model is then
    // mapped from the whole reply, not from `data`.
    if (!v.succeeded() || v.text(key("message")) != QStringLiteral("success"))
        return std::nullopt;
    return ModelMapper::fromJson<UserModel>(v.raw());
}

bool DictionaryToModelParse::checkNumber(const QString &text)
{
    // \A and \z anchor the whole string, so an empty text or "12\n" fails. Only ASCII 0 to 9 count
    // as digits.
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    return digits.match(text).hasMatch();
}
