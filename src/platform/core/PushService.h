#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The push-notification service client and the platform's remote-notification registration it
// sits on. The desktop build reaches no push service: it keeps what it was asked in memory (tests
// read it) and never receives a device token, so nothing is registered with a server.
class PushService
{
public:
    enum Type { Badge = 1, Sound = 2, Alert = 4 };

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
};
