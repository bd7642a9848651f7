/*
 * Sends a column subscription change to the content script URL as a POST form. The work runs on
 * the network dispatcher, and the Answer comes back on the main thread. A QPointer on the caller's
 * context drops the answer if that object has been destroyed in the meantime.
 */
#include "home/ColumnSubscribeReport.h"

#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"

#include <QPointer>

namespace ColumnSubscribeReport {

namespace {
// Read on every call, so signing in or out takes effect at the next send.
QString storedToken() { return Preferences::instance().string(QStringLiteral("token")); }
}

bool canSend() { return !storedToken().isEmpty(); }

bool send(const QString &classid, bool subscribe, const QString &version, QObject *context,
          std::function<void(const Answer &)> done)
{
    const QString token = storedToken();
    // Without a token nothing is queued, and done is never called.
    if (token.isEmpty())
        return false;
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("set_news_dingyue")},
        {QStringLiteral("classid"), classid},
        {QStringLiteral("mt"), subscribe ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("version"), version},
        {QStringLiteral("oauth_token"), token},
    };
    const QString url = AppConfig::instance().contentScriptUrl();
    // The guard is captured in place of the raw pointer, so the main-thread step can tell whether
    // context still exists.
    QPointer<QObject> guard(context);
    Dispatch::network([url, form, guard, done] {
        const std::optional<QJsonValue> reply = NetRequestUtils::requestServerByPost(url, form);
        Answer answer;
        // With no reply at all, accepted stays false and message stays empty.
        if (reply) {
            const CommenReturnData data = DictionaryToModelParse::dictToModel_CommenReturnData(reply);
            answer.accepted = data.succeeded();
            answer.message = data.message;
        }
        // The result is posted back to the main thread, so done runs where widgets may be touched.
        Dispatch::main([guard, done, answer] {
            if (guard && done)
                done(answer);
        });
    });
    return true;
}

QString refusalText(const Answer &answer)
{
    // A message made only of spaces counts as empty and gives way to the generic network text.
    if (!answer.message.trimmed().isEmpty())
        return answer.message;
    return QStringLiteral("当前网络异常，请检查网络设置");
}

}
