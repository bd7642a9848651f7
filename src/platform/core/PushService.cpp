/*
 * Holds the process-wide push service: the installed one when set, otherwise a built-in instance.
 * The registration calls record their name in order through note and keep their arguments; only
 * the settings registration answers at once. Device tokens and payloads reach the app only through
 * the deliver methods, which forward to whichever callbacks are set.
 */
#include "platform/core/PushService.h"

namespace {
PushService *g_currentPushService = nullptr;
}

PushService &PushService::current()
{
    // A static instance, so current() always has a service to return.
    static PushService builtIn;
    return g_currentPushService ? *g_currentPushService : builtIn;
}

void PushService::setCurrent(PushService *service) { g_currentPushService = service; }

void PushService::registerForRemoteNotificationTypes(int types, const QStringList &)
{
    m_types = types;
    note(QStringLiteral("registerForRemoteNotificationTypes"));
}

void PushService::setupWithOption(const QVariantMap &launchOptions)
{
    m_launchOptions = launchOptions;
    note(QStringLiteral("setupWithOption"));
}

// The base never registers, so it has no ID.
QString PushService::registrationID() const { return {}; }

void PushService::registerDeviceToken(const QByteArray &token)
{
    m_token = token;
    note(QStringLiteral("registerDeviceToken"));
}

void PushService::registerUserNotificationSettings(int types, const QStringList &)
{
    m_settingsTypes = types;
    note(QStringLiteral("registerUserNotificationSettings"));
    // Answered at once; registerForRemoteNotifications below only records, and a token arrives
    // only through deliverDeviceToken.
    if (m_callbacks.settingsRegistered)
        m_callbacks.settingsRegistered();
}

void PushService::registerForRemoteNotifications() { note(QStringLiteral("registerForRemoteNotifications")); }

void PushService::deliverDeviceToken(const QByteArray &token)
{
    // With no callback set, the token is dropped.
    if (m_callbacks.deviceToken)
        m_callbacks.deviceToken(token);
}

void PushService::deliverRemoteNotification(const QVariantMap &payload)
{
    if (m_callbacks.remoteNotification)
        m_callbacks.remoteNotification(payload);
}
