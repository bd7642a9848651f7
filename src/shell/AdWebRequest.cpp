#include "shell/AdWebRequest.h"

#include "net/HttpTransport.h"
#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Screen.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QSaveFile>

namespace {
const QString kAdImage = QStringLiteral("AdImage");

// Server switch → its preference key.
const std::pair<const char *, const char *> kSwitches[] = {
    {"check", "checkState"}, {"share", "shareState"}, {"city", "citys"}, {"Ishuodong", "ishuodong"}, {"hdUrl", "hdUrl"},
};
}

AdWebRequest &AdWebRequest::sharedManager()
{
    static AdWebRequest manager;
    return manager;
}

QString AdWebRequest::getPhoneType()
{
    return Screen::height() <= 480 ? QStringLiteral("iphone4") : QStringLiteral("iphone6");
}

QString AdWebRequest::storedPicturePath() { return DataFolders::documentsFile(QStringLiteral("download.png")); }

std::optional<AdItem> AdWebRequest::storedItem()
{
    const QVariant stored = Preferences::instance().value(kAdImage);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return AdItem::fromStored(stored.toMap());
}

void AdWebRequest::getAdInfoAndImageToLocal()
{
    const AppConfig &config = AppConfig::instance();
    const auto reply = NetRequestUtils::requestServerByPost(
        config.contentScriptUrl(),
        {{QStringLiteral("action"), QStringLiteral("get_index_lbo")}, {QStringLiteral("version"), config.contentVersion()}});
    // Offline the stored switches stay: the city picker and the menus still need them.
    if (!reply || !reply->isObject())
        return;
    const JsonView v(*reply);
    Preferences &prefs = Preferences::instance();
    for (const auto &[key, pref] : kSwitches) {
        const QJsonValue value = v[key].raw();
        prefs.setValue(QString::fromLatin1(pref), value.isNull() || value.isUndefined() ? QVariant() : value.toVariant());
    }

    AdItem item;
    item.pubtime = v.optionalText(QStringLiteral("PublishTime"));
    item.adId = v.optionalText(QStringLiteral("ID"));
    // The last match wins; its picture is held until the record is stored with it.
    std::optional<QByteArray> picture;
    if (v.succeeded()) {
        // Exactly 480 pt chooses the small picture.
        const QString wanted = Screen::height() == 480 ? QStringLiteral("iphone4") : QStringLiteral("iphone6");
        for (const QJsonValue &e : v.list(QStringLiteral("data"))) {
            const JsonView element(e);
            if (element.text(QStringLiteral("title")) != wanted)
                continue;
            picture = downloadPicture(element.text(QStringLiteral("ImageUrl")));
            item.imgUrl = picture ? std::optional(storedPicturePath()) : std::nullopt;
            item.webUrl = element.optionalText(QStringLiteral("url"));
            item.adtype = element.optionalText(QStringLiteral("type"));
            item.title = element.optionalText(QStringLiteral("title"));
            item.movedirect = element.optionalText(QStringLiteral("direct"));
            item.banner = element.optionalText(QStringLiteral("banner"));
            item.imageUrl = element.optionalText(QStringLiteral("ImageUrl"));
        }
    }
    if (picture)
        storeAdvert(item, *picture);
}

std::optional<QByteArray> AdWebRequest::downloadPicture(const QString &url)
{
    if (url.isEmpty())
        return std::nullopt;
    HttpRequest request;
    request.url = url;
    request.method = "GET";
    request.kind = HttpRequest::Kind::Picture;
    const HttpResponse response = HttpTransport::perform(request);
    // An error page or a broken download must not replace the picture shown at the next start.
    if (!response.ok || response.status < 200 || response.status > 299 || QImage::fromData(response.body).isNull())
        return std::nullopt;
    return response.body;
}

bool AdWebRequest::storeAdvert(const AdItem &item, const QByteArray &picture)
{
    // The next start shows the stored link over the stored picture, so the two change together:
    // the picture waits under a temporary name while the record is stored, then takes its place
    // in one rename; when it cannot, the record that was there comes back.
    const QString path = storedPicturePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
        return false;
    Preferences &prefs = Preferences::instance();
    const QVariant before = prefs.contains(kAdImage) ? prefs.value(kAdImage) : QVariant();
    prefs.setValue(kAdImage, item.encodedItem());
    if (!file.commit()) {
        prefs.setValue(kAdImage, before);
        return false;
    }
    return true;
}

std::optional<QString> AdWebRequest::getImageByUrl(const QString &url)
{
    const std::optional<QByteArray> picture = downloadPicture(url);
    if (!picture)
        return std::nullopt;
    const QString path = storedPicturePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*picture) != picture->size() || !file.commit())
        return std::nullopt;
    return path;
}
