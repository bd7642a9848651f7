#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

// What the app tells the reader while its window is minimised or behind another one, shown by the
// desktop's notification service (org.freedesktop.Notifications on the session bus): a title, a
// text and the app's icon ("qiyu", the icon the desktop entry names), with a default action; the
// desktop entry's name tells the service which program sends it.
// Nothing here waits on the bus: the service's answers come back as they come.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";
    static constexpr const char *Interface = "org.freedesktop.Notifications";
    static constexpr const char *IconName = "qiyu";
    static constexpr const char *DesktopEntry = "com.luzhouchenkan.qiyu";

    explicit DesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DesktopNotifications() override;

    // The one the app shows through; nullptr (the default) where the app shows nothing outside
    // its window.
    static DesktopNotifications *current();
    static void setCurrent(DesktopNotifications *notifications);

    // Asks the service to show `title` and `body`. `activated` runs when the reader activates the
    // notification (its default action); `unavailable` runs instead when no service takes it (no
    // session bus, no service, or the service's error).
    void notify(const QString &title, const QString &body, std::function<void()> activated,
                std::function<void()> unavailable);

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    std::map<uint, std::function<void()>> m_shown; // what activating each notification does
};
