#include "platform/core/AppConfig.h"

#include "platform/core/WebAddress.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace {
struct Default { const char *key; const char *value; };
// The group's production servers. The board's application token and the partner-page code
// affixes are shipped with the client; they stay settings so a deployment can rotate them.
const Default kDefaults[] = {
    {"API_BASE", "https://app.luzhouchenkan.com"},
    {"CONTENT_SCRIPT_PATH", "/app/mobile/zorvpush.php"},
    {"BOARD_BASE", "https://wz.luzhouchenkan.com"},
    {"BOARD_SCRIPT_PATH", "/api.php"},
    {"FORUM_BASE", "https://bbs.luzhouchenkan.com"},
    {"FORUM_PATH", "/api/mobile/"},
    // The forum's comment and account scripts on the API host.
    {"BBS_API_PATH", "/app/mobile/bbsapi/"},
    {"PORTAL_HOST", "www.luzhouchenkan.com"},
    {"PORTAL_DOMAIN", "luzhouchenkan.com"},
    {"BOARD_TOKEN", "rudoMintGap"},
    {"PAGE_CODE_PREFIX", ""},
    {"PAGE_CODE_SUFFIX", ""},
    // Pages that may learn who the reader is: scheme and exact host (and port when written) of
    // each, comma-separated. No subdomains: every host is named.
    {"TRUSTED_PAGES", "https://www.luzhouchenkan.com,https://m.luzhouchenkan.com"},
    // The desktop's photo library and album; empty means the user's pictures folder.
    {"PICTURES_DIR", ""},
    // The board's notice on department replies, linked from a board item's reply header.
    {"REPLY_NOTICE_URL", "http://wz.luzhouchenkan.com/notice/reply.html"},
    // The analytics and sharing application key and the sharing partners' credentials.
    {"ANALYTICS_KEY", "7f3e90c1d4b2a8e6f0c19d57"},
    {"WECHAT_APP_ID", "wx4b7e21d9f0c8a153"},
    {"WECHAT_APP_SECRET", "9e4d7a02b6f1c3e85d0a7f4b2c9e6d18"},
    {"QQ_APP_ID", "3857402918"},
    {"QQ_APP_KEY", "5f1b8e3d0c6a9f2e7b4d1a8c3e6f0b95"},
    {"SHARE_RETURN_URL", "http://www.luzhouchenkan.com/jump.html"},
    {"APP_VERSION", "3.9.0"},
    // Account pages: the mobile web host (about, privacy), the product web host (download page)
    // and the service number for forgotten passwords.
    {"MOBILE_WEB_BASE", "https://m.luzhouchenkan.com"},
    {"PRODUCT_WEB_BASE", "https://www.luzhouchenkan.com"},
    {"SERVICE_PHONE", "400-000-0000"},
    // The e-paper's content-management host and the application-recommendation host.
    {"CMS_WEB_BASE", "https://epaper.luzhouchenkan.com"},
    {"RECOMMEND_BASE", "https://tj.luzhouchenkan.com"},
    // The app store's version lookup (GET with the app's store id as `id`) and the app's store
    // page. The desktop build has no store: empty means no check.
    {"STORE_LOOKUP_URL", ""},
    {"STORE_APP_ID", "1031287456"},
    {"STORE_PAGE_URL", ""},
    // Limits of every server exchange: the decoded bytes a JSON reply and a picture may have,
    // and the total time one exchange may take (besides its idle limit).
    {"JSON_REPLY_LIMIT_BYTES", "16777216"},
    {"PICTURE_REPLY_LIMIT_BYTES", "33554432"},
    {"REQUEST_TOTAL_TIMEOUT_MS", "60000"},
    {"VIDEO_REPLY_LIMIT_BYTES", "1073741824"},
    {"VIDEO_TOTAL_TIMEOUT_MS", "3600000"},
    {"VIDEO_QUIET_TIMEOUT_MS", "60000"},
    // The data the video process may hold, in megabytes (at most 600).
    {"VIDEO_MEMORY_MB", "600"},
};
}

AppConfig &AppConfig::instance()
{
    static AppConfig config;
    return config;
}

AppConfig::AppConfig() { load(); }

void AppConfig::load()
{
    m_values.clear();
    for (const auto &d : kDefaults) {
        const QString key = QString::fromLatin1(d.key);
        const QByteArray env = qgetenv(QByteArray("QIYU_") + d.key);
        m_values.insert(key, env.isNull() ? QString::fromUtf8(d.value) : QString::fromUtf8(env));
    }
}

