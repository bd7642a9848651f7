#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class DesktopNotificationsListener;

// What the app tells the reader while its window is minimised or behind another one, shown by the
// desktop's notification service (org.freedesktop.Notifications on the session bus): a title, a
// text and the app's icon ("qiyu", the icon the desktop entry names), with a default action; the
// desktop entry's name tells the service which program sends it.
// Nothing here waits on the bus: the connection is made on a thread of its own (what is asked to
// show meanwhile goes out once it stands), and the service's answers come back as they come.
// Only the connection that answered a Notify with an id is heard about that id: signals anyone
// else on the bus sends are dropped.
// The body is what a screen may show of a text (`ShownText`), escaped only where the service reads
// markup in it: the service is asked what it reads (GetCapabilities) with the first notification,
// and its answer holds for the run.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";
    static constexpr const char *Interface = "org.freedesktop.Notifications";
    static constexpr const char *IconName = "qiyu";
    static constexpr const char *DesktopEntry = "com.luzhouchenkan.qiyu";

    // On the session bus.
    explicit DesktopNotifications(QObject *parent = nullptr);
    // On the bus `connectBus` gives; it runs on a thread of its own.
    explicit DesktopNotifications(std::function<QDBusConnection()> connectBus, QObject *parent = nullptr);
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

private:
    struct Asked
    {
        QString title;
        QString body;
        std::function<void()> activated;
        std::function<void()> unavailable;
    };
    struct Shown
    {
        QString owner; // the unique name of the connection that answered the Notify
        std::function<void()> activated;
    };

    enum class Markup { Unknown, Asking, Read, Plain };

    void busSettled(const QDBusConnection &bus, DesktopNotificationsListener *listener);
    void flush();
    void askCapabilities();
    void send(Asked asked, bool markup);
    void actionInvoked(uint id, const QString &action, const QString &sender);
    void notificationClosed(uint id, const QString &sender);
    // Keeps a signal about an id not known yet while a Notify answer is unread; whether it did.
    bool heldForItsAnswer(uint id, const QString &action, const QString &sender);

    // A signal about an id whose Notify answer the app has not read yet: the service answers
    // first, but a busy main thread may take the signal from its queue before the answer.
    struct Early
    {
        uint id;
        QString action; // null: the notification was closed
        QString sender;
    };
    static constexpr std::size_t MostEarly = 16;

    bool m_settled = false;
    Markup m_markup = Markup::Unknown;
    QDBusConnection m_bus{QString()};
    std::vector<Asked> m_waiting;       // asked before the bus stood, or before the service said what it reads
    std::map<uint, Shown> m_shown;      // what activating each notification does
    int m_unanswered = 0;               // Notify calls whose answer has not been read
    std::vector<Early> m_early;         // signals held until those answers are read
};

// Hears the service's signals with who sent each; made on the thread that connects to the bus.
class DesktopNotificationsListener : public QObject
{
    Q_OBJECT
public slots:
    void actionInvoked(uint id, const QString &action, const QDBusMessage &message)
    {
        emit invoked(id, action, message.service());
    }
    void notificationClosed(uint id, uint, const QDBusMessage &message) { emit closed(id, message.service()); }

signals:
    void invoked(uint id, const QString &action, const QString &sender);
    void closed(uint id, const QString &sender);
};
