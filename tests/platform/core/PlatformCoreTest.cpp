/*
 * Covers shared services: preferences and property-list files, a scheduler driven by hand,
 * watching for the network's return, dispatch queues, notifications, device identifiers and server
 * addresses. Timed tests install a ManualScheduler with Scheduler::setCurrent and clear it at the
 * end, so delays and repeats run only when the test advances the clock. Dispatch tests call
 * Dispatch::drain so that queued work has run before results are checked. Tests that touch files
 * open a FreshDataFolder, whose path holds Preferences.json and Identifiers.json.
 */
#include "platform/core/AppConfig.h"
#include "platform/core/DataFolders.h"
#include "platform/core/DeviceIdentifiers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Reachability.h"
#include "platform/core/Scheduler.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

TEST(Preferences, TypedValuesSurviveAReload)
{
    FreshDataFolder data;
    auto &prefs = Preferences::instance();
    prefs.setValue("UserName", QStringLiteral("小林"));
    prefs.setValue("count", 3);
    prefs.setValue("citys", QVariantList{QVariantMap{{"cityid", "2388"}}});
    prefs.setValue("isAppupdate", "1");
    // Reloading rereads the stored values, so what passes below has been written and read back
    // with its type.
    prefs.reload();
    EXPECT_EQ(prefs.string("UserName"), QStringLiteral("小林"));
    EXPECT_EQ(prefs.integer("count"), 3);
    EXPECT_EQ(prefs.list("citys").size(), 1);
    EXPECT_TRUE(prefs.boolean("isAppupdate"));
    prefs.remove("UserName");
    EXPECT_FALSE(prefs.contains("UserName"));
    // A removed key reads as empty text, not as a failure.
    EXPECT_EQ(prefs.string("UserName"), "");
}

