// The app from its start: the launch screen, then the main screen with its four tabs and the
// side menu, on the manual clock. Screenshots go to build/test-output for a look.
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ViewTag.h"
#include "shell/LeftViewController.h"
#include "support/AppTest.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ProcessWatch.h"

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <unistd.h>

namespace {

class LaunchTest : public AppTest
{
};

TEST_F(LaunchTest, LaunchScreenThenTheTabs)
{
    // Not the first run, so no first-run hint dims the news home.
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launch();
    ASSERT_TRUE(qobject_cast<ADViewController *>(delegate->getWindow()->rootViewController()));
    const QImage start = shoot(QStringLiteral("launch-1-start.png"));
    EXPECT_EQ(start.size(), QSize(320, 568));
    const QColor sky = start.pixelColor(20, 20);
    EXPECT_LT(sky.red(), sky.blue()); // the start picture, not a blank window

    clock.advance(ADViewController::NoAdvertMs);
    ASSERT_TRUE(rootNav());
    clock.advance(1000);
    shoot(QStringLiteral("launch-2-fading.png"));
    clock.advance(1000);
    const QImage home = shoot(QStringLiteral("launch-3-news-home.png"));
    // The tab bar's four buttons run from edge to edge.
    const QList<Button *> tabButtons = tabs()->tabButtons();
    ASSERT_EQ(tabButtons.size(), 4);
    int reach = 0;
    for (Button *b : tabButtons) {
        const QRect at(b->mapTo(b->window(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(home.rect().contains(at)) << ViewTag::of(b);
        reach = qMax(reach, at.right());
    }
    EXPECT_EQ(reach, home.width() - 1);
    EXPECT_NE(home.pixelColor(20, 20), sky);

    tabs()->selectedIndex(3);
    shoot(QStringLiteral("launch-4-discover-tab.png"));
    tabs()->selectedIndex(0);
    slider()->showLeftViewController();
    clock.advance(400);
    const QImage menu = shoot(QStringLiteral("launch-5-side-menu.png"));
    EXPECT_EQ(menu.pixelColor(20, 300), slider()->LeftVC()->view()->palette().color(QPalette::Window));
}

// The real program's environment: headless, offline, its data in `data`, a screenshot to `shot`
// 300 ms after the start.
QProcessEnvironment offlineWithScreenshot(const QString &data, const QString &shot)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), data);
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QIYU_OFFLINE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QStringLiteral("300"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The real program, headless: it starts on the launch screen and saves the screenshot it is
// asked for, in the 320 x 568 window unless another screen size is chosen.
TEST(AppProcessTest, StartsOnTheLaunchScreenAndSavesTheRequestedScreenshot)
{
    const struct { const char *screen; QSize window; } cases[] = {
        {nullptr, {320, 568}},
        {"414x736", {414, 736}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen ? c.screen : "default");
        QTemporaryDir data;
        const QString shot = testOutputPath(c.screen ? QStringLiteral("qiyu-process-start-%1.png").arg(QLatin1String(c.screen))
                                                     : QStringLiteral("qiyu-process-start.png"));
        QFile::remove(shot);
        QProcess app;
        QProcessEnvironment env = offlineWithScreenshot(data.path(), shot);
        env.remove(QStringLiteral("QIYU_SCREEN"));
        if (c.screen)
            env.insert(QStringLiteral("QIYU_SCREEN"), QString::fromLatin1(c.screen));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(QIYU_APP_BINARY), {});
        ASSERT_TRUE(app.waitForFinished(60000)) << app.readAllStandardError().toStdString();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.window);
        const QColor sky = image.pixelColor(20, 20);
        EXPECT_LT(sky.red(), sky.blue());
    }
}

// A session bus that takes the app's connection and never answers (a stuck desktop session) does
// not hold up the window: the app asks the bus only on threads of its own. A call on the main
// thread would wait 25 s for such a bus before giving up; the window comes well within that, in
// the app's own time (its waits for a processor on a busy machine left out).
TEST(AppProcessTest, ABusThatNeverAnswersDoesNotDelayTheWindow)
{
    constexpr int kBlockingCallGivesUpMs = 25000;
    QTemporaryDir data;
    QTemporaryDir busFolder;
    const QByteArray busPath = QFile::encodeName(busFolder.filePath(QStringLiteral("bus")));
    // Never accepted: each connection waits in the socket's queue, its greeting unanswered.
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(bus, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(busPath.size()), sizeof address.sun_path);
    std::copy(busPath.begin(), busPath.end(), address.sun_path);
    ASSERT_EQ(::bind(bus, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(bus, 16), 0);

    const QString shot = testOutputPath(QStringLiteral("qiyu-process-silent-bus.png"));
    QFile::remove(shot);
    QProcess app;
    QProcessEnvironment env = offlineWithScreenshot(data.path(), shot);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + QFile::decodeName(busPath));
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(60000));
    ProcessWatch::OwnTime own(app.processId());
    const bool shown = ProcessWatch::waitInOwnTime([&] { return !QImage(shot).isNull(); }, [&] { return own.elapsedMs(); },
                                                   kBlockingCallGivesUpMs - 5000);
    EXPECT_TRUE(shown) << "no window after " << own.elapsedMs() << " ms of its own time";
    // The app did reach for the bus: its connection waits in the queue.
    const int reached = ::accept4(bus, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(reached, 0);
    if (reached >= 0)
        ::close(reached);
    ::close(bus);
    if (!app.waitForFinished(120000))
        app.kill();
    app.waitForFinished(60000);
}

// Started as root without being told to run the page engine without its sandbox, the program says
// why it stops and what to do, and stops (the engine would refuse and leave no window); as any
// other user it starts with the sandbox on.
TEST(AppProcessTest, AsRootItStopsUnlessToldToRunPagesWithoutTheSandbox)
{
    QTemporaryDir data;
    const QString shot = testOutputPath(QStringLiteral("qiyu-process-sandboxed.png"));
    QFile::remove(shot);
    QProcess app;
    QProcessEnvironment env = offlineWithScreenshot(data.path(), shot);
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
    ASSERT_TRUE(app.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(app.readAllStandardError());
    if (::geteuid() == 0) {
        EXPECT_EQ(app.exitCode(), 1);
        EXPECT_TRUE(said.contains(QLatin1String("started as root"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("QTWEBENGINE_DISABLE_SANDBOX=1"))) << said.toStdString();
        EXPECT_FALSE(QFile::exists(shot)) << "it showed a window";
    } else {
        EXPECT_EQ(app.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(QFile::exists(shot));
    }
}

// The processes `app` started, and theirs.
QList<qint64> descendantsOf(qint64 app)
{
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            parents.insert(pid, ProcessWatch::statFields(pid).value(1).toLongLong());
    }
    QList<qint64> found{app};
    for (qsizetype i = 0; i < found.size(); ++i)
        for (auto p = parents.cbegin(); p != parents.cend(); ++p)
            if (p.value() == found.at(i))
                found << p.key();
    found.removeFirst();
    return found;
}

// A process's seccomp mode, as the kernel says in its status: 2 is a filter.
int seccompOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Seccomp:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// Started by an ordinary user (as root, this test starts it as nobody) with every way from
// outside to turn the page engine's sandbox off (the variable at 0, the engine's switch in its
// flags and among the arguments), the program leaves them out, says so, and its pages' renderer
// runs under the engine's seccomp filter.
TEST(AppProcessTest, AnOrdinaryUsersPagesKeepTheSandboxWhateverTheEnvironmentSays)
{
    QTemporaryDir data;
    constexpr uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(QFile::encodeName(data.path()).constData(), nobody, nobody), 0);
    QProcess app;
    QProcessEnvironment env = offlineWithScreenshot(data.path(), QString());
    // Online, to a closed port: the about page's load fails into the engine's own page.
    for (const char *name : {"QIYU_OFFLINE", "QIYU_SCREENSHOT", "QIYU_SCREENSHOT_AFTER_MS", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), data.path());
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("0"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --no-sandbox"));
    app.setProcessEnvironment(env);
    if (root)
        app.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(125);
        });
    app.start(QStringLiteral(QIYU_APP_BINARY), {QStringLiteral("--open"), QStringLiteral("ZorvSZAboutUs"),
                                                 QStringLiteral("--webEngineArgs"), QStringLiteral("--single-process")});
    ASSERT_TRUE(app.waitForStarted());
    const qint64 pid = app.processId();
    // Its renderer comes once the page is shown: a process of the engine's under a filter.
    const bool sandboxed = ProcessWatch::waitUntil([&] {
        for (qint64 p : descendantsOf(pid))
            if (seccompOf(p) == 2)
                return true;
        return app.state() == QProcess::NotRunning;
    }, ProcessWatch::PatienceMs) && app.state() == QProcess::Running;
    QStringList seen;
    for (qint64 p : descendantsOf(pid))
        seen << QStringLiteral("%1: Seccomp %2").arg(p).arg(seccompOf(p));
    app.kill();
    app.waitForFinished();
    const QString said = QString::fromLocal8Bit(app.readAllStandardError());
    EXPECT_TRUE(sandboxed) << seen.join(QStringLiteral(", ")).toStdString() << "\n" << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String("Sandboxing disabled by user"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("left out: QTWEBENGINE_DISABLE_SANDBOX=0, --no-sandbox (QTWEBENGINE_CHROMIUM_FLAGS)")))
        << said.toStdString();
}

} // namespace
