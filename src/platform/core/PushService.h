#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The push-notification service client and the platform's remote-notification registration it
// sits on. This base keeps what it was asked in memory (tests read it) and receives nothing by
// itself: tests hand it a device token or a payload with deliverDeviceToken() and
// deliverRemoteNotification(). The desktop app uses PushInbox, which registers with a generated
// token and takes payloads from a folder.
class PushService
{
public:
    enum Type { Badge = 1, Sound = 2, Alert = 4 };

    // The platform's answers, as the app delegate takes them (on the main thread).
    struct Callbacks
    {
        std::function<void()> settingsRegistered;
        std::function<void(const QByteArray &token)> deviceToken;
        std::function<void(const QVariantMap &payload)> remoteNotification;
    };

    virtual ~PushService() = default;

    static PushService &current();
    // Installs `service` (not owned); nullptr goes back to the built-in one.
    static void setCurrent(PushService *service);

    // The service client.
    virtual void registerForRemoteNotificationTypes(int types, const QStringList &categories);
    virtual void setupWithOption(const QVariantMap &launchOptions);
    virtual QString registrationID() const;
    virtual void registerDeviceToken(const QByteArray &token);
    // The platform's side: the user-notification settings, then the remote registration.
    virtual void registerUserNotificationSettings(int types, const QStringList &categories);
    virtual void registerForRemoteNotifications();

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // What the platform sends back: the device token of a registration, a received payload.
    void deliverDeviceToken(const QByteArray &token);
    void deliverRemoteNotification(const QVariantMap &payload);

    // What was asked, in order ("registerForRemoteNotificationTypes", "setupWithOption", ...).
    QStringList calls() const { return m_calls; }
    int registeredTypes() const { return m_types; }
    int settingsTypes() const { return m_settingsTypes; }
    QVariantMap launchOptions() const { return m_launchOptions; }
    QByteArray deviceToken() const { return m_token; }

protected:
    void note(const QString &call) { m_calls << call; }

private:
    QStringList m_calls;
    int m_types = 0;
    int m_settingsTypes = 0;
    QVariantMap m_launchOptions;
    QByteArray m_token;
    Callbacks m_callbacks;
};