TEST(Preferences, RegisteredDefaultsAnswerButAreNotWritten)
{
    FreshDataFolder data;
    auto &prefs = Preferences::instance();
    prefs.registerDefaults({{"UserAgent", "qel-3.1"}});
    EXPECT_EQ(prefs.string("UserAgent"), "qel-3.1");
    prefs.setValue("x", 1);
    QFile f(data.path() + "/Preferences.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The defaults answer reads but are never saved: the file written by the later setValue holds
    // no trace of them.
    EXPECT_FALSE(f.readAll().contains("UserAgent"));
}

TEST(Preferences, BooleanReadingOfText)
{
    struct Case { const char *text; bool value; };
    // By these cases, a leading nonzero number (even after spaces and a minus sign) or a leading Y
    // or T reads true; 0, empty text, N and other words read false.
    const Case cases[] = {{"1", true}, {"Y", true}, {"yes", true}, {"T", true}, {"007", true},
                          {"0", false}, {"", false}, {"N", false}, {"abc", false}, {" -2", true}};
    for (const Case &c : cases)
        EXPECT_EQ(Preferences::textBoolValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(PropertyList, RoundTripAndBadFiles)
{
    FreshDataFolder data;
    const QString path = DataFolders::documentsFile("UserInfo.plist");
    const QVariantMap map{{"UserName", QStringLiteral("读者")}, {"UID", "42"}, {"n", 7}, {"ok", true},
                          {"list", QVariantList{"a", "b"}}};
    ASSERT_TRUE(PropertyList::write(path, map));
    const auto back = PropertyList::read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value("UserName").toString(), QStringLiteral("读者"));
    EXPECT_EQ(back->value("n").toLongLong(), 7);
    EXPECT_EQ(back->value("ok").toBool(), true);
    EXPECT_EQ(back->value("list").toList().size(), 2);
    EXPECT_TRUE(PropertyList::toXml(map).startsWith("<?xml"));
    // A missing file and text that is no plist both give an empty result, not an empty map.
    EXPECT_FALSE(PropertyList::read(DataFolders::documentsFile("missing.plist")));
    EXPECT_FALSE(PropertyList::fromXml("not a plist"));
}

TEST(ManualScheduler, RunsTasksInTimeOrderAndSkipsDeadContexts)
{
    ManualScheduler clock;
    std::vector<int> ran;
    auto *context = new QObject;
    clock.schedule(300, nullptr, [&] { ran.push_back(3); });
    clock.schedule(100, nullptr, [&] { ran.push_back(1); });
    clock.schedule(200, context, [&] { ran.push_back(2); });
    delete context;
    const auto repeating = clock.scheduleRepeating(250, nullptr, [&] { ran.push_back(9); });
    clock.advance(99);
    EXPECT_TRUE(ran.empty());
    clock.advance(1);
    clock.advance(500);
    // Trace: at 100 task 1 runs. The 200 task is skipped because its context was deleted. The
    // repeating task fires at 250, task 3 runs at 300 and the repeat fires again at 500, all
    // before 600.
    EXPECT_EQ(ran, (std::vector<int>{1, 9, 3, 9}));
    EXPECT_EQ(clock.nowMs(), 600);
    clock.cancel(repeating);
    clock.advance(1000);
    EXPECT_EQ(ran.size(), 4u);
    // Every requested delay is recorded in the order it was scheduled, the one with a dead context
    // included; repeats add no new entries.
    EXPECT_EQ(clock.scheduledDelays(), (std::vector<int>{300, 100, 200, 250}));
}

// A watch answers each return of the network once: unreachable then reachable, read at its own
// pace; never for a network that stays, and no more once its context is gone.
TEST(Reachability, AWatchAnswersEachReturnOfTheNetwork)
{
    ManualScheduler clock;
    Scheduler::setCurrent(&clock);
    const struct {
        const char *label;
        bool startsReachable;
        std::vector<bool> readings; // one a watch interval
        std::vector<int> answeredAt; // which readings answer
    } cases[] = {
        {"back once", false, {false, true, true, true}, {1}},
        {"back twice", false, {true, false, false, true}, {0, 3}},
        {"never gone", true, {true, true, true}, {}},
        {"gone, then back", true, {false, true}, {1}},
        {"stays away", false, {false, false, false}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        bool reachable = c.startsReachable;
        Reachability::setProbe([&reachable] { return reachable; });
        auto context = std::make_unique<QObject>();
        int answers = 0;
        Reachability::watchReturn(context.get(), [&answers] { ++answers; });
        std::vector<int> answeredAt;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            reachable = c.readings[i];
            // Stopping one millisecond short, then taking the last millisecond, pins any answer to
            // the reading at that interval's end.
            clock.advance(Reachability::WatchMs - 1);
            const int before = answers;
            clock.advance(1);
            if (answers != before)
                answeredAt.push_back(int(i));
        }
        EXPECT_EQ(answeredAt, c.answeredAt);
        // Gone with its context.
        reachable = false;
        clock.advance(Reachability::WatchMs);
        // The network goes away first so that its return after the context is deleted would be an
        // answer if the watch were still alive.
        context.reset();
        reachable = true;
        const int before = answers;
        clock.advance(Reachability::WatchMs);
        EXPECT_EQ(answers, before);
    }
    // Clears the probe and the scheduler so later tests see neither.
    Reachability::setProbe({});
    Scheduler::setCurrent(nullptr);
}

TEST(Dispatch, GlobalWorkComesBackOnTheMainThread)
{
    ManualScheduler clock;
    Scheduler::setCurrent(&clock);
    bool onMain = false;
    bool delayed = false;
    Dispatch::global([&] {
        Dispatch::main([&] { onMain = Dispatch::isMainThread(); });
        Dispatch::mainAfter(500, [&] { delayed = true; });
    });
    Dispatch::drain();
    EXPECT_TRUE(onMain);
    // Main-thread work runs when drained, but the delayed block waits for the clock to reach 500.
    EXPECT_FALSE(delayed);
    clock.advance(500);
    EXPECT_TRUE(delayed);
    Scheduler::setCurrent(nullptr);
}

// Server exchanges wait; the network pool takes many waiters at once on threads of its own, even
// when Qt's global pool is as small as on a two-processor machine, and hands results back to the
// main thread as the global queue does.
TEST(Dispatch, NetworkPoolHoldsManyWaitersAwayFromTheGlobalPool)
{
    QThreadPool *globalPool = QThreadPool::globalInstance();
    const int before = globalPool->maxThreadCount();
    // Two threads as on a two-processor machine; if network work shared this pool, only two
    // waiters could start.
    globalPool->setMaxThreadCount(2);

    constexpr int Waiters = 12;
    std::atomic<int> started{0}, onGlobal{0};
    std::atomic<bool> release{false};
    std::atomic<int> answered{0};
    for (int i = 0; i < Waiters; ++i)
        Dispatch::network([&] {
            onGlobal += Dispatch::onGlobalPool() ? 1 : 0;
            ++started;
            // Every waiter holds its thread until all of them run at once.
            while (!release.load() && started.load() < Waiters)
                QThread::msleep(1);
            Dispatch::main([&] { answered += Dispatch::isMainThread() ? 1 : 0; });
        });
    bool globalRan = false, globalWasGlobal = false;
    Dispatch::global([&] {
        globalRan = true;
        globalWasGlobal = Dispatch::onGlobalPool();
    });
    QElapsedTimer waited;
    waited.start();
    // Waits up to five seconds for all waiters to be running together.
    while (started.load() < Waiters && waited.elapsed() < 5000)
        QThread::msleep(1);
    const int together = started.load();
    // Released whatever the count, so every waiter ends before drain and before the pool size is
    // restored.
    release = true;
    Dispatch::drain();
    globalPool->setMaxThreadCount(before);

    EXPECT_EQ(together, Waiters);
    EXPECT_EQ(onGlobal.load(), 0);
    EXPECT_EQ(answered.load(), Waiters);
    EXPECT_TRUE(globalRan);
    EXPECT_TRUE(globalWasGlobal);
    EXPECT_FALSE(Dispatch::onGlobalPool()); // the main thread
}

// A waiter that slips onto the global pool stops a debug or test build at once, naming the place
// that queued it; off that pool the same call goes on.
TEST(DispatchDeathTest, WaitingOnTheGlobalPoolStopsTheProgramNamingItsCaller)
{
    // Threads already exist in this process, and the threadsafe style runs the dying code in a
    // fresh run of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Dispatch::global([] { Dispatch::requireOffGlobalPool("a server exchange"); });
            Dispatch::drain();
        },
        "a server exchange on Qt's global pool, queued by .*PlatformCoreTest.cpp:[0-9]+");
    bool wentOn = false;
    // On the network pool the same check lets the work go on.
    Dispatch::network([&] {
        Dispatch::requireOffGlobalPool("a server exchange");
        wentOn = true;
    });
    Dispatch::drain();
    EXPECT_TRUE(wentOn);
}

