#include "platform/ui/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace {
DesktopNotifications *g_current = nullptr;
}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // With no bus connection nothing is connected, and notify reports unavailable straight away.
    if (!m_bus.isConnected())
        return;
    const QString path = QString::fromLatin1(Path);
    const QString interface = QString::fromLatin1(Interface);
    // Whoever owns the service's name sends these; the ids say which are ours.
    m_bus.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint,QString)));
    m_bus.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint,uint)));
}

DesktopNotifications::~DesktopNotifications()
{
    // The global pointer is cleared only if this instance is the current one.
    if (g_current == this)
        g_current = nullptr;
}

// current() and setCurrent() share one process-wide pointer and do not take ownership of the
// instance.
DesktopNotifications *DesktopNotifications::current() { return g_current; }

void DesktopNotifications::setCurrent(DesktopNotifications *notifications) { g_current = notifications; }

void DesktopNotifications::notify(const QString &title, const QString &body, std::function<void()> activated,
                                  std::function<void()> unavailable)
{
    if (!m_bus.isConnected()) {
        if (unavailable)
            unavailable();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Interface), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(DesktopEntry)}};
    // The arguments follow the Notify method of the freedesktop notification spec: app name,
    // replaces id (0 means a new one), icon, summary, body, actions as key and label pairs, hints
    // and timeout.
    call << title                                  // app_name
         << uint(0)                                // replaces_id
         << QString::fromLatin1(IconName)          // app_icon
         << title                                  // summary
         << body.toHtmlEscaped()                   // body (services may read markup)
         << QStringList{QStringLiteral("default"), QStringLiteral("查看")}
         << hints
         << int(-1);                               // expire_timeout: the service's own
    // The watcher is parented to this object, so it and its callback go with it.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, activated = std::move(activated), unavailable = std::move(unavailable)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // A successful reply carries the id the service gave the notification.
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    if (unavailable)
                        unavailable();
                    return;
                }
                // The callback is stored only once the id is known. An ActionInvoked for an id
                // that is not yet stored finds nothing.
                m_shown[reply.value()] = activated;
            });
}

void DesktopNotifications::actionInvoked(uint id, const QString &action)
{
    const auto it = m_shown.find(id);
    // Only the default action runs the callback. Unknown ids, such as other programs'
    // notifications, and other actions leave the map unchanged.
    if (it == m_shown.end() || action != QLatin1String("default"))
        return;
    // The entry is moved out and erased before the callback runs, so the callback can call notify
    // without touching this entry.
    const std::function<void()> activated = std::move(it->second);
    m_shown.erase(it);
    if (activated)
        activated();
}

void DesktopNotifications::notificationClosed(uint id, uint)
{
    // The closing reason is ignored, and erasing an id that is not present does nothing.
    m_shown.erase(id);
}
