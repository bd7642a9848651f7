// A signed-in reader's column subscription ("set_news_dingyue", `mt` "1" subscribes, "0"
// cancels), kept in the state under "dingyue/<classid>" where the subscription tree reads it.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

namespace {

const DemoContent::Registrar columnSubscribe("column subscription", [](StandInServer &server, DemoContent &content) {
    server.onAction(QStringLiteral("set_news_dingyue"), [&content](const RecordedRequest &r) {
        const QString classId = r.form.value(QStringLiteral("classid"));
        const QString state = r.form.value(QStringLiteral("mt"));
        if (r.form.value(QStringLiteral("oauth_token")).isEmpty())
            return StandInReply::refused(QStringLiteral("请先登录"));
        if (classId.isEmpty() || (state != QLatin1String("1") && state != QLatin1String("0")))
            return StandInReply::refused(QStringLiteral("参数错误"));
        content.setState(QStringLiteral("dingyue/") + classId, state);
        return StandInReply::ok(state == QLatin1String("1") ? QStringLiteral("订阅成功") : QStringLiteral("取消订阅成功"));
    });
});

}