TEST(Dispatch, BlockForAClosedScreenDoesNothing)
{
    bool ran = false;
    auto *screen = new QObject;
    Dispatch::main([&] { ran = true; }, screen);
    // The context dies before the queue is drained, so the block is dropped unrun.
    delete screen;
    Dispatch::drain();
    EXPECT_FALSE(ran);
}

TEST(NotificationCenter, SenderFilterAndReceiverLifetime)
{
    auto &center = NotificationCenter::instance();
    QObject webA, webB;
    auto *screen = new QObject;
    QStringList heard;
    center.addObserver("getCurrentURL", screen, [&](const Notification &n) {
        heard << n.userInfo.value("url").toString();
    }, &webA);
    center.post("getCurrentURL", &webB, {{"url", "http://b"}});
    center.post("getCurrentURL", &webA, {{"url", "http://a"}});
    EXPECT_EQ(heard, QStringList{"http://a"});
    delete screen;
    center.post("getCurrentURL", &webA, {{"url", "http://a2"}});
    EXPECT_EQ(heard.size(), 1);
    // Deleting the receiver stops delivery and removes the observer entirely.
    EXPECT_EQ(center.observerCount("getCurrentURL"), 0);
}

TEST(DeviceIdentifiers, StableUpperCaseOwnerOnly)
{
    FreshDataFolder data;
    const QString id = DeviceIdentifiers::vendorId();
    // Upper-case hex in the 8-4-4-4-12 grouping.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(id).hasMatch());
    EXPECT_EQ(DeviceIdentifiers::vendorId(), id);
    EXPECT_NE(DeviceIdentifiers::advertisingId(), id);
    Preferences::instance().removeKeys({"UID", "UserName"});
    // Clearing the user's keys leaves the vendor id unchanged.
    EXPECT_EQ(DeviceIdentifiers::vendorId(), id);
    const QFileInfo file(data.path() + "/Identifiers.json");
    // The identifiers file must not be readable by group or others.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(AppConfig, ServerBaseReplacesHostButKeepsPaths)
{
    auto &config = AppConfig::instance();
    config.reset();
    EXPECT_TRUE(config.contentScriptUrl().endsWith("/app/mobile/zorvpush.php"));
    EXPECT_EQ(config.boardToken(), "rudoMintGap");
    config.setValue("SERVER_BASE", "http://127.0.0.1:8080");
    // SERVER_BASE replaces scheme, host and port while each script path stays as it was.
    EXPECT_EQ(config.contentScriptUrl(), "http://127.0.0.1:8080/app/mobile/zorvpush.php");
    EXPECT_EQ(config.boardScriptUrl(), "http://127.0.0.1:8080/api.php");
    EXPECT_EQ(config.forumUrl("zorv_login.php"), "http://127.0.0.1:8080/api/mobile/zorv_login.php");
    EXPECT_EQ(config.portalHost(), "127.0.0.1");
    // Reset so later tests see the default addresses.
    config.reset();
}

}
