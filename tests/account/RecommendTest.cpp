/*
 * Tests RecommendViewController on the account test fixture. Its six tagged buttons either share a
 * fixed text and link through ShareSheet (tags 0 to 4) or open a text message through SmsComposer
 * (tag 5). The tests check ShareSheet's recorded requests, the FakeSmsComposer's counters, the
 * alerts shown and the layout at several screen widths. RecommendTest installs the fake composer,
 * counts every social app as installed and clears recorded shares in SetUp, undoing all three in
 * TearDown. The last test checks that YYTJViewController blanks its web view when it goes back.
 */
#include "AccountTest.h"

#include "account/RecommendViewController.h"
#include "account/YYTJViewController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SmsComposer.h"
#include "platform/controllers/SocialApps.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Screen.h"

#include <QLabel>

namespace {

class RecommendTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        SmsComposer::setCurrent(&sms);
        // Every app counts as installed unless a test sets its own check.
        SocialApps::setInstalledCheck([](SocialApps::App) { return true; });
        ShareSheet::clearSentRequests();
    }
    void TearDown() override
    {
        SmsComposer::setCurrent(nullptr);
        SocialApps::setInstalledCheck({});
        ShareSheet::clearSentRequests();
        AccountTest::TearDown();
    }
    RecommendViewController *open()
    {
        // Launches only once, so open() can be called again in the same test, as the back-button
        // test does.
        if (!delegate->isMainScreenBuilt())
            launchToMainScreen();
        auto *screen = new RecommendViewController;
        rootNav()->pushViewController(screen, false);
        return screen;
    }

    FakeSmsComposer sms;
};

