/*
 * Shows desktop notifications through the notification service on a bus and calls back when one is
 * clicked or cannot be shown. The bus is connected on a thread of its own, and `notify` requests
 * stay queued until `busSettled` runs on the main thread. `flush` then asks the service's
 * capabilities once, to learn whether bodies are read as markup, before sending the queue. Each
 * Notify answer records the returned id, with the reply's sender and the click callback, in
 * `m_shown`. ActionInvoked and NotificationClosed signals that arrive before that answer are held
 * in `m_early` and replayed once it comes.
 */
#include "platform/desktop/DesktopNotifications.h"

#include "platform/core/ShownText.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <thread>

namespace {
// The instance `current()` returns; set only by `setCurrent`, and cleared when that instance is
// destroyed.
DesktopNotifications *g_current = nullptr;
}

DesktopNotifications::DesktopNotifications(QObject *parent)
    : DesktopNotifications([] { return QDBusConnection::sessionBus(); }, parent)
{
}

DesktopNotifications::DesktopNotifications(std::function<QDBusConnection()> connectBus, QObject *parent)
    : QObject(parent)
{
    // Connecting (and subscribing, which asks the bus who owns the service's name) may take as
    // long as the bus does: never on the main thread. The thread hands the connection back
    // through the listener, which lives on the main thread from then on; should this object be
    // gone by then, the listener goes too.
    QPointer<DesktopNotifications> self(this);
    QThread *home = thread();
    // The thread is detached and keeps only a QPointer to this object, which is checked on the
    // main thread, where the object lives, before it is used.
    std::thread([connectBus = std::move(connectBus), self, home] {
        const QDBusConnection bus = connectBus();
        // The listener is made even when the bus failed to connect, so `busSettled` still runs and
        // marks the object settled; every queued notification is then reported unavailable by
        // `send`.
        auto *listener = new DesktopNotificationsListener;
        if (bus.isConnected()) {
            const QString service = QString::fromLatin1(Service);
            const QString path = QString::fromLatin1(Path);
            const QString interface = QString::fromLatin1(Interface);
            // Only the owner of the service's name is heard.
            QDBusConnection(bus).connect(service, path, interface, QStringLiteral("ActionInvoked"), listener,
                                         SLOT(actionInvoked(uint,QString,QDBusMessage)));
            QDBusConnection(bus).connect(service, path, interface, QStringLiteral("NotificationClosed"), listener,
                                         SLOT(notificationClosed(uint,uint,QDBusMessage)));
        }
        // The listener was created on the worker thread; moving it to the object's thread makes
        // the queued lambda below run on the main thread.
        listener->moveToThread(home);
        QMetaObject::invokeMethod(
            listener,
            [self, bus, listener] {
                if (self)
                    self->busSettled(bus, listener);
                else
                    listener->deleteLater();
            },
            Qt::QueuedConnection);
    }).detach();
}

DesktopNotifications::~DesktopNotifications()
{
    if (g_current == this)
        g_current = nullptr;
}

DesktopNotifications *DesktopNotifications::current() { return g_current; }

void DesktopNotifications::setCurrent(DesktopNotifications *notifications) { g_current = notifications; }

void DesktopNotifications::busSettled(const QDBusConnection &bus, DesktopNotificationsListener *listener)
{
    // As this object's child, the listener is destroyed with it and its signals stop with it.
    listener->setParent(this);
    connect(listener, &DesktopNotificationsListener::invoked, this, &DesktopNotifications::actionInvoked);
    connect(listener, &DesktopNotificationsListener::closed, this, &DesktopNotifications::notificationClosed);
    m_bus = bus;
    m_settled = true;
    flush();
}

void DesktopNotifications::notify(const QString &title, const QString &body, std::function<void()> activated,
                                  std::function<void()> unavailable)
{
    m_waiting.push_back(Asked{title, body, std::move(activated), std::move(unavailable)});
    flush();
}

void DesktopNotifications::flush()
{
    // While the capabilities are being asked, new requests stay queued; the answer's handler sends
    // them.
    if (!m_settled || m_waiting.empty() || m_markup == Markup::Asking)
        return;
    // A connected bus with unknown markup asks first. A disconnected bus falls through, and `send`
    // reports each request as unavailable.
    if (m_bus.isConnected() && m_markup == Markup::Unknown) {
        askCapabilities();
        return;
    }
    // The queue is moved out before sending because an `unavailable` callback may call `notify`
    // again and push onto `m_waiting` while this loop runs.
    std::vector<Asked> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (Asked &asked : waiting)
        send(std::move(asked), m_markup == Markup::Read);
}