void AppConfig::reset() { load(); }

QString AppConfig::value(const QString &key) const { return m_values.value(key); }

void AppConfig::setValue(const QString &key, const QString &value) { m_values.insert(key, value); }

qint64 AppConfig::number(const QString &key) const
{
    bool ok = false;
    const qint64 configured = value(key).trimmed().toLongLong(&ok);
    if (ok && configured > 0)
        return configured;
    // A setting that is no positive number keeps the built-in limit.
    for (const auto &d : kDefaults)
        if (key == QLatin1String(d.key))
            return QByteArray(d.value).toLongLong();
    return 0;
}

qint64 AppConfig::jsonReplyLimitBytes() const { return number(QStringLiteral("JSON_REPLY_LIMIT_BYTES")); }

qint64 AppConfig::pictureReplyLimitBytes() const { return number(QStringLiteral("PICTURE_REPLY_LIMIT_BYTES")); }

qint64 AppConfig::videoReplyLimitBytes() const { return number(QStringLiteral("VIDEO_REPLY_LIMIT_BYTES")); }

int AppConfig::videoTotalTimeoutMs() const
{
    return int(qMin<qint64>(number(QStringLiteral("VIDEO_TOTAL_TIMEOUT_MS")), 24LL * 3600 * 1000));
}

int AppConfig::videoQuietTimeoutMs() const
{
    return int(qMin<qint64>(number(QStringLiteral("VIDEO_QUIET_TIMEOUT_MS")), 24LL * 3600 * 1000));
}

int AppConfig::requestTotalTimeoutMs() const
{
    return int(qMin<qint64>(number(QStringLiteral("REQUEST_TOTAL_TIMEOUT_MS")), 24LL * 3600 * 1000));
}

QString AppConfig::rebased(const QString &url) const
{
    const QByteArray base = qgetenv("QIYU_SERVER_BASE");
    const QString override = m_values.value(QStringLiteral("SERVER_BASE"),
                                            QString::fromUtf8(base));
    if (override.isEmpty())
        return url;
    QUrl target(url);
    const QUrl b(override);
    if (!target.isValid() || !b.isValid())
        return url;
    target.setScheme(b.scheme());
    target.setHost(b.host());
    target.setPort(b.port());
    return target.toString();
}

QString AppConfig::contentScriptUrl() const
{
    return rebased(value(QStringLiteral("API_BASE")) + value(QStringLiteral("CONTENT_SCRIPT_PATH")));
}

QString AppConfig::boardScriptUrl() const
{
    return rebased(value(QStringLiteral("BOARD_BASE")) + value(QStringLiteral("BOARD_SCRIPT_PATH")));
}

QString AppConfig::forumUrl(const QString &script) const
{
    return rebased(value(QStringLiteral("FORUM_BASE")) + value(QStringLiteral("FORUM_PATH")) + script);
}

QString AppConfig::bbsApiUrl(const QString &script) const
{
    return rebased(value(QStringLiteral("API_BASE")) + value(QStringLiteral("BBS_API_PATH")) + script);
}

QString AppConfig::portalHost() const
{
    const QString base = rebased(QStringLiteral("http://") + value(QStringLiteral("PORTAL_HOST")));
    return QUrl(base).host();
}

QList<QUrl> AppConfig::trustedPages() const
{
    QList<QUrl> pages;
    for (const QString &entry : value(QStringLiteral("TRUSTED_PAGES")).split(u',', Qt::SkipEmptyParts)) {
        const QUrl page(entry.trimmed());
        if (WebAddress::isOpenable(page))
            pages << page;
    }
    // A server standing in for the group's (the demo, tests) serves the group's pages too.
    const QString base = m_values.value(QStringLiteral("SERVER_BASE"), QString::fromUtf8(qgetenv("QIYU_SERVER_BASE")));
    const QUrl standIn(base);
    if (WebAddress::isOpenable(standIn))
        pages << standIn;
    return pages;
}

bool AppConfig::isTrustedPage(const QUrl &page) const
{
    if (!WebAddress::isOpenable(page))
        return false;
    const QList<QUrl> pages = trustedPages();
    return std::any_of(pages.cbegin(), pages.cend(), [&](const QUrl &trusted) { return WebAddress::sameOrigin(trusted, page); });
}
