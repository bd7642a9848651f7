// The wire side of the submission pipeline: the encoding, the file names and the form posts.
#include "net/NetRequestUtils.h"

#include "net/DictionaryToModelParse.h"
#include "net/RequestFields.h"
#include "net/SignInState.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageWriter>
#include <QMutex>

namespace {

const QString kTipOff = QStringLiteral("tipoff");
const QString kPhotograph = QStringLiteral("photograph");
const QString kLastUploadStamp = QStringLiteral("lastUploadStamp");

QByteArray qtJpeg(const QImage &image, double quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(qRound(quality * 100.0), 0, 100));
    if (!writer.write(image))
        return {};
    return bytes;
}

// The stored position and the picture paths ("img1", "img2", ...) complete both forms.
CommenReturnData postSubmission(const QString &url, QVariantMap form, const QStringList &imgs)
{
    // Position fields go in first, and then the picture keys. For example, three paths give
    // "img1", "img2" and "img3", counting from 1, while an empty list adds no picture keys.
    RequestFields::putPosition(form);
    for (qsizetype i = 0; i < imgs.size(); ++i)
        form.insert(QStringLiteral("img%1").arg(i + 1), imgs.at(i));
    // Whatever requestServerByPost returns is handed straight to the dictionary-to-model mapping;
    // no reply check happens here.
    return DictionaryToModelParse::dictToModel_CommenReturnData(NetRequestUtils::requestServerByPost(url, form));
}

}

// qtJpeg is installed as the encoder, and encodeForUpload calls it only through this member, never
// by name.
NetRequestUtils::NetRequestUtils() : jpegEncoder(qtJpeg) {}

QString NetRequestUtils::kindWord(const std::optional<QString> &type)
{
    // A static table built on first use maps the type codes "1", "2", "3" and "100" to their kind
    // words.
    static const QHash<QString, QString> words = {
        {QStringLiteral("1"), QStringLiteral("投诉")},
        {QStringLiteral("2"), QStringLiteral("咨询")},
        {QStringLiteral("3"), QStringLiteral("建议")},
        {QStringLiteral("100"), QStringLiteral("岑影")},
    };
    // A missing type or an unknown code yields an empty word, because QHash::value returns a
    // default QString for a key it lacks.
    return type ? words.value(*type) : QString();
}

QString NetRequestUtils::resultText(const std::optional<QString> &type, const std::optional<QString> &tipOffType,
                                    bool withPictures, bool succeeded, int pictureCount, int failures)
{
    // The checks run in order and the first match wins. A failed send never reports picture
    // counts, whatever the other arguments say.
    const QString word = kindWord(type);
    if (!succeeded)
        return word + QStringLiteral("发送失败");
    if (!withPictures)
        return word + QStringLiteral("发送成功");
    // A tipOffType of nullopt also differs from "tipoff", so any send with pictures that is not a
    // tip-off gets the success text without the kind word.
    if (tipOffType != kTipOff)
        return QStringLiteral("发送成功");
    if (failures == 0)
        return word + QStringLiteral("发送成功");
    // For example, 5 pictures with 2 failures give the kind word, then the success text with 3 and
    // 2 filled in.
    return word + QStringLiteral("发送成功,上传成功数%1,上传失败数%2").arg(pictureCount - failures).arg(failures);
}

QByteArray NetRequestUtils::encodeForUpload(const QImage &image) const
{
    // The first pass encodes at full quality and is kept when it is at most 1,024,000 bytes. An
    // empty result from a failed encode is also returned as it is.
    const QByteArray first = jpegEncoder(image, 1.0);
    if (float(first.size()) / 1024.0f > 1000.0f)
        return jpegEncoder(image, 1024000.0 / double(first.size()));
    return first;
}

// Uses local time. Each call takes a new stamp, because nextUploadStamp records every stamp it
// hands out.
QString NetRequestUtils::uploadFileName() { return uploadFileName(QDateTime::currentDateTime()); }

QString NetRequestUtils::uploadFileName(const QDateTime &now)
{
    // A signed-in user's pictures are named after the telephone number of the sign-in record.
    QString prefix = QStringLiteral("qel");
    // Both the nick and the telephone must be non-empty; otherwise the fixed "qel" prefix is used.
    if (!SignInState::nick().isEmpty() && !SignInState::telephone().isEmpty())
        prefix = SignInState::telephone();
    // The result has the form prefix, an underscore, then 14 digits.
    return prefix + u'_' + nextUploadStamp(now);
}

