// The app against the stand-in server: the advert fetched on one start shows on the next, then
// the tabs; a push dropped into the inbox asks and opens its screen; the real program does the
// same. Screenshots go to build/test-output.
#include "platform/controllers/AlertView.h"
#include "platform/core/Preferences.h"
#include "platform/core/PushInbox.h"
#include "shell/LeftViewController.h"
#include "shell/ZaravevViewController.h"
#include "support/AppTest.h"
#include "support/PushPayload.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// True when red is above 150 and blue below 120. The pixel at (300, 300) passes on the fetched
// advert and fails on the built-in start picture and on the tabs; a white pixel fails because its
// blue is 255.
bool orange(const QColor &c) { return c.red() > 150 && c.blue() < 120; }

class StartAndPushTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startServer();
    }
    // Alerts still showing are dismissed before the base tear-down runs. The inbox is released
    // only after that tear-down, so the inbox handed to PushService::setCurrent outlives the app
    // that polls it.
    void TearDown() override
    {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        AppTest::TearDown();
        inbox.reset();
    }
    QImage shoot(const QString &name)
    {
        // Pending events run first, so the grab shows the latest paint. The image is saved for a
        // look and also returned for the pixel checks.
        QCoreApplication::processEvents();
        const QImage image = delegate->getWindow()->grab().toImage();
        image.save(testOutputPath(name));
        return image;
    }
    std::unique_ptr<PushInbox> inbox;
};

TEST_F(StartAndPushTest, TheFetchedAdvertShowsOnTheNextStartThenTheTabs)
{
    launch();
    // The advert is fetched on this start, but it is only stored here. Preferences must hold
    // AdImage before the next start can show it.
    Dispatch::drain(); // the fetch of the next advert
    ASSERT_TRUE(Preferences::instance().contains(QStringLiteral("AdImage")));
    EXPECT_EQ(Preferences::instance().integer(QStringLiteral("shareState")), 1);
    // With no advert stored yet, NoAdvertMs plus the fade takes the first start past its advert
    // screen to the root navigation.
    clock.advance(ADViewController::NoAdvertMs + ADViewController::FadeMs);
    ASSERT_TRUE(rootNav());

    // The next start.
    AppWindow::destroy();
    // Old widgets are deleted before a new delegate launches. Preferences are kept, and that is
    // how the stored advert reaches the next start.
    flushDeletes();
    delegate = std::make_unique<AppDelegate>();
    launch();
    auto *advert = qobject_cast<ADViewController *>(delegate->getWindow()->rootViewController());
    ASSERT_TRUE(advert && advert->fullViewButton());
    const QImage shown = shoot(QStringLiteral("advert-1-picture.png"));
    EXPECT_TRUE(orange(shown.pixelColor(300, 300)));
    // Once the picture's time and its fade pass, the tabs replace the advert.
    clock.advance(ADViewController::PictureAdvertMs + ADViewController::FadeMs);
    Dispatch::drain();
    const QImage home = shoot(QStringLiteral("advert-2-tabs.png"));
    EXPECT_FALSE(orange(home.pixelColor(300, 300)));
    // The tab bar, out to the right edge.
    const QWidget *atBar = delegate->getWindow()->childAt(QPoint(home.width() - 3, home.height() - 3));
    EXPECT_TRUE(atBar && (atBar == tabs()->tabbarView() || tabs()->tabbarView()->isAncestorOf(atBar)));

    slider()->showLeftViewController();
    clock.advance(400);
    auto *left = qobject_cast<LeftViewController *>(slider()->LeftVC());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->numberOfRows(left->tableView(), 0), 5);
    EXPECT_TRUE(left->recommendButton()->isVisibleTo(left->view())); // the server allows sharing
    shoot(QStringLiteral("advert-3-left-menu.png"));
}

TEST_F(StartAndPushTest, APayloadDroppedIntoTheInboxOpensItsScreen)
{
    QTemporaryDir dir;
    // The inbox folder lies in a temporary directory, so each run starts empty. It becomes the
    // current push service before launch, so registration sets registrationID.
    inbox = std::make_unique<PushInbox>(dir.path() + QStringLiteral("/inbox"));
    PushService::setCurrent(inbox.get());
    launchToMainScreen();
    QCoreApplication::processEvents(); // the registration's token
    EXPECT_FALSE(Preferences::instance().string(QStringLiteral("registrationID")).isEmpty());

    dropPayload(inbox->folder(), QStringLiteral(R"({"aps":{"alert":"鹭洲海鲜节开幕"},"type":6,"url":"%1/demo/advert/festival.html"})")
                                    .arg(server->baseUrl()).toUtf8());
    // The alert is expected after a single poll interval.
    clock.advance(PushInbox::PollMs);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->message(), QStringLiteral("鹭洲海鲜节开幕  <<查看详情"));
    shoot(QStringLiteral("push-1-alert.png"));
    // Button 1 chooses to view. The page is expected after the push route delay plus the present
    // animation.
    alert->dismissWithClickedButtonIndex(1);
    clock.advance(AppDelegate::PushRouteDelayMs + ViewController::PresentMs);
    auto *page = qobject_cast<ZaravevViewController *>(rootNav()->presentedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->urllink, server->baseUrl() + QStringLiteral("/demo/advert/festival.html"));
    shoot(QStringLiteral("push-2-page.png"));
    // The payload file is removed once the push is taken.
    EXPECT_FALSE(QFile::exists(inbox->folder() + QStringLiteral("/payload.json")));
}

