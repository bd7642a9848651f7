// Pushes while the app runs: registration and the token, the alert of an app in front and its
// delayed opening, an app opened from outside, and payloads that come before the main screen.
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Application.h"
#include "platform/core/Preferences.h"
#include "platform/core/PushInbox.h"
#include "shell/ZaravevViewController.h"
#include "ShellTestSupport.h"
#include "support/AppTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A service that has a registration identifier once it was handed a token.
class ServiceWithId : public PushService
{
public:
    // The identifier is empty until deviceToken holds something, so a registration ID asked for
    // before the first hand-over comes back empty.
    QString registrationID() const override { return deviceToken().isEmpty() ? QString() : QStringLiteral("reg-1"); }
};

// Builds a type-6 payload with the given address. aps.alert is added only when `alert` is valid,
// so passing an invalid QVariant gives a payload with no aps at all.
QVariantMap page(const QString &url, const QVariant &alert = {})
{
    QVariantMap payload{{QStringLiteral("type"), 6}, {QStringLiteral("url"), url}};
    if (alert.isValid())
        payload.insert(QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}});
    return payload;
}

class PushTest : public AppTest
{
protected:
    // Dismissing every visible alert and setting the app Active again keeps one test's alert or
    // Inactive state from reaching the next test.
    void TearDown() override
    {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        Application::instance().setApplicationState(Application::State::Active);
        AppTest::TearDown();
    }
    ZaravevViewController *shownPage() const
    {
        // The pushed page is presented modally on the root navigation. The result is null both
        // before the main screen exists and when nothing is presented.
        return rootNav() ? qobject_cast<ZaravevViewController *>(rootNav()->presentedViewController()) : nullptr;
    }
    AlertView *alert() const
    {
        const auto alerts = AlertView::visibleAlerts();
        // The most recently shown alert is the last one in the list.
        return alerts.isEmpty() ? nullptr : alerts.last();
    }
};

TEST_F(PushTest, TheTokenIsKeptAndHandedToTheService)
{
    ServiceWithId service;
    PushService::setCurrent(&service);
    launch();
    EXPECT_TRUE(service.calls().contains(QStringLiteral("registerForRemoteNotifications"))); // after the settings
    // The first token is saved in Preferences and handed to the service. The service gave its
    // registration ID before it held the token, so none is stored.
    service.deliverDeviceToken(QByteArray("a1b2c3"));
    Preferences &prefs = Preferences::instance();
    EXPECT_EQ(prefs.value(QStringLiteral("deviceToken")).toByteArray(), QByteArray("a1b2c3"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("registrationID"))); // asked before the hand-over: none yet
    EXPECT_EQ(service.deviceToken(), QByteArray("a1b2c3"));

    // At the second token the service already holds the first one, so its registration ID is not
    // empty any more and is stored.
    service.deliverDeviceToken(QByteArray("d4e5f6"));
    EXPECT_EQ(prefs.string(QStringLiteral("registrationID")), QStringLiteral("reg-1"));
    // Reloading shows that the newer token was written to storage and not only kept in memory.
    prefs.reload();
    EXPECT_EQ(prefs.value(QStringLiteral("deviceToken")).toByteArray(), QByteArray("d4e5f6"));
    // `service` is local to this test, so the fixture's service is made current again before
    // `service` is destroyed.
    PushService::setCurrent(&push);
}

struct AlertCase
{
    // The name is used as the suffix of the test's name.
    const char *name;
    QVariant alert; // invalid: no aps at all
    const char *message;
};

class PushAlertText : public PushTest, public ::testing::WithParamInterface<AlertCase>
{
};

