#pragma once

#include <QString>
#include <QHash>
#include <QStringList>
#include <QUrl>

// Server addresses, hosts and built-in keys. Every value has a default; environment variables
// override them so tests and the demo can point the app at the local stand-in server:
//   QIYU_SERVER_BASE  replaces scheme, host and port of every server address (paths are kept)
//   QIYU_<KEY>        overrides one setting, e.g. QIYU_BOARD_TOKEN
class AppConfig
{
public:
    static AppConfig &instance();

    // Full addresses of the group's scripts.
    QString contentScriptUrl() const;   // zorvpush.php on the API host
    QString boardScriptUrl() const;     // api.php on the board host
    QString forumUrl(const QString &script) const; // zorv_login.php, zorv_commit.php, ...
    QString bbsApiUrl(const QString &script) const; // zorv_commit.php, ... on the API host
    QString portalHost() const;          // the host the reachability probe names

    // Any address of the group, rebased when QIYU_SERVER_BASE is set.
    QString rebased(const QString &url) const;

    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value); // tests
    void reset(); // back to defaults + environment

    // Limits of every server exchange (settings JSON_REPLY_LIMIT_BYTES, PICTURE_REPLY_LIMIT_BYTES,
    // REQUEST_TOTAL_TIMEOUT_MS): 16 MiB, 32 MiB and 60 s unless configured. An article's video
    // (VIDEO_REPLY_LIMIT_BYTES, VIDEO_TOTAL_TIMEOUT_MS): 1 GiB and an hour; its fetch gives up
    // after VIDEO_QUIET_TIMEOUT_MS (60 s) in which no new byte came, however often it tries.
    qint64 jsonReplyLimitBytes() const;
    qint64 pictureReplyLimitBytes() const;
    int requestTotalTimeoutMs() const;
    qint64 videoReplyLimitBytes() const;
    int videoTotalTimeoutMs() const;
    int videoQuietTimeoutMs() const;

    QString boardToken() const { return value(QStringLiteral("BOARD_TOKEN")); }
    QString contentVersion() const { return QStringLiteral("3.9"); }
    QString boardVersion() const { return QStringLiteral("2"); }

    // Pages that may ask the script bridge for the signed-in user and act for the app (share,
    // download, open screens): the configured TRUSTED_PAGES entries (scheme and exact host, no
    // subdomains), and the stand-in server's when the servers are rebased.
    QList<QUrl> trustedPages() const;
    // The page's scheme, host and port are those of one trusted page.
    bool isTrustedPage(const QUrl &page) const;

private:
    AppConfig();
    void load();
    // A positive whole-number setting, or its default.
    qint64 number(const QString &key) const;
    QHash<QString, QString> m_values;
};
