/*
 * The sharing client on the desktop: each setter only stores its arguments in members that the
 * getters in the header read back, and nothing is sent anywhere. current() returns whichever
 * object setCurrent installed, else one built-in object.
 */
#include "platform/core/SocialShare.h"

namespace {
SocialShare *g_currentSocialShare = nullptr;
}

SocialShare &SocialShare::current()
{
    // This object is made on the first call and kept until the app ends; it is returned whenever
    // no object is installed.
    static SocialShare builtIn;
    return g_currentSocialShare ? *g_currentSocialShare : builtIn;
}

void SocialShare::setCurrent(SocialShare *share) { g_currentSocialShare = share; }

void SocialShare::setAppKey(const QString &appKey) { m_appKey = appKey; }

void SocialShare::openLog(bool on) { m_log = on; }

void SocialShare::setSupportedOrientations(int orientations) { m_orientations = orientations; }

void SocialShare::setWXAppId(const QString &appId, const QString &appSecret, const QString &url)
{
    m_wxId = appId;
    m_wxSecret = appSecret;
    m_wxUrl = url;
}

void SocialShare::setQQWithAppId(const QString &appId, const QString &appKey, const QString &url)
{
    m_qqId = appId;
    m_qqKey = appKey;
    m_qqUrl = url;
}

void SocialShare::setSupportWebView(bool supported) { m_webView = supported; }

bool SocialShare::handleOpenURL(const QUrl &url)
{
    // No sharing application can call back on the desktop; the address is not ours to handle.
    m_handled << url;
    // The address is still recorded, duplicates included, so handledUrls() lists every call in
    // order; false tells the caller the address was not handled.
    return false;
}

// Every platform answers false, so callers always take their not-installed path.
bool SocialShare::isInstalled(Platform) const { return false; }
