// The forum's account scripts: sign-in, registration and password change under
// /app/mobile/bbsapi/ on the API host, the avatar upload on the forum host, and the store's
// version lookup. Accounts live in memory, starting with one sample reader.
#include "server/DemoAccounts.h"
#include "server/DemoContent.h"
#include "server/DemoSwitches.h"
#include "server/StandInServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace {

// State key under which every account lives as one JSON object, keyed by user name; each value
// holds password, uid, mobile, photo, nickname and, after a sign-in, token.
const QString kAccounts = QStringLiteral("accounts");
const QString kBbs = QStringLiteral("/app/mobile/bbsapi/");

// Returns a copy; every handler that changes an account edits this copy and writes the whole
// object back with setState.
QJsonObject accounts(const DemoContent &content) { return content.state(kAccounts).toObject(); }

// The token the app keeps is Base64; the avatar upload sends it decoded.
QString newToken(const QString &uid)
{
    // Id128 gives the UUID as hex digits without braces, so the raw token reads as "auth:10001:"
    // followed by 12 hex digits before Base64 encoding.
    const QString raw = QStringLiteral("auth:%1:%2").arg(uid, QUuid::createUuid().toString(QUuid::Id128).left(12));
    return QString::fromLatin1(raw.toUtf8().toBase64());
}

// The name other readers see (the live rooms' chat): never a whole telephone number.
QString nicknameFor(const QString &name)
{
    // Matches exactly 11 digits starting with 1, so "13812345678" becomes "138****5678" while
    // "seaReader" is kept as typed.
    static const QRegularExpression mobile(QStringLiteral("^1\\d{10}$"));
    return mobile.match(name).hasMatch() ? name.left(3) + QStringLiteral("****") + name.right(4) : name;
}

void addAccount(DemoContent &content, const QString &name, const QString &password, const QString &mobile,
                const QString &nickname)
{
    // The uid comes from the count before insertion: the sample reader gets 10001, the next
    // registration 10002. Inserting an existing name replaces that entry, which is why
    // registration refuses duplicates first.
    QJsonObject all = accounts(content);
    const QString uid = QString::number(10001 + all.size());
    all.insert(name, QJsonObject{{"password", password}, {"uid", uid}, {"mobile", mobile}, {"photo", ""},
                                 {"nickname", nickname}});
    content.setState(kAccounts, all);
}