TEST_P(PushAlertText, AnAppInFrontAsksFirst)
{
    launchToMainScreen();
    // The badge, set to 3, must come back as 0: with the app in front, delivery clears the badge
    // and shows an alert, and opens no page.
    Application::instance().setApplicationIconBadgeNumber(3);
    push.deliverRemoteNotification(page(QStringLiteral("http://luzhouchenkan.com/p"), GetParam().alert));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), QStringLiteral("要闻推送"));
    EXPECT_EQ(alert()->message(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(alert()->tag(), 10001);
    EXPECT_EQ(alert()->buttonTitle(0), QStringLiteral("忽略"));
    EXPECT_EQ(alert()->buttonTitle(1), QStringLiteral("点击查看"));
    EXPECT_EQ(Application::instance().applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(shownPage());
}

// A non-empty alert text is shown with a fixed suffix. An empty text and a missing aps both fall
// back to the same fixed title with that suffix.
INSTANTIATE_TEST_SUITE_P(Table, PushAlertText,
                         ::testing::Values(AlertCase{"WithText", QStringLiteral("台风今晚登陆"), "台风今晚登陆  <<查看详情"},
                                           AlertCase{"Empty", QString(""), "栖屿推送标题  <<查看详情"},
                                           AlertCase{"NoAps", QVariant(), "栖屿推送标题  <<查看详情"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PushTest, ViewOpensHalfASecondLaterAndIgnoreDoesNothing)
{
    launchToMainScreen();
    push.deliverRemoteNotification(page(QStringLiteral("http://luzhouchenkan.com/1"), QStringLiteral("一")));
    alert()->dismissWithClickedButtonIndex(0); // "忽略"
    // After the first button, even 5 s later no page has opened.
    clock.advance(5000);
    EXPECT_FALSE(shownPage());

    push.deliverRemoteNotification(page(QStringLiteral("http://luzhouchenkan.com/1"), QStringLiteral("一")));
    alert()->dismissWithClickedButtonIndex(1);
    // The page opens 500 ms after the second button, counted from the click: 300 + 199 ms is too
    // early, 300 + 199 + 1 ms is not. The payload delivered in between replaces the one that opens
    // and is kept as the delegate's pushUserInfo.
    clock.advance(300);
    // A second payload before the opening: it is the one opened.
    push.deliverRemoteNotification(page(QStringLiteral("http://luzhouchenkan.com/2"), QStringLiteral("二")));
    clock.advance(199);
    EXPECT_FALSE(shownPage());
    clock.advance(1);
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage()->urllink, QStringLiteral("http://luzhouchenkan.com/2"));
    EXPECT_EQ(shownPage()->pushtype, QStringLiteral("1"));
    EXPECT_EQ(delegate->pushUserInfo().value(QStringLiteral("url")).toString(), QStringLiteral("http://luzhouchenkan.com/2"));
}

TEST_F(PushTest, AnAppOpenedFromOutsideOpensAtOnce)
{
    launchToMainScreen();
    // Inactive stands for an app brought to the front by the push. The page then opens at once,
    // with no alert and no timer.
    Application::instance().setApplicationState(Application::State::Inactive);
    Application::instance().setApplicationIconBadgeNumber(4);
    push.deliverRemoteNotification(page(QStringLiteral("http://luzhouchenkan.com/3")));
    EXPECT_FALSE(alert());
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage()->urllink, QStringLiteral("http://luzhouchenkan.com/3"));

    // Without a type: nothing opens, the badge is cleared.
    rootNav()->dismissViewController(false);
    Application::instance().setApplicationIconBadgeNumber(4);
    // A payload with no type opens nothing and shows no alert, but the badge is still cleared.
    push.deliverRemoteNotification({{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("x")}}}});
    EXPECT_FALSE(alert());
    EXPECT_FALSE(shownPage());
    EXPECT_EQ(Application::instance().applicationIconBadgeNumber(), 0);
}

// The address of a web-page push comes from outside: only a web address opens a page.
TEST_F(PushTest, AWebPagePushOpensWebAddressesOnly)
{
    launchToMainScreen();
    const struct { const char *url; bool opens; } cases[] = {
        {"http://web.example/p", true},
        {"https://web.example/p?id=1", true},
        {"file:///root/.local/share/qiyu/UserInfo.plist", false},
        {"data:text/html,<p>x</p>", false},
        {"javascript:alert(1)", false},
        {"/zorv/page.html", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        // Each case is delivered as if from outside, so its page would open at once. Any page that
        // does open is dismissed, so the next case sees only its own result.
        Application::instance().setApplicationState(Application::State::Inactive);
        push.deliverRemoteNotification(page(QString::fromLatin1(c.url)));
        EXPECT_EQ(bool(shownPage()), c.opens);
        if (shownPage()) {
            EXPECT_EQ(shownPage()->urllink, QString::fromLatin1(c.url));
            rootNav()->dismissViewController(false);
        }
    }
}

TEST_F(PushTest, APayloadBeforeTheMainScreenOpensOnceItStands)
{
    // launch() stops before the main screen, so no root navigation exists and the payload has to
    // be kept until one does.
    launch();
    Application::instance().setApplicationState(Application::State::Inactive);
    push.deliverRemoteNotification(page(QStringLiteral("http://luzhouchenkan.com/early")));
    EXPECT_FALSE(rootNav());
    Application::instance().setApplicationState(Application::State::Active);
    // Once the app is active and ADViewController::NoAdvertMs has passed, the main screen is built
    // and the kept page opens on it. pushDict is emptied at that point.
    clock.advance(ADViewController::NoAdvertMs);
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage()->urllink, QStringLiteral("http://luzhouchenkan.com/early"));
    EXPECT_TRUE(delegate->pushDict().isEmpty());

    // Built once, opened once.
    rootNav()->dismissViewController(false);
    // With pushDict empty, building the main screen again opens nothing.
    delegate->setupMainviewController();
    EXPECT_FALSE(shownPage());
}

TEST_F(PushTest, TheLaunchPushOpensOnceAfterTheAdvert)
{
    const QVariantMap payload = page(QStringLiteral("http://luzhouchenkan.com/launch"));
    // A payload handed in under RemoteNotificationKey at launch opens only after the advert time
    // has passed. Calls to setupMainviewController after that do not open it again.
    launch({{AppDelegate::RemoteNotificationKey, payload}});
    EXPECT_FALSE(rootNav());
    clock.advance(ADViewController::NoAdvertMs);
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage()->urllink, QStringLiteral("http://luzhouchenkan.com/launch"));
    rootNav()->dismissViewController(false);
    clock.advance(1000);
    delegate->setupMainviewController();
    clock.advance(1000);
    EXPECT_FALSE(shownPage());
}

