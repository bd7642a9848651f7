/*
 * Builds and sends the comment form for each posting screen. variantOf maps a screen to a fixed
 * table of four differences, and form applies them while reading the draft, the stored token, the
 * last locality and the content version at build time. url names the forum comment script on the
 * API host. send posts a prepared form and hands the reply to ReplyReading. A caller builds with
 * form first and then passes that map to send, so the settings are the ones read when the form was
 * built.
 */
#include "net/CommentPost.h"

#include "net/NetRequestUtils.h"
#include "net/ReplyReading.h"
#include "net/RequestFields.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Preferences.h"

namespace CommentPost {

const Variant &variantOf(CommentPoster poster)
{
    //                                        device field  mt     missing ""  token always
    static const Variant newsDetail{"deviceid", true, false, false};
    // Like the article screen, but it leaves missing ids out and always sends oauth_token.
    static const Variant columnNewsDetail{"deviceid", false, false, true};
    static const Variant photographDetail{"deviceid", true, false, false};
    // The only variant that uses "device_id" and sends `mt`. It also sends missing fields as ""
    // and the token even when signed out.
    static const Variant commentList{"device_id", true, true, true};
    static const Variant photoSetViewer{"deviceid", false, false, false};
    static const Variant votePage{"deviceid", false, false, false};
    switch (poster) {
    case CommentPoster::NewsDetail: return newsDetail;
    case CommentPoster::ColumnNewsDetail: return columnNewsDetail;
    case CommentPoster::PhotographDetail: return photographDetail;
    case CommentPoster::CommentList: return commentList;
    case CommentPoster::PhotoSetViewer: return photoSetViewer;
    case CommentPoster::VotePage: return votePage;
    }
    // Reached only for a value outside the enumerators, which then gets the article-screen
    // variant.
    return newsDetail;
}

QVariantMap form(CommentPoster poster, const CommentDraft &draft)
{
    const Variant &variant = variantOf(poster);
    const Preferences &prefs = Preferences::instance();
    QVariantMap form;
    // A present value is sent even when it is empty. A missing one is sent as "" only by variants
    // with sendsMissingEmpty, so with CommentList and no tid the form holds tid "".
    auto put = [&](const QString &key, const std::optional<QString> &value) {
        if (value)
            form.insert(key, *value);
        else if (variant.sendsMissingEmpty)
            form.insert(key, QString());
    };
    put(QStringLiteral("tid"), draft.tid);
    put(QStringLiteral("classid"), draft.classid);
    put(QStringLiteral("content"), draft.content);
    const QString token = prefs.string(QStringLiteral("token"));
    // Signed out, the token is empty and oauth_token is left out, unless the variant asks for it
    // always.
    if (!token.isEmpty() || variant.sendsTokenAlways)
        form.insert(QStringLiteral("oauth_token"), token);
    form.insert(QStringLiteral("type"), draft.topic ? QStringLiteral("1") : QStringLiteral("0"));
    form.insert(QString::fromLatin1(variant.deviceField), RequestFields::deviceId());
    const QString city = prefs.string(QStringLiteral("locality"));
    // An empty stored locality falls back to the fixed city name.
    form.insert(QStringLiteral("cityname"), city.isEmpty() ? QStringLiteral("栖屿") : city);
    if (variant.sendsMt)
        form.insert(QStringLiteral("mt"), QStringLiteral("1"));
    form.insert(QStringLiteral("version"), AppConfig::instance().contentVersion());
    return form;
}

QString url() { return AppConfig::instance().bbsApiUrl(QStringLiteral("zorv_commit.php")); }

std::optional<CommenReturnData> send(const QVariantMap &form)
{
    return ReplyReading::writeResult(NetRequestUtils::requestServerByPost(url(), form));
}

}
