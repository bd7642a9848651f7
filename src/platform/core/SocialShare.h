#pragma once

#include <QString>
#include <QUrl>

// The social-sharing client (WeChat, QQ, Weibo and the rest). On the desktop none of those
// applications is installed and nothing is sent: the client keeps its set-up in memory, answers
// "not installed" and hands no return address to anyone. The credentials it is given stay in
// memory and are never written or logged.
class SocialShare
{
public:
    enum class Platform { WeChat, QQ, Sina };
    enum Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 8 };
    static constexpr int AllOrientations = Portrait | PortraitUpsideDown | LandscapeLeft | LandscapeRight;

    virtual ~SocialShare() = default;

    static SocialShare &current();
    // Installs `share` (not owned); nullptr goes back to the built-in one.
    static void setCurrent(SocialShare *share);

    virtual void setAppKey(const QString &appKey);
    virtual void openLog(bool on);
    virtual void setSupportedOrientations(int orientations);
    virtual void setWXAppId(const QString &appId, const QString &appSecret, const QString &url);
    virtual void setQQWithAppId(const QString &appId, const QString &appKey, const QString &url);
    virtual void setSupportWebView(bool supported);
    virtual bool handleOpenURL(const QUrl &url);
    virtual bool isInstalled(Platform platform) const;

    bool hasAppKey(const QString &key) const { return m_appKey == key; }
    bool logOn() const { return m_log; }
    int supportedOrientations() const { return m_orientations; }
    QString weChatAppId() const { return m_wxId; }
    bool hasWeChatSecret(const QString &secret) const { return m_wxSecret == secret; }
    QString qqAppId() const { return m_qqId; }
    bool hasQQAppKey(const QString &key) const { return m_qqKey == key; }
    QString weChatUrl() const { return m_wxUrl; }
    QString qqUrl() const { return m_qqUrl; }
    bool supportsWebView() const { return m_webView; }
    QList<QUrl> handledUrls() const { return m_handled; }

private:
    QString m_appKey;
    bool m_log = true;
    int m_orientations = Portrait;
    QString m_wxId, m_wxSecret, m_wxUrl;
    QString m_qqId, m_qqKey, m_qqUrl;
    bool m_webView = false;
    QList<QUrl> m_handled;
};
