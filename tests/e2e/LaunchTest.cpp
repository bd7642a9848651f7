// The app from its start: the launch screen, then the main screen with its four tabs and the
// side menu, on the manual clock. Screenshots go to build/test-output for a look.
#include "platform/core/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewTag.h"
#include "shell/LeftViewController.h"
#include "support/AppTest.h"

#include <QProcess>
#include <QTemporaryDir>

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

} // namespace
