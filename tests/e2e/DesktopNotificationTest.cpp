// Pushes while the window is minimised or behind another one show through the desktop's
// notification service; activating one brings the window forward with the push's screen. Against
// a stand-in service on a session bus the test starts, and once against a real one (dunst, on an
// X display of its own).
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Application.h"
#include "platform/core/PushInbox.h"
#include "platform/desktop/DesktopNotifications.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/ProcessWatch.h"
#include "support/PushPayload.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>

namespace {

constexpr int kLimitMs = 60000;

// Turns the event loop until `done` holds or a minute passes; says whether it holds.
bool turnUntil(const std::function<bool()> &done) { return ProcessWatch::waitUntil(done, kLimitMs); }

// Whatever reached `connection` before this is handled: a call to the bus itself comes back after
// it, and its answer is handled after what came before.
bool roundTrip(const QDBusConnection &connection)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
    return turnUntil([&answered] { return answered; }) && !watcher.isError();
}

// A session bus of the test's own: no service starts on demand on it, so a name is there only
// when someone took it.
class PrivateBus
{
public:
    PrivateBus()
    {
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_dir.path())
                         .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(kLimitMs))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kLimitMs)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(kLimitMs);
    }
    QString address() const { return m_address; }
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

struct NotifyCall
{
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// The desktop's notification service as the app sees it: it keeps what it was asked to show
// and can say a notification was activated.
class StandInNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit StandInNotificationService(QDBusConnection bus,
                                        QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")})
        : m_bus(std::move(bus))
        , m_capabilities(std::move(capabilities))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
        m_registered = m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    bool registered() const { return m_registered; }
    std::vector<NotifyCall> calls;
    int capabilitiesAsked = 0;
    // A reader quicker than the app: each notification is activated as it shows, the signal
    // going out before the answer to Notify.
    bool activatedBeforeItsAnswer = false;

    void activate(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        m_bus.send(signal);
    }

public slots:
    uint Notify(const QString &appName, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.push_back({appName, icon, summary, body, actions, hints});
        const uint id = uint(calls.size()) + 40; // the service's ids are its own
        if (activatedBeforeItsAnswer) {
            setDelayedReply(true);
            activate(id);
            m_bus.send(message().createReply(id));
        }
        return id;
    }
    QStringList GetCapabilities()
    {
        ++capabilitiesAsked;
        return m_capabilities;
    }

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    bool m_registered = false;
};

enum class Window { Minimised, Behind, InFront };

class DesktopNotificationTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Application::instance().setApplicationState(Application::State::Active);
        startServer();
        ASSERT_FALSE(bus.address().isEmpty());
        inbox = std::make_unique<PushInbox>(inboxDir.path() + QStringLiteral("/inbox"));
        PushService::setCurrent(inbox.get());
        notifications = std::make_unique<DesktopNotifications>([app = bus.connect(QStringLiteral("app"))] { return app; });
        DesktopNotifications::setCurrent(notifications.get());
    }
    void TearDown() override
    {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        delete other;
        DesktopNotifications::setCurrent(nullptr);
        AppTest::TearDown();
        Application::instance().setApplicationState(Application::State::Active); // as the next test starts
        inbox.reset();
        notifications.reset();
    }

    void putWindow(Window where)
    {
        AppWindow *window = delegate->getWindow();
        switch (where) {
        case Window::Minimised:
            window->showMinimized();
            ASSERT_TRUE(turnUntil([] { return Application::instance().applicationState() == Application::State::Background; }));
            break;
        case Window::Behind:
            other = new QWidget;
            other->resize(200, 200);
            other->show();
            other->activateWindow();
            ASSERT_TRUE(turnUntil([this] { return QApplication::activeWindow() == other; }));
            break;
        case Window::InFront:
            window->activateWindow();
            ASSERT_TRUE(turnUntil([window] { return window->isActiveWindow(); }));
            break;
        }
    }

    QString pageUrl() const { return server->baseUrl() + QStringLiteral("/demo/advert/festival.html"); }
    void pushIntoInbox()
    {
        dropPayload(inbox->folder(), QStringLiteral(R"({"aps":{"alert":"鹭洲海鲜节开幕"},"type":6,"url":"%1"})")
                                         .arg(pageUrl())
                                         .toUtf8());
        clock.advance(PushInbox::PollMs);
    }
    ZaravevViewController *pushedPage() const
    {
        return qobject_cast<ZaravevViewController *>(rootNav()->presentedViewController());
    }
    void settlePresent() { clock.advance(AppDelegate::PushRouteDelayMs + ViewController::PresentMs); }

    PrivateBus bus;
    QTemporaryDir inboxDir;
    std::unique_ptr<PushInbox> inbox;
    std::unique_ptr<DesktopNotifications> notifications;
    QPointer<QWidget> other;
};

