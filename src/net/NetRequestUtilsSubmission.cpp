// The submission pipeline of NetRequestUtils: pictures up in pieces, then the form.
#include "net/NetRequestUtils.h"

#include "net/ChunkedUpload.h"
#include "net/DictionaryToModelParse.h"
#include "net/RequestFields.h"
#include "net/SubmissionFeedback.h"
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageWriter>
#include <QPointer>

namespace {

const QString kTipOff = QStringLiteral("tipoff");
const QString kPhotograph = QStringLiteral("photograph");
const QString kPhotoPostType = QStringLiteral("100");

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

void putImagePaths(QVariantMap &form, const QStringList &imgs)
{
    for (qsizetype i = 0; i < imgs.size(); ++i)
        form.insert(QStringLiteral("img%1").arg(i + 1), imgs.at(i));
}

}

NetRequestUtils::NetRequestUtils() : jpegEncoder(qtJpeg) {}

QString NetRequestUtils::kindWord(const std::optional<QString> &type)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("1"), QStringLiteral("投诉")},
        {QStringLiteral("2"), QStringLiteral("咨询")},
        {QStringLiteral("3"), QStringLiteral("建议")},
        {QStringLiteral("100"), QStringLiteral("岑影")},
    };
    return type ? words.value(*type) : QString();
}

QString NetRequestUtils::resultText(const std::optional<QString> &type, const std::optional<QString> &tipOffType,
                                    bool withPictures, bool succeeded, int pictureCount, int failures)
{
    const QString word = kindWord(type);
    if (!succeeded)
        return word + QStringLiteral("发送失败");
    if (!withPictures)
        return word + QStringLiteral("发送成功");
    if (tipOffType != kTipOff)
        return QStringLiteral("发送成功");
    if (failures == 0)
        return word + QStringLiteral("发送成功");
    return word + QStringLiteral("发送成功,上传成功数%1,上传失败数%2").arg(pictureCount - failures).arg(failures);
}

QByteArray NetRequestUtils::encodeForUpload(const QImage &image) const
{
    const QByteArray first = jpegEncoder(image, 1.0);
    if (float(first.size()) / 1024.0f > 1000.0f)
        return jpegEncoder(image, 1024000.0 / double(first.size()));
    return first;
}

QString NetRequestUtils::uploadFileName()
{
    // A signed-in user's pictures are named after the telephone number of the sign-in record.
    QString prefix = QStringLiteral("qel");
    if (Preferences::instance().contains(QStringLiteral("Nick"))) {
        const auto record = PropertyList::read(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")));
        const QString telephone = record ? record->value(QStringLiteral("telephone")).toString() : QString();
        if (!telephone.isEmpty())
            prefix = telephone;
    }
    return prefix + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

std::optional<QString> NetRequestUtils::uploadImage(const QImage &image, const QString &path, const QString &name,
                                                    TipOff &tipOff)
{
    Q_UNUSED(path);
    Q_UNUSED(name);
    SubmissionFeedback &feedback = m_feedback ? *m_feedback : SubmissionFeedback::current();
    const bool photoPost = tipOff.type == kPhotoPostType;
    for (;;) {
        const QByteArray encoding = encodeForUpload(image);
        const QString fileName = uploadFileName();
        std::optional<QJsonValue> remembered;
        for (const ChunkedUpload::Piece &piece : ChunkedUpload::pieces(encoding.size())) {
            const HttpResponse response = HttpTransport::perform(ChunkedUpload::pieceRequest(
                ChunkedUpload::pieceUrl(photoPost, fileName, piece.start), encoding.mid(piece.start, piece.length)));
            if (!response.ok)
                continue;
            if (auto reported = ChunkedUpload::reportedPath(response.body))
                remembered = std::move(reported);
        }
        if (const auto stored = ChunkedUpload::storedPathText(remembered)) {
            tipOff.serverImages.append(*stored);
            uploadNum = 1;
            return stored;
        }
        ++uploadNum;
        if (uploadNum < maxUploadCount)
            continue;
        uploadNum = 1;
        ++feedback.failureCount();
        return std::nullopt;
    }
}

void NetRequestUtils::uploadPickerImage(const PickerImagePtr &picture, TipOff &tipOff)
{
    const auto stored = uploadImage(picture->image, QString(), QStringLiteral("image"), tipOff);
    if (stored) {
        picture->imageStr = *stored;
        picture->uploadState = PickerImage::Uploaded;
    } else {
        picture->uploadState = PickerImage::Failed;
    }
}

void NetRequestUtils::uploadPictures(TipOff &tipOff, const QList<PickerImagePtr> &pictures)
{
    // Every stored picture goes into the form, also those a failed earlier send stored.
    tipOff.serverImages.clear();
    for (const PickerImagePtr &picture : pictures) {
        const qint64 state = picture->uploadState.load();
        if (state == PickerImage::Uploaded) {
            tipOff.serverImages.append(picture->imageStr);
        } else if (state == PickerImage::NotSent || state == PickerImage::Failed) {
            picture->uploadState = PickerImage::Uploading;
            uploadPickerImage(picture, tipOff);
        }
    }
}

CommenReturnData NetRequestUtils::request_AddTipOff(const std::optional<QString> &title, const std::optional<QString> &content,
                                                    const std::optional<QString> &memo, const std::optional<QString> &tname,
                                                    const QStringList &imgs, const std::optional<QString> &area,
                                                    const std::optional<QString> &wtype, const std::optional<QString> &depart,
                                                    const QString &oauthToken)
{
    const AppConfig &config = AppConfig::instance();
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
    RequestFields::putWhenSet(form, QStringLiteral("area"), area);
    RequestFields::putWhenSet(form, QStringLiteral("cid"), wtype);
    RequestFields::putWhenSet(form, QStringLiteral("tname"), tname);
    RequestFields::putWhenSet(form, QStringLiteral("memo"), memo);
    RequestFields::putWhenSet(form, QStringLiteral("title"), title);
    RequestFields::putWhenSet(form, QStringLiteral("content"), content);
    RequestFields::putWhenSet(form, QStringLiteral("location"), depart);
    RequestFields::putPosition(form);
    putImagePaths(form, imgs);
    return DictionaryToModelParse::dictToModel_CommenReturnData(
        requestServerByPost(config.boardScriptUrl(), form));
}

CommenReturnData NetRequestUtils::request_AddPhotograph(const std::optional<QString> &title, const std::optional<QString> &content,
                                                        const std::optional<QString> &memo, const std::optional<QString> &tname,
                                                        const QStringList &imgs, const std::optional<QString> &area,
                                                        const std::optional<QString> &wtype, const std::optional<QString> &depart,
                                                        const QString &oauthToken, const std::optional<QString> &classid)
{
    const AppConfig &config = AppConfig::instance();
    QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("set_info_cenying")},
        {QStringLiteral("add"), RequestFields::placeText()},
        {QStringLiteral("uid"), RequestFields::userId()},
        {QStringLiteral("udid"), RequestFields::deviceId()},
        {QStringLiteral("version"), config.contentVersion()},
        {QStringLiteral("oauth_token"), oauthToken},
    };
    RequestFields::putWhenSet(form, QStringLiteral("title"), title);
    RequestFields::putWhenSet(form, QStringLiteral("content"), content);
    RequestFields::putWhenSet(form, QStringLiteral("area"), area);
    RequestFields::putWhenSet(form, QStringLiteral("cid"), wtype);
    RequestFields::putWhenSet(form, QStringLiteral("location"), depart);
    RequestFields::putWhenSet(form, QStringLiteral("classid"), classid);
    RequestFields::putWhenSet(form, QStringLiteral("mobile"), memo);
    RequestFields::putWhenSet(form, QStringLiteral("Source"), tname);
    RequestFields::putPosition(form);
    putImagePaths(form, imgs);
    return DictionaryToModelParse::dictToModel_CommenReturnData(
        requestServerByPost(config.contentScriptUrl(), form));
}