TEST(PushInboxTest, FilesInTheFolderArriveOnceAsPayloads)
{
    ManualScheduler clock;
    Scheduler::setCurrent(&clock);
    QTemporaryDir dir;
    PushInbox inbox(dir.path() + QStringLiteral("/inbox"));
    QList<QVariantMap> received;
    QList<QByteArray> tokens;
    // The callbacks are, in order, an empty first one, the token callback and the payload
    // callback. The token comes only after the event loop runs, as a 32-byte value.
    inbox.setCallbacks({{}, [&](const QByteArray &t) { tokens << t; }, [&](const QVariantMap &p) { received << p; }});
    inbox.registerForRemoteNotifications();
    QCoreApplication::processEvents();
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens[0].size(), 32);
    EXPECT_FALSE(inbox.registrationID().isEmpty());

    auto drop = [&](const QString &name, const QByteArray &bytes) {
        QFile f(inbox.folder() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    drop(QStringLiteral("b.json"), R"({"type":6,"url":"http://x/2"})");
    drop(QStringLiteral("a.json"), R"({"type":"0","id":"5"})");
    // Files are read in name order, so a.json arrives before b.json even though it was written
    // later. Unparseable c.json is removed without being delivered; the .part file is neither read
    // nor removed.
    drop(QStringLiteral("c.json"), "not json");
    drop(QStringLiteral("d.json.part"), R"({"type":1})"); // still being written
    clock.advance(PushInbox::PollMs);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].value(QStringLiteral("id")).toString(), QStringLiteral("5"));
    EXPECT_EQ(received[1].value(QStringLiteral("url")).toString(), QStringLiteral("http://x/2"));
    EXPECT_EQ(QDir(inbox.folder()).entryList(QDir::Files), QStringList{QStringLiteral("d.json.part")});
    // Every file read is removed, so three more polls deliver nothing new.
    clock.advance(PushInbox::PollMs * 3);
    EXPECT_EQ(received.size(), 2);
    Scheduler::setCurrent(nullptr);
}

// Whoever can drop files in the inbox gets no more than a payload read: a link is taken away
// unread, with what it points at left alone, and a file that is or becomes larger than a payload
// can be is refused, also when it grows between the size check and the read.
TEST(PushInboxTest, LinksAndOversizedFilesAreNotRead)
{
    ManualScheduler clock;
    Scheduler::setCurrent(&clock);
    QTemporaryDir dir;
    const QByteArray payload = R"({"type":6,"url":"http://x/secret"})";
    const QString elsewhere = dir.path() + QStringLiteral("/Preferences.json");
    // Spaces after a JSON object keep it valid. payload + padding is therefore a valid object that
    // is larger than MaxPayloadBytes, and only its size can make the inbox refuse it.
    const QByteArray padding(PushInbox::MaxPayloadBytes, ' '); // keeps a JSON object valid

    struct Case {
        const char *name;
        std::function<void(const QString &inboxFile)> drop;
        // The hook runs between the inbox's size check and its read. The growing case appends the
        // padding there, so the file is within the limit when checked and too large when read.
        std::function<void(const QString &)> afterSizeCheck; // none: nothing happens there
        bool delivered;
    };
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const Case cases[] = {
        {"a plain payload", [&](const QString &f) { write(f, payload); }, {}, true},
        {"a link to a file elsewhere", [&](const QString &f) { QFile::link(elsewhere, f); }, {}, false},
        {"larger than a payload", [&](const QString &f) { write(f, payload + padding); }, {}, false},
        {"grows after its size was checked", [&](const QString &f) { write(f, payload); },
         [&](const QString &f) {
             QFile grow(f);
             ASSERT_TRUE(grow.open(QIODevice::Append));
             grow.write(padding);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The link target is rewritten before every case, so each case checks that its own
        // handling of the file left the target's content unchanged.
        ASSERT_TRUE(write(elsewhere, payload));
        PushInbox inbox(dir.path() + QStringLiteral("/inbox"));
        QList<QVariantMap> received;
        inbox.setCallbacks({{}, {}, [&](const QVariantMap &p) { received << p; }});
        inbox.registerForRemoteNotifications();
        const QString file = inbox.folder() + QStringLiteral("/a.json");
        c.drop(file);
        // The hook is set only for this one poll and cleared straight after, because it is static
        // and would otherwise run in the next case.
        PushInbox::setSizeCheckedHook(c.afterSizeCheck);
        clock.advance(PushInbox::PollMs);
        PushInbox::setSizeCheckedHook({});

        EXPECT_EQ(received.size(), c.delivered ? 1 : 0);
        // System is listed besides plain files, so a link left behind in the folder would also
        // count. In every case the folder must end up empty.
        EXPECT_TRUE(QDir(inbox.folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), payload);
    }
    Scheduler::setCurrent(nullptr);
}

} // namespace