struct WindowCase
{
    const char *name;
    Window window;
};

class OutsideTheWindow : public DesktopNotificationTest, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P(OutsideTheWindow, APushShowsOneNotificationAndActivatingItOpensItsScreenInFront)
{
    StandInNotificationService service(bus.connect(QStringLiteral("service")));
    ASSERT_TRUE(service.registered());
    launchToMainScreen();
    putWindow(GetParam().window);

    pushIntoInbox();
    ASSERT_TRUE(turnUntil([&] { return !service.calls.empty(); }));
    ASSERT_EQ(service.calls.size(), 1u);
    const NotifyCall &shown = service.calls.front();
    EXPECT_EQ(shown.summary, QStringLiteral("栖屿"));
    EXPECT_EQ(shown.appName, QStringLiteral("栖屿"));
    EXPECT_EQ(shown.body, QStringLiteral("鹭洲海鲜节开幕"));
    EXPECT_EQ(shown.icon, QStringLiteral("qiyu"));
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.luzhouchenkan.qiyu"));
    EXPECT_EQ(shown.actions.value(0), QStringLiteral("default"));
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty()); // the window does not ask as well
    settlePresent();
    EXPECT_FALSE(pushedPage()); // nothing opens until the reader says so

    service.activate(41);
    AppWindow *window = delegate->getWindow();
    ASSERT_TRUE(turnUntil([window] { return !window->isMinimized() && window->isActiveWindow(); }));
    settlePresent();
    ZaravevViewController *page = pushedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->urllink, pageUrl());
    EXPECT_EQ(Application::instance().applicationState(), Application::State::Active);
    EXPECT_EQ(service.calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, OutsideTheWindow,
                         ::testing::Values(WindowCase{"Minimised", Window::Minimised}, WindowCase{"Behind", Window::Behind}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesktopNotificationTest, InFrontTheAlertAsksAndNoNotificationShows)
{
    StandInNotificationService service(bus.connect(QStringLiteral("service")));
    ASSERT_TRUE(service.registered());
    launchToMainScreen();
    putWindow(Window::InFront);
    pushIntoInbox();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    EXPECT_EQ(AlertView::visibleAlerts().first()->message(), QStringLiteral("鹭洲海鲜节开幕  <<查看详情"));
    // What the app asks next reaches the service after anything the push made it ask.
    notifications->notify(QStringLiteral("after"), QString(), {}, {});
    ASSERT_TRUE(turnUntil([&] { return !service.calls.empty(); }));
    ASSERT_TRUE(roundTrip(QDBusConnection(QStringLiteral("app"))));
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls.front().summary, QStringLiteral("after"));
}

// Anyone on the session bus can send the service's signals; only the service's are heard.
TEST_F(DesktopNotificationTest, AForgedActivationOpensNothing)
{
    StandInNotificationService service(bus.connect(QStringLiteral("service")));
    ASSERT_TRUE(service.registered());
    launchToMainScreen();
    putWindow(Window::Minimised);
    pushIntoInbox();
    ASSERT_TRUE(turnUntil([&] { return !service.calls.empty(); }));
    ASSERT_TRUE(roundTrip(QDBusConnection(QStringLiteral("app")))); // the service's id is the app's now

    QDBusConnection forger = bus.connect(QStringLiteral("forger"));
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    forged << uint(41) << QStringLiteral("default");
    ASSERT_TRUE(forger.send(forged));
    ASSERT_TRUE(roundTrip(forger));                                 // the bus passed it on
    ASSERT_TRUE(roundTrip(QDBusConnection(QStringLiteral("app")))); // and the app handled it
    settlePresent();
    EXPECT_TRUE(delegate->getWindow()->isMinimized());
    EXPECT_FALSE(pushedPage());

    // The service's own activation still opens it.
    service.activate(41);
    ASSERT_TRUE(turnUntil([this] { return !delegate->getWindow()->isMinimized(); }));
    settlePresent();
    EXPECT_TRUE(pushedPage());
}