void installAccounts(StandInServer &server, DemoContent &content)
{
    addAccount(content, QStringLiteral("13812345678"), QStringLiteral("qiyu1234"), QStringLiteral("13812345678"),
               QStringLiteral("海风读报人"));

    // The refusal switch is consumed before the credentials are checked, so a queued refusal fails
    // even a correct sign-in. An unknown name yields an empty object and the same refusal as a
    // wrong password.
    server.onPath(kBbs + "zorv_login.php", [&content](const RecordedRequest &r) {
        if (DemoSwitches::takeRefusal(content, QStringLiteral("zorv_login")))
            return StandInReply::refused(QStringLiteral("服务器繁忙"));
        QJsonObject all = accounts(content);
        const QString name = r.form.value("username");
        QJsonObject account = all.value(name).toObject();
        if (account.isEmpty() || account.value("password").toString() != r.form.value("password"))
            return StandInReply::refused(QStringLiteral("用户名或密码错误"));
        // Each sign-in stores a fresh token over the old one, so only the latest token is accepted
        // by withToken and the avatar upload.
        const QString token = newToken(account.value("uid").toString());
        account.insert("token", token);
        all.insert(name, account);
        content.setState(kAccounts, all);
        return StandInReply::json(QJsonObject{{"statecode", 1},
                                              {"message", "success"},
                                              {"username", name},
                                              {"uid", account.value("uid")},
                                              {"auth", token},
                                              {"photo", account.value("photo")},
                                              {"mobile", account.value("mobile")},
                                              {"user_agent", "qiyu-forum/1.0"}});
    });

    server.onPath(kBbs + "ajax_register.php", [&content](const RecordedRequest &r) {
        const QString name = r.form.value("username");
        const QString password = r.form.value("password");
        // Names under 4 characters or passwords under 6 are refused before the duplicate check.
        if (name.size() < 4 || password.size() < 6)
            return StandInReply::refused(QStringLiteral("用户名或密码不符合要求"));
        if (accounts(content).contains(name))
            return StandInReply::refused(QStringLiteral("该用户名已被注册"));
        addAccount(content, name, password, r.form.value("mobile"), nicknameFor(name));
        return StandInReply::ok(QStringLiteral("注册成功"));
    });

    server.onPath(kBbs + "ajax_changepwd.php", [&content](const RecordedRequest &r) {
        QJsonObject all = accounts(content);
        // An empty or unknown token gives no Reader, so the name stays empty and the request is
        // refused like a wrong old password.
        const QString name = DemoAccounts::withToken(content, r.form.value("oauth_token")).value_or(DemoAccounts::Reader()).name;
        QJsonObject account = all.value(name).toObject();
        if (name.isEmpty() || account.value("password").toString() != r.form.value("pwdold"))
            return StandInReply::refused(QStringLiteral("原始密码错误"));
        account.insert("password", r.form.value("pwdnew"));
        all.insert(name, account);
        content.setState(kAccounts, all);
        return StandInReply::ok(QStringLiteral("修改成功"));
    });

    server.onPath(QStringLiteral("/api/web/webapi.php"), [&server, &content](const RecordedRequest &r) {
        if (r.queryItems.value("action") != QLatin1String("web_update_avatar"))
            return StandInReply::refused(QStringLiteral("unknown action"));
        if (DemoSwitches::takeRefusal(content, QStringLiteral("web_update_avatar")))
            return StandInReply::refused(QStringLiteral("头像上传失败"));
        QJsonObject all = accounts(content);
        QString name;
        // Stored tokens are Base64, but the upload sends the decoded text, so each one is decoded
        // before comparing. The loop does not stop early, so if several tokens match, the last key
        // in the object's order wins.
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QString token = it.value().toObject().value("token").toString();
            if (!token.isEmpty() && QString::fromUtf8(QByteArray::fromBase64(token.toLatin1())) == r.form.value("auth"))
                name = it.key();
        }
        const QByteArray picture = r.files.value("photodata");
        if (name.isEmpty())
            return StandInReply::refused(QStringLiteral("请先登录"));
        if (picture.isEmpty())
            return StandInReply::refused(QStringLiteral("没有收到图片"));
        QJsonObject account = all.value(name).toObject();
        // Each upload registers a new path under the account's uid and the uploaded file name,
        // served from the bytes captured in the lambda. The photo URL handed back and stored
        // points at it.
        const QString path = QStringLiteral("/avatar/%1/%2").arg(account.value("uid").toString(), r.fileNames.value("photodata"));
        server.onPath(path, [picture](const RecordedRequest &) { return StandInReply::raw(picture, "image/png"); });
        const QString url = server.baseUrl() + path;
        account.insert("photo", url);
        all.insert(name, account);
        content.setState(kAccounts, all);
        return StandInReply::json(QJsonObject{{"statecode", 1}, {"message", "success"}, {"data", QJsonObject{{"url", url}}}});
    });
}

const DemoContent::Registrar accountRegistrar("accounts", installAccounts);

}

std::optional<DemoAccounts::Reader> DemoAccounts::withToken(const DemoContent &content, const QString &token)
{
    // Without this guard an empty token would match every account that has never signed in, since
    // their missing "token" reads as an empty string.
    if (token.isEmpty())
        return std::nullopt;
    const QJsonObject all = accounts(content);
    // Linear scan in key order. The first account whose stored token equals the given one is
    // returned as name, uid, nickname and photo.
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject account = it.value().toObject();
        if (account.value("token").toString() == token)
            return Reader{it.key(), account.value("uid").toString(), account.value("nickname").toString(),
                          account.value("photo").toString()};
    }
    return std::nullopt;
}
