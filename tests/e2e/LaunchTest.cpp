// The app from its start: the launch screen, then the main screen with its four tabs and the
// side menu, on the manual clock. Screenshots go to build/test-output for a look.
#include "platform/core/Preferences.h"
#include "shell/LeftViewController.h"
#include "support/AppTest.h"

#include <QProcess>
#include <QTemporaryDir>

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
    EXPECT_EQ(start.size(), QSize(375, 667));
    const QColor sky = start.pixelColor(20, 20);
    EXPECT_LT(sky.red(), sky.blue()); // the start picture, not a blank window

    clock.advance(ADViewController::NoAdvertMs);
    ASSERT_TRUE(rootNav());
    clock.advance(1000);
    shoot(QStringLiteral("launch-2-fading.png"));
    clock.advance(1000);
    const QImage home = shoot(QStringLiteral("launch-3-news-home.png"));
    EXPECT_EQ(home.pixelColor(360, 667 - 3), QColor(240, 240, 240)); // the tab bar, right of its buttons
    EXPECT_NE(home.pixelColor(20, 20), sky);

    tabs()->selectedIndex(3);
    shoot(QStringLiteral("launch-4-discover-tab.png"));
    tabs()->selectedIndex(0);
    slider()->showLeftViewController();
    clock.advance(400);
    const QImage menu = shoot(QStringLiteral("launch-5-side-menu.png"));
    EXPECT_EQ(menu.pixelColor(20, 300), slider()->LeftVC()->view()->palette().color(QPalette::Window));
}

// The real program, headless: it starts on the launch screen and saves the screenshot it is
// asked for.
TEST(AppProcessTest, StartsOnTheLaunchScreenAndSavesTheRequestedScreenshot)
{
    QTemporaryDir data;
    const QString shot = testOutputPath(QStringLiteral("qiyu-process-start.png"));
    QFile::remove(shot);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QIYU_DATA_DIR"), data.path());
    env.insert(QStringLiteral("QIYU_SERVER_BASE"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QIYU_OFFLINE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
    env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QStringLiteral("300"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QIYU_APP_BINARY), {});
    ASSERT_TRUE(app.waitForFinished(60000)) << app.readAllStandardError().toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(375, 667));
    const QColor sky = image.pixelColor(20, 20);
    EXPECT_LT(sky.red(), sky.blue());
}

} // namespace