void DesktopNotifications::askCapabilities()
{
    m_markup = Markup::Asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                             QString::fromLatin1(Interface), QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            // No answer to hold for the run (no service yet): asked again with the next
            // notification; these go out escaped, as a service that reads markup needs.
            m_markup = Markup::Unknown;
            std::vector<Asked> waiting = std::move(m_waiting);
            m_waiting.clear();
            for (Asked &asked : waiting)
                send(std::move(asked), true);
            return;
        }
        // For example, an answer of ["body", "body-markup", "actions"] gives Read, and bodies are
        // then sent HTML-escaped.
        m_markup = reply.value().contains(QStringLiteral("body-markup")) ? Markup::Read : Markup::Plain;
        flush();
    });
}

void DesktopNotifications::send(Asked asked, bool markup)
{
    if (!m_bus.isConnected()) {
        if (asked.unavailable)
            asked.unavailable();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Interface), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(DesktopEntry)}};
    // A server's text, cut as a screen shows it; markup it holds is shown as its characters.
    const QString body = ShownText::bounded(asked.body);
    // The arguments follow Notify's order. The actions list pairs the key "default" with its
    // label, and `actionInvoked` acts only on "default".
    call << asked.title                            // app_name
         << uint(0)                                // replaces_id
         << QString::fromLatin1(IconName)          // app_icon
         << asked.title                            // summary
         << (markup ? body.toHtmlEscaped() : body) // body
         << QStringList{QStringLiteral("default"), QStringLiteral("查看")}
         << hints
         << int(-1);                               // expire_timeout: the service's own
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Counts Notify calls still without an answer; `heldForItsAnswer` holds signals only while
    // this is above zero.
    ++m_unanswered;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, activated = std::move(asked.activated), unavailable = std::move(asked.unavailable)](
                QDBusPendingCallWatcher *w) {
                w->deleteLater();
                --m_unanswered;
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    if (unavailable)
                        unavailable();
                } else {
                    // The owner is the unique name that sent the reply; only signals from that
                    // sender act on this id.
                    m_shown[reply.value()] = Shown{reply.reply().service(), activated};
                }
                // What the service said of an id before this answer was read is heard now.
                std::vector<Early> early = std::move(m_early);
                m_early.clear();
                for (const Early &e : early) {
                    if (e.action.isNull())
                        notificationClosed(e.id, e.sender);
                    else
                        actionInvoked(e.id, e.action, e.sender);
                }
            });
}

bool DesktopNotifications::heldForItsAnswer(uint id, const QString &action, const QString &sender)
{
    // A signal is not held when its id is already known, when no Notify awaits an answer, or when
    // MostEarly signals are already held. It is then handled at once, and an unknown id does
    // nothing.
    if (m_shown.count(id) || m_unanswered == 0 || m_early.size() >= MostEarly)
        return false;
    m_early.push_back(Early{id, action, sender});
    return true;
}

void DesktopNotifications::actionInvoked(uint id, const QString &action, const QString &sender)
{
    // A held entry with a null action is replayed as a close, so a null action is stored as a
    // non-null string and still replays as an action.
    if (heldForItsAnswer(id, action.isNull() ? QStringLiteral("") : action, sender))
        return;
    const auto it = m_shown.find(id);
    if (it == m_shown.end() || it->second.owner != sender || action != QLatin1String("default"))
        return;
    // Taking the callback and erasing the entry before calling it means a repeated ActionInvoked
    // for the same id finds nothing, and the callback runs at most once even if it calls back into
    // this object.
    const std::function<void()> activated = std::move(it->second.activated);
    m_shown.erase(it);
    if (activated)
        activated();
}

void DesktopNotifications::notificationClosed(uint id, const QString &sender)
{
    if (heldForItsAnswer(id, QString(), sender))
        return;
    // A close from a sender other than the one that answered Notify leaves the entry in place.
    const auto it = m_shown.find(id);
    if (it != m_shown.end() && it->second.owner == sender)
        m_shown.erase(it);
}