QString NetRequestUtils::nextUploadStamp(const QDateTime &now)
{
    // The server joins pieces by name, so a name given twice lets a later picture overwrite an
    // earlier one. The last stamp handed out is kept with the preferences, so a fast send, a
    // resend, a clock set back or the hour repeated at the end of summer time all move on to
    // the second after it; the stamps compare as text, being fixed-width digits.
    static QMutex lock;
    // The lock makes the read, compare and store one step for threads of this process. Without it,
    // two callers could read the same last stamp and return the same name.
    const QMutexLocker locker(&lock);
    const QString format = QStringLiteral("yyyyMMddHHmmss");
    Preferences &prefs = Preferences::instance();
    QString stamp = now.toString(format);
    const QString last = prefs.string(kLastUploadStamp);
    // A stored value of another length skips the adjustment and the current time is used as it is.
    if (last.size() == stamp.size() && stamp <= last) {
        // Counted as a plain calendar time: local time has gaps and repeats.
        const QDateTime lastTime(QDate::fromString(last.left(8), QStringLiteral("yyyyMMdd")),
                                 QTime::fromString(last.mid(8), QStringLiteral("HHmmss")), Qt::UTC);
        // A stored value of the right length that does not parse as a date and time leaves the
        // current stamp unchanged.
        if (lastTime.isValid())
            stamp = lastTime.addSecs(1).toString(format);
    }
    // The stamp is written back even when it was not moved, so the next call compares against it.
    prefs.setString(kLastUploadStamp, stamp);
    return stamp;
}

CommenReturnData NetRequestUtils::request_AddTipOff(const std::optional<QString> &title, const std::optional<QString> &content,
                                                    const std::optional<QString> &memo, const std::optional<QString> &tname,
                                                    const QStringList &imgs, const std::optional<QString> &area,
                                                    const std::optional<QString> &wtype, const std::optional<QString> &depart,
                                                    const QString &oauthToken)
{
    const AppConfig &config = AppConfig::instance();
    // The board form carries fixed "act"/"op" values, the board token and version from the config,
    // and the place, user id and device id. A signed-in caller's token goes under "oauth_token".
    QVariantMap form{
        {QStringLiteral("act"), QStringLiteral("qel")},
        {QStringLiteral("op"), QStringLiteral("addts")},
        {QStringLiteral("token"), config.boardToken()},
        {QStringLiteral("address"), RequestFields::placeText()},
        {QStringLiteral("uid"), RequestFields::userId()},
        {QStringLiteral("device_id"), RequestFields::deviceId()},
        {QStringLiteral("version"), config.boardVersion()},
        {QStringLiteral("oauth_token"), oauthToken},
    };
    // Only the arguments that are set are added. The parameter names differ from the keys: wtype
    // goes under "cid" and depart under "location".
    RequestFields::putWhenSet(form, {{"area", area}, {"cid", wtype}, {"tname", tname}, {"memo", memo},
                                     {"title", title}, {"content", content}, {"location", depart}});
    return postSubmission(config.boardScriptUrl(), form, imgs);
}

CommenReturnData NetRequestUtils::request_AddPhotograph(const std::optional<QString> &title, const std::optional<QString> &content,
                                                        const std::optional<QString> &memo, const std::optional<QString> &tname,
                                                        const QStringList &imgs, const std::optional<QString> &area,
                                                        const std::optional<QString> &wtype, const std::optional<QString> &depart,
                                                        const QString &oauthToken, const std::optional<QString> &classid)
{
    const AppConfig &config = AppConfig::instance();
    // The content-script form carries no board token; its device id goes under "udid" and the
    // place under "add".
    QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("set_info_cenying")},
        {QStringLiteral("add"), RequestFields::placeText()},
        {QStringLiteral("uid"), RequestFields::userId()},
        {QStringLiteral("udid"), RequestFields::deviceId()},
        {QStringLiteral("version"), config.contentVersion()},
        {QStringLiteral("oauth_token"), oauthToken},
    };
    // The mapping differs from the tip-off form: memo goes under "mobile" and tname under
    // "Source", and classid is the only extra field.
    RequestFields::putWhenSet(form, {{"title", title}, {"content", content}, {"area", area}, {"cid", wtype},
                                     {"location", depart}, {"classid", classid}, {"mobile", memo}, {"Source", tname}});
    return postSubmission(config.contentScriptUrl(), form, imgs);
}

std::optional<CommenReturnData> NetRequestUtils::postForm(const TipOff &t, bool withPictures, const QString &token)
{
    // A tip-off always goes to the board script. The TipOff fields are passed in order: mobile as
    // memo, name as tname, type as wtype and address as depart.
    if (t.tipOffType == kTipOff)
        return request_AddTipOff(t.title, t.content, t.mobile, t.name, t.serverImages, t.area, t.type, t.address, token);
    // Any other submission with pictures, or any photograph, goes to the content script with
    // columns as the classid.
    if (withPictures || t.tipOffType == kPhotograph)
        return request_AddPhotograph(t.title, t.content, t.mobile, t.name, t.serverImages, t.area, t.type, t.address,
                                     token, t.columns);
    // Nothing is sent for any other case, and the caller gets nullopt rather than a reply.
    return std::nullopt;
}
