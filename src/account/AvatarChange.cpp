/*
 * Prepares and sends a new avatar: scaled() shrinks the picked picture by the factor scaleFor()
 * picks, and store() writes it to a file named by the day. upload() posts that file as a multipart
 * form and returns the parsed reply object. readReply() turns that optional object into an
 * Outcome. upload() blocks on the transport until the reply arrives.
 */
#include "account/AvatarChange.h"

#include "account/AccountForm.h"
#include "net/HttpTransport.h"
#include "net/MultipartForm.h"
#include "net/ReplyDecoder.h"
#include "net/SignInState.h"
#include "platform/core/DataFolders.h"
#include "platform/core/JsonView.h"
#include "utils/ApplicationUtils.h"
#include "utils/CommonFunc.h"


namespace AvatarChange {

double scaleFor(QSize picture, QSize view)
{
    // Compared with half the view's sides: an 800×600 picture in a 375×667 view is wider than
    // 187.5, so 0.25; a 150×300 one fits within 187.5×333.5, so 0.5.
    return picture.width() > view.width() / 2.0 || picture.height() > view.height() / 2.0 ? 0.25 : 0.5;
}

QImage scaled(const QImage &picture, QSize view)
{
    if (picture.isNull())
        return {};
    const double factor = scaleFor(picture.size(), view);
    // qMax keeps each side at least 1: a 1-point side scaled by 0.25 rounds to 0 and is kept at 1.
    return ApplicationUtils::scaleToSize(
        picture, QSize(qMax(1, qRound(picture.width() * factor)), qMax(1, qRound(picture.height() * factor))));
}

QString fileName(const QDate &day) { return day.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".png"); }

QString store(const QImage &picture, const QDate &day)
{
    const QString name = fileName(day);
    return ApplicationUtils::saveImage(picture, name) ? DataFolders::documentsFile(name) : QString();
}

std::optional<QJsonObject> upload(const QString &path)
{
    const QVariantMap form{{QStringLiteral("user_agent"), SignInState::userAgent()},
                           {QStringLiteral("auth"), CommonFunc::textFromBase64String(SignInState::token()).value_or(QString())}};
    const QByteArray boundary = MultipartForm::newBoundary();
    const auto body = MultipartForm::body(form, {{QStringLiteral("photodata"), path}}, boundary);
    if (!body)
        return std::nullopt;
    HttpRequest request;
    request.url = AccountForm::avatarUploadUrl();
    request.body = *body;
    request.headers.append(qMakePair(QByteArray("Content-Type"), MultipartForm::contentType(boundary)));
    const HttpResponse response = HttpTransport::perform(request);
    if (!response.ok)
        return std::nullopt;
    // The body is decoded with the reply's content type before JSON parsing; a reply that is not a
    // JSON object counts as no reply.
    const auto reply = ReplyDecoder::parseJson(ReplyDecoder::decodeText(response.body, response.contentType));
    if (!reply || !reply->isObject())
        return std::nullopt;
    return reply->toObject();
}

Outcome readReply(const std::optional<QJsonObject> &reply)
{
    // A default Outcome is NoReply, with an empty url and message.
    if (!reply)
        return {};
    const JsonView view(*reply);
    if (view.succeeded())
        return {Outcome::Stored, view[QStringLiteral("data")].text(QStringLiteral("url")), {}};
    return {Outcome::Refused, {}, view.text(QStringLiteral("message"))};
}

}