// A notification activated before the app has read the service's answer to it (a busy app takes
// the signal from its queue first) still opens its screen.
TEST_F(DesktopNotificationTest, AnActivationBeforeTheServicesAnswerOpensItsScreen)
{
    StandInNotificationService service(bus.connect(QStringLiteral("service")));
    ASSERT_TRUE(service.registered());
    service.activatedBeforeItsAnswer = true;
    launchToMainScreen();
    putWindow(Window::Minimised);
    pushIntoInbox();
    ASSERT_TRUE(turnUntil([&] { return !service.calls.empty(); }));
    ASSERT_TRUE(turnUntil([this] { return !delegate->getWindow()->isMinimized(); }));
    settlePresent();
    EXPECT_TRUE(pushedPage());
}

// The bus is connected on a thread of its own, so a bus slow to answer never holds up the main
// thread; what is asked meanwhile shows once it stands.
TEST_F(DesktopNotificationTest, TheBusIsConnectedOffTheMainThreadAndWhatWasAskedMeanwhileShows)
{
    StandInNotificationService service(bus.connect(QStringLiteral("service")));
    ASSERT_TRUE(service.registered());
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    auto connectedOnMainThread = std::make_shared<std::atomic<bool>>(true);
    QThread *mainThread = QThread::currentThread();
    DesktopNotifications slow([released, connectedOnMainThread, mainThread, late = bus.connect(QStringLiteral("late"))] {
        *connectedOnMainThread = QThread::currentThread() == mainThread;
        // Held until the test lets it go (bounded, so that a wrong thread shows as a failure).
        released.wait_for(std::chrono::milliseconds(ProcessWatch::PatienceMs));
        return late;
    });
    slow.notify(QStringLiteral("meanwhile"), QStringLiteral("鹭洲"), {}, {});
    release.set_value();
    ASSERT_TRUE(turnUntil([&] { return !service.calls.empty(); }));
    EXPECT_EQ(service.calls.front().summary, QStringLiteral("meanwhile"));
    EXPECT_FALSE(connectedOnMainThread->load());
}

// The body is a server's text: cut to what a screen shows of one, and escaped only for a service
// that reads markup in it (it says so when asked, once for the run), so that the reader sees its
// characters either way.
struct BodyCase
{
    const char *name;
    bool readsMarkup;
};

class NotificationBody : public DesktopNotificationTest, public ::testing::WithParamInterface<BodyCase>
{
};

TEST_P(NotificationBody, IsCutAsAScreenShowsItAndEscapedOnlyWhereMarkupIsRead)
{
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    if (GetParam().readsMarkup)
        capabilities << QStringLiteral("body-markup");
    StandInNotificationService service(bus.connect(QStringLiteral("service")), capabilities);
    ASSERT_TRUE(service.registered());
    const QString head = QStringLiteral("<b>台风</b> & \"暴雨\" ");
    const QString longAlert = head + QString(3000, u'雨');
    const QString shortAlert = QStringLiteral("鹭洲 <i>海鲜节</i> &amp; 开幕");
    notifications->notify(QStringLiteral("栖屿"), longAlert, {}, {});
    notifications->notify(QStringLiteral("栖屿"), shortAlert, {}, {});
    ASSERT_TRUE(turnUntil([&] { return service.calls.size() == 2; }));

    // 2,000 characters, the last of them "…".
    const QString cut = longAlert.left(1999) + QStringLiteral("…");
    const QString escapedHead = QStringLiteral("&lt;b&gt;台风&lt;/b&gt; &amp; &quot;暴雨&quot; ");
    if (GetParam().readsMarkup) {
        EXPECT_EQ(service.calls[0].body, escapedHead + cut.mid(head.size()));
        EXPECT_EQ(service.calls[1].body, QStringLiteral("鹭洲 &lt;i&gt;海鲜节&lt;/i&gt; &amp;amp; 开幕"));
    } else {
        EXPECT_EQ(service.calls[0].body, cut);
        EXPECT_EQ(service.calls[1].body, shortAlert);
    }
    EXPECT_EQ(service.calls[1].summary, QStringLiteral("栖屿"));

    // A later notification goes out as the service said: it is not asked again.
    notifications->notify(QStringLiteral("栖屿"), shortAlert, {}, {});
    ASSERT_TRUE(turnUntil([&] { return service.calls.size() == 3; }));
    EXPECT_EQ(service.calls[2].body, service.calls[1].body);
    EXPECT_EQ(service.capabilitiesAsked, 1);
}