std::optional<CommenReturnData> NetRequestUtils::postForm(const TipOff &t, bool withPictures, const QString &token)
{
    if (t.tipOffType == kTipOff)
        return request_AddTipOff(t.title, t.content, t.mobile, t.name, t.serverImages, t.area, t.type, t.address, token);
    if (withPictures || t.tipOffType == kPhotograph)
        return request_AddPhotograph(t.title, t.content, t.mobile, t.name, t.serverImages, t.area, t.type, t.address,
                                     token, t.columns);
    return std::nullopt;
}

void NetRequestUtils::request_SendTipOff_WithObj(const TipOffPtr &tipOff, Callback completion, Callback error,
                                                 QObject *context)
{
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    SubmissionFeedback *feedback = &SubmissionFeedback::current();
    if (!tipOff) {
        Dispatch::main([hasContext, guard, error] {
            if (error && !(hasContext && !guard))
                error();
        });
        return;
    }

    const QString token = Preferences::instance().string(QStringLiteral("token"));
    const QList<PickerImagePtr> pictures = tipOff->pickerImages;
    const bool withPictures = !pictures.isEmpty();
    if (withPictures)
        feedback->failureCount() = 0;
    const QString word = kindWord(tipOff->type);
    if (!word.isEmpty())
        feedback->showStatusBarQueryStr(QStringLiteral("正在发送") + word);

    auto finish = [=](const std::optional<CommenReturnData> &result) {
        const bool succeeded = result && result->succeeded();
        feedback->showStatusBarSuccessStr(resultText(tipOff->type, tipOff->tipOffType, withPictures, succeeded,
                                                     int(pictures.size()), feedback->failureCount().load()));
        if (!(hasContext && !guard)) {
            const Callback &callback = succeeded ? completion : error;
            if (callback)
                callback();
        }
        feedback->failureCount() = 0;
    };
    auto post = [=] {
        const auto result = postForm(*tipOff, withPictures, token);
        Dispatch::main([=] { finish(result); });
    };
    if (!withPictures) {
        // Paths of pictures the reader has since removed do not belong to this send.
        tipOff->serverImages.clear();
        Dispatch::global(post);
        return;
    }
    // The send owns its own copy of the counters, so the caller may drop this object at once.
    auto job = std::make_shared<NetRequestUtils>(*this);
    job->m_feedback = feedback;
    Dispatch::global([=] {
        job->uploadPictures(*tipOff, pictures);
        Dispatch::main([=] { Dispatch::global(post); });
    });
}