// The real program, twice on one data folder: the first start fetches the advert, the second
// shows it; a push in the inbox brings up its alert.
TEST(StartAndPushProcessTest, ShowsTheFetchedAdvertAndTheInboxPush)
{
    StandInServer server;
    ASSERT_GT(server.start(0), 0);
    QTemporaryDir data;
    const QString inbox = data.path() + QStringLiteral("/inbox");
    // Runs the real binary offscreen against this server's URL, the shared data folder and the
    // inbox, and asks it for a screenshot after afterMs. It waits up to 60 s, expects exit code 0,
    // and returns the screenshot.
    auto run = [&](const QString &shot, int afterMs, const QStringList &args = {}) {
        // Removing the shot first means a picture left by an earlier run cannot pass for this
        // run's; a missing file loads as a null QImage.
        QFile::remove(shot);
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QIYU_DATA_DIR"), data.path());
        env.insert(QStringLiteral("QIYU_SERVER_BASE"), server.baseUrl());
        env.insert(QStringLiteral("QIYU_PUSH_INBOX"), inbox);
        env.insert(QStringLiteral("QIYU_SCREENSHOT"), shot);
        env.insert(QStringLiteral("QIYU_SCREENSHOT_AFTER_MS"), QString::number(afterMs));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(QIYU_APP_BINARY), args);
        EXPECT_TRUE(app.waitForFinished(60000)) << app.readAllStandardError().toStdString();
        EXPECT_EQ(app.exitCode(), 0);
        return QImage(shot);
    };
    const QImage first = run(testOutputPath(QStringLiteral("qiyu-advert-1-first-start.png")), 1500);
    // The first start shows the built-in picture yet still requests get_index_lbo, the advert that
    // the second start then shows in orange.
    EXPECT_FALSE(orange(first.pixelColor(300, 300))); // the built-in start picture
    EXPECT_FALSE(server.requestsFor(QStringLiteral("get_index_lbo")).empty());

    const QImage second = run(testOutputPath(QStringLiteral("qiyu-advert-2-next-start.png")), 1500);
    EXPECT_TRUE(orange(second.pixelColor(300, 300)));

    // The payload is dropped before the third run, which waits 2500 ms so the alert can come up
    // before the shot.
    dropPayload(inbox, R"({"aps":{"alert":"台风今晚登陆"},"type":6,"url":"http://luzhouchenkan.com/"})");
    const QImage asked = run(testOutputPath(QStringLiteral("qiyu-push-alert.png")), 2500);
    EXPECT_FALSE(asked.isNull());
    EXPECT_FALSE(QFile::exists(inbox + QStringLiteral("/payload.json"))); // taken

    // Launched from a push that names an article: the article screen opens and asks for it.
    const auto askedForThePushedArticle = [&] {
        // The first get_news_content request for id 2361014 decides the result by its classid. If
        // there is no such request, the result is false.
        for (const RecordedRequest &r : server.requestsFor(QStringLiteral("get_news_content")))
            if (r.form.value(QStringLiteral("id")) == QLatin1String("2361014"))
                return r.form.value(QStringLiteral("classid")) == QLatin1String("2361");
        return false;
    };
    ASSERT_FALSE(askedForThePushedArticle()); // nothing before opened it
    QFile payload(data.path() + QStringLiteral("/launch.json"));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write(R"({"type":0,"id":"2361014","classid":"2361","url":""})");
    payload.close();
    // 7000 ms gives the run time to pass the advert and request the pushed article before the
    // shot.
    const QImage article = run(testOutputPath(QStringLiteral("qiyu-push-launch-article.png")), 7000,
                               {QStringLiteral("--push"), payload.fileName()});
    EXPECT_FALSE(orange(article.pixelColor(300, 300))); // past the advert
    EXPECT_TRUE(askedForThePushedArticle());
}

} // namespace