INSTANTIATE_TEST_SUITE_P(Services, NotificationBody,
                         ::testing::Values(BodyCase{"ReadsMarkup", true}, BodyCase{"ReadsPlainText", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Where nobody shows notifications the app does as it always did, and says nothing more: a
// minimised window opens the push's screen, one behind another asks with its alert.
struct WithoutServiceCase
{
    const char *name;
    Window window;
    bool alerts;
    bool opens;
};

class WithoutAService : public DesktopNotificationTest, public ::testing::WithParamInterface<WithoutServiceCase>
{
};

TEST_P(WithoutAService, ThePushIsAnsweredInTheWindowAsBefore)
{
    launchToMainScreen();
    putWindow(GetParam().window);
    pushIntoInbox();
    ASSERT_TRUE(turnUntil([&] { return !AlertView::visibleAlerts().isEmpty() || pushedPage(); }));
    settlePresent();
    EXPECT_EQ(!AlertView::visibleAlerts().isEmpty(), GetParam().alerts);
    EXPECT_EQ(pushedPage() != nullptr, GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Windows, WithoutAService,
                         ::testing::Values(WithoutServiceCase{"Minimised", Window::Minimised, false, true},
                                           WithoutServiceCase{"Behind", Window::Behind, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A real notification service from the desktop: dunst on an X server of its own (Xvfb) and the
// test's session bus. It shows the push; its "action" command activates it.
class X11Display
{
public:
    X11Display()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(kLimitMs))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(kLimitMs)) {
        }
        const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            m_name = u':' + number;
    }
    ~X11Display()
    {
        m_server.kill();
        m_server.waitForFinished(kLimitMs);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

TEST_F(DesktopNotificationTest, DunstShowsThePushOfAMinimisedWindowAndItsActionOpensTheScreen)
{
    X11Display display;
    ASSERT_FALSE(display.name().isEmpty());
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("HOME"), home.path()); // no reader's own settings
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Its notices stay until the test's action takes one: dunst's own 10 s would end the push
    // first on a machine busy enough to take that long between the two.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("dunst")));
    QFile dunstrc(home.filePath(QStringLiteral("dunst/dunstrc")));
    ASSERT_TRUE(dunstrc.open(QIODevice::WriteOnly));
    dunstrc.write("[urgency_low]\n    timeout = 0\n[urgency_normal]\n    timeout = 0\n[urgency_critical]\n    timeout = 0\n");
    dunstrc.close();
    QProcess dunst;
    dunst.setProcessEnvironment(env);
    dunst.start(QStringLiteral("dunst"), {});
    ASSERT_TRUE(dunst.waitForStarted(kLimitMs)) << "dunst: " << dunst.errorString().toStdString();
    QDBusConnection watcher = bus.connect(QStringLiteral("watcher"));
    ASSERT_TRUE(turnUntil([&] {
        return watcher.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    })) << dunst.readAllStandardError().toStdString();
    const auto dunstctl = [&](const QStringList &args) {
        QProcess ctl;
        ctl.setProcessEnvironment(env);
        ctl.start(QStringLiteral("dunstctl"), args);
        ctl.waitForFinished(kLimitMs);
        return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
    };

    launchToMainScreen();
    putWindow(Window::Minimised);
    pushIntoInbox();
    ASSERT_TRUE(turnUntil([&] { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}) == u'1'; }))
        << dunst.readAllStandardError().toStdString();
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    settlePresent();
    EXPECT_FALSE(pushedPage());

    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(turnUntil([&] { return !delegate->getWindow()->isMinimized(); }));
    settlePresent();
    ZaravevViewController *page = pushedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->urllink, pageUrl());
    dunst.kill();
    dunst.waitForFinished(kLimitMs);
}

} // namespace

#include "DesktopNotificationTest.moc"
