/*
 * Turns form maps into URL-encoded bodies, posts them through HttpTransport and decodes the reply
 * with ReplyDecoder. The two request functions differ only in whether a status other than 200
 * still yields a reply.
 */
#include "net/NetRequestUtils.h"

#include "net/HttpTransport.h"
#include "net/ReplyDecoder.h"
#include "platform/core/Reachability.h"
#include "platform/core/TextNumbers.h"

#include <QUrl>

QString NetRequestUtils::formValueText(const QVariant &value)
{
    // Doubles and floats go through TextNumbers, true and false become "1" and "0", and any other
    // type uses QVariant's own text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TextNumbers::doubleText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

QByteArray NetRequestUtils::encodeForm(const QVariantMap &form)
{
    QByteArray body;
    for (auto it = form.begin(); it != form.end(); ++it) {
        // The '&' goes only between pairs, and keys come in the map's sorted order: {b: "x y", a:
        // 1} gives "a=1&b=x%20y".
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key());
        body += '=';
        body += QUrl::toPercentEncoding(formValueText(it.value()));
    }
    return body;
}

namespace {

HttpResponse postEncoded(const QString &url, const QVariantMap &form)
{
    HttpRequest request;
    request.url = url;
    request.body = NetRequestUtils::encodeForm(form);
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8")));
    request.idleTimeoutMs = HttpTransport::defaultIdleTimeoutMs();
    // The idle timeout value also serves as the connect timeout.
    request.connectTimeoutMs = HttpTransport::defaultIdleTimeoutMs();
    // The total limit and the reply size limit are the transport's configured ones.
    return HttpTransport::perform(request);
}

}

std::optional<QJsonValue> NetRequestUtils::requestServerByPost(const QString &url, const QVariantMap &form)
{
    const HttpResponse response = postEncoded(url, form);
    // A transport failure gives nothing; otherwise the result is ReplyDecoder's, whatever the
    // status.
    if (!response.ok)
        return std::nullopt;
    return ReplyDecoder::decode(response.body, response.contentType);
}

std::optional<QJsonValue> NetRequestUtils::requestReplyByPost(const QString &url, const QVariantMap &form)
{
    const HttpResponse response = postEncoded(url, form);
    // A 404 whose body is JSON gives nothing here, where requestServerByPost would decode it.
    if (!response.ok || response.status != 200)
        return std::nullopt;
    return ReplyDecoder::decode(response.body, response.contentType);
}

// Reachability gives the answer.
bool NetRequestUtils::isConnectionAvailable() { return Reachability::isReachable(); }