TEST_F(RecommendTest, EachButtonSharesToItsOneService)
{
    RecommendViewController *screen = open();
    const QString link = server->baseUrl() + "/app/appIndex.html";
    // Every service gets the same text, two spaces between RecommendText, the link and a fixed
    // suffix; only tag 0 goes without a title and carries the link as defaultUrl instead of url.
    const QString text = RecommendViewController::RecommendText + "  " + link + "  分享自@鹭洲晨刊";
    const struct { int tag; ShareSheet::Service service; bool titled; } cases[] = {
        {0, ShareSheet::Service::Sina, false},
        {1, ShareSheet::Service::WechatSession, true},
        {2, ShareSheet::Service::WechatTimeline, true},
        {3, ShareSheet::Service::QQ, true},
        {4, ShareSheet::Service::Qzone, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        ShareSheet::clearSentRequests();
        ASSERT_TRUE(screen->shareButton(c.tag));
        screen->shareButton(c.tag)->click();
        ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
        const ShareSheet::Request &sent = ShareSheet::sentRequests().first();
        EXPECT_EQ(sent.service, c.service);
        EXPECT_EQ(sent.content.text, text);
        EXPECT_FALSE(sent.content.image.isNull());
        EXPECT_EQ(sent.content.title, c.titled ? RecommendViewController::RecommendText : QString());
        EXPECT_EQ(c.titled ? sent.content.url : sent.content.defaultUrl, link);
        // Sharing goes straight to the service with no sheet left visible; five taps log five
        // ShareRecommend events and never open the composer.
        EXPECT_TRUE(ShareSheet::visibleSheets().isEmpty());
    }
    EXPECT_EQ(sms.shown, 0);
    EXPECT_EQ(analytics.eventCount(QStringLiteral("ShareRecommend")), 5);
}

TEST_F(RecommendTest, ServicesNotOnTheDeviceAreNotOfferedOrSaySo)
{
    // Only QQ counts as installed: tags 1 and 2 are not built, 3 to 5 are, and tag 0 stays but
    // answers a tap with an alert and sends nothing.
    SocialApps::setInstalledCheck([](SocialApps::App app) { return app == SocialApps::App::QQ; });
    RecommendViewController *screen = open();
    EXPECT_TRUE(screen->shareButton(0));
    EXPECT_FALSE(screen->shareButton(1));
    EXPECT_FALSE(screen->shareButton(2));
    EXPECT_TRUE(screen->shareButton(3));
    EXPECT_TRUE(screen->shareButton(4));
    EXPECT_TRUE(screen->shareButton(5));
    // Weibo stays offered; without its program the tap says so.
    screen->shareButton(0)->click();
    EXPECT_TRUE(ShareSheet::sentRequests().isEmpty());
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(lastAlert()->message(), "新浪微博在本设备上不可用");
    closeAlerts();
}

// Drawn for the 320-point screen: there and on the wider ones every button, the code and its
// caption lie inside the window, with the code in the middle and the caption whole.
TEST_F(RecommendTest, ButtonsAndCodeStayInsideAndCentredOnEveryScreen)
{
    // Puts the default size back even when an ASSERT leaves the test early.
    struct Restore { ~Restore() { Screen::setSize(Screen::Default); } } restore;
    for (const QSize size : {Screen::Default, Screen::Medium, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        auto *screen = new RecommendViewController;
        QWidget *v = screen->view();
        ASSERT_EQ(v->width(), size.width());
        const QRect inside(0, 0, size.width(), size.height());
        const char *names[] = {"新浪微博", "微信好友", "微信朋友圈", "腾讯QQ", "QQ空间", "短信"};
        for (int tag = 0; tag < 6; ++tag) {
            SCOPED_TRACE(tag);
            Button *b = screen->shareButton(tag);
            ASSERT_TRUE(b);
            EXPECT_TRUE(inside.contains(b->geometry()));
            // The picture whole, its name under it: nothing of either cut off by the button.
            const QRect picture = b->imageRectForContentRect(b->contentRectForBounds(b->rect()));
            EXPECT_TRUE(b->rect().contains(picture));
            auto *name = b->findChild<QLabel *>();
            ASSERT_TRUE(name);
            EXPECT_EQ(name->text(), QString::fromUtf8(names[tag]));
            EXPECT_GE(name->y(), picture.bottom());
            EXPECT_TRUE(b->rect().contains(name->geometry()));
            EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
        }
        ASSERT_TRUE(screen->codeView());
        const QRect code = screen->codeView()->geometry();
        EXPECT_TRUE(inside.contains(code));
        // The left margin and the right margin (width - 1 - right edge) may differ by at most one
        // point, so the code is centred.
        EXPECT_LE(qAbs(code.left() - (size.width() - 1 - code.right())), 1);
        // The caption under the code: Arial 12, its font shrinking to fit its line, shown whole.
        FittedLabel *caption = nullptr;
        for (FittedLabel *l : v->findChildren<FittedLabel *>())
            if (l->text() == QStringLiteral("让身边好友扫一扫来下载栖屿"))
                caption = l;
        ASSERT_TRUE(caption) << "no caption that shrinks to fit";
        EXPECT_TRUE(caption->adjustsFontSizeToFitWidth());
        EXPECT_EQ(caption->font().pixelSize(), 12);
        EXPECT_EQ(caption->shownText(), caption->text());
        EXPECT_TRUE(inside.contains(caption->geometry()));
        if (size == Screen::Default)
            EXPECT_TRUE(v->grab().save(testOutputPath(QStringLiteral("recommend-320.png"))));
        // Each screen is built on its own, never pushed, and deleted before the next size.
        screen->deleteLater();
        flushDeletes();
    }
}

TEST_F(RecommendTest, TextMessageOutcomes)
{
    // With no text messages the tap alerts at once; otherwise the composer opens with the app link
    // in its body, and its result picks the alert: sent and failed each show one with a close
    // button, cancelled shows none.
    const struct { const char *name; bool available; std::optional<SmsComposer::Result> result; const char *alert; } cases[] = {
        {"no messages", false, std::nullopt, "设备没有短信功能"},
        {"sent", true, SmsComposer::Result::Sent, "发送成功"},
        {"failed", true, SmsComposer::Result::Failed, "发送失败"},
        {"cancelled", true, SmsComposer::Result::Cancelled, nullptr},
    };
    RecommendViewController *screen = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case resets shown and the last body.
        sms = FakeSmsComposer();
        sms.available = c.available;
        screen->shareButton(5)->click();
        if (c.available) {
            ASSERT_EQ(sms.shown, 1);
            EXPECT_TRUE(sms.lastBody.contains(server->baseUrl() + "/app/appIndex.html"));
            EXPECT_TRUE(sms.lastBody.startsWith("点击下载栖屿app"));
            // Delivers the composer's result to the screen as if the reader had finished.
            sms.pending(*c.result);
        }
        if (c.alert) {
            ASSERT_EQ(alerts().size(), 1);
            EXPECT_EQ(lastAlert()->message(), QString::fromUtf8(c.alert));
            EXPECT_EQ(lastAlert()->buttonTitle(0), "关闭");
        } else {
            EXPECT_TRUE(alerts().isEmpty());
        }
        closeAlerts();
        EXPECT_TRUE(ShareSheet::sentRequests().isEmpty());
    }
}

TEST_F(RecommendTest, BothBackButtonsPopWithTheBarHidden)
{
    for (int which = 0; which < 2; ++which) {
        RecommendViewController *screen = open();
        // The bar is shown first; both leftAction and BackHome must pop back to the root and hide
        // it again.
        rootNav()->setNavigationBarHidden(false);
        if (which == 0)
            screen->leftAction();
        else
            screen->BackHome();
        clock.advance(NavigationController::SlideMs);
        flushDeletes();
        EXPECT_EQ(rootNav()->viewControllers().size(), 1) << which;
        EXPECT_TRUE(rootNav()->isNavigationBarHidden()) << which;
    }
}

TEST_F(RecommendTest, RecommendationsPageStopsItsPageBeforeItGoes)
{
    launchToMainScreen();
    auto *page = new YYTJViewController;
    page->setTitle(QStringLiteral("应用推荐"));
    page->urllink = QStringLiteral("http://127.0.0.1/3g/api/?action=recommend&source=zorv");
    // Presented over the slider in its own navigation controller; it must load urllink exactly
    // once.
    slider()->presentViewController(new NavigationController(page), false);
    auto *web = qobject_cast<FakeWebView *>(page->web());
    ASSERT_TRUE(web);
    ASSERT_EQ(web->loadedUrls().size(), 1);
    EXPECT_EQ(web->loadedUrls().first().toString(), page->urllink);
    // The QPointer shows the web view still exists after BackHome, which must already have loaded
    // empty HTML and cleared its delegate; the dismissal ends after PresentMs.
    QPointer<FakeWebView> alive(web);
    page->BackHome();
    ASSERT_TRUE(alive);
    EXPECT_EQ(web->loadedHtml(), QStringList{QString()});
    EXPECT_FALSE(web->delegate());
    clock.advance(ViewController::PresentMs);
    EXPECT_FALSE(topPresented());
}

} // namespace
