/*
 * Checks the share sheet: which entries it lists for the installed social programs, and what each
 * tap does (record a share request, open the text composer, or raise an alert). It also checks
 * that copying an empty link confirms nothing and which addresses UrlOpener hands to its handler.
 * The tests swap in fakes through static hooks: the installed check in SocialApps, the current
 * composer in SmsComposer, and the handler in UrlOpener. SetUp and TearDown clear the record of
 * sent requests and the installed check, so no test sees state left by another.
 */
#include "platform/controllers/AlertView.h"
#include "platform/controllers/Clipboard.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SmsComposer.h"
#include "platform/controllers/SocialApps.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "support/UiTest.h"

namespace {

using Service = ShareSheet::Service;

class ShareSheetTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Sent requests collect in one static list across all sheets. Clearing it here gives each
        // test an empty record.
        ShareSheet::clearSentRequests();
    }
    void TearDown() override
    {
        // The installed checks set in the tests capture loop-local cases by reference. Resetting
        // to an empty function keeps later tests from calling into a dead lambda.
        SocialApps::setInstalledCheck({});
        UiTest::TearDown();
    }
    static ShareSheet::Content content()
    {
        ShareSheet::Content c;
        c.text = QStringLiteral("一起投票  http://www.luzhouchenkan.com/v/1  分享自@鹭洲晨刊");
        c.title = QStringLiteral("最美街巷");
        c.url = QStringLiteral("http://www.luzhouchenkan.com/v/1");
        // copyText differs from url by its query, so the clipboard check can tell which field
        // CopyLink copied.
        c.copyText = QStringLiteral("http://www.luzhouchenkan.com/v/1?from=copy");
        return c;
    }
    // The entry's icon button, found by the label right under it.
    static Button *entryButton(ShareSheet *sheet, Service s)
    {
        // The search first finds the label carrying the service's title. It then picks, among
        // buttons with the same horizontal centre above that label, the lowest one, which is the
        // closest. It stays null if no label or button matches.
        Button *found = nullptr;
        for (Label *label : sheet->findChildren<Label *>())
            if (label->text() == ShareSheet::titleOf(s))
                for (Button *b : sheet->findChildren<Button *>())
                    if (b->geometry().center().x() == label->geometry().center().x() && b->y() < label->y()
                        && (!found || b->y() > found->y()))
                        found = b;
        return found;
    }
};

TEST_F(ShareSheetTest, SocialEntriesShowOnlyWhenTheirProgramIsInstalled)
{
    shownWindow();
    // Each row gives the WeChat and QQ answers and the exact ordered entry list. Sina, Sms and
    // CopyLink appear every time; WeChat adds two entries, and QQ adds QQ and Qzone.
    const struct { bool wechat, qq; QList<Service> shown; } cases[] = {
        {false, false, {Service::Sina, Service::Sms, Service::CopyLink}},
        {true, false, {Service::WechatSession, Service::WechatTimeline, Service::Sina, Service::Sms, Service::CopyLink}},
        {true, true, {Service::WechatSession, Service::WechatTimeline, Service::Sina, Service::QQ, Service::Qzone,
                      Service::Sms, Service::CopyLink}},
    };
    for (const auto &c : cases) {
        // WeChat gets its own flag, and every other app gets the qq flag.
        SocialApps::setInstalledCheck([&c](SocialApps::App app) { return app == SocialApps::App::WeChat ? c.wechat : c.qq; });
        ShareSheet *sheet = ShareSheet::show(content());
        EXPECT_EQ(sheet->services(), c.shown);
        for (Service s : c.shown)
            EXPECT_NE(entryButton(sheet, s), nullptr) << ShareSheet::titleOf(s).toStdString();
        // Cancelling and letting the slide run hides each sheet, so none stay visible after the
        // loop. Cancelling records no request.
        sheet->cancel();
        clock.advance(ShareSheet::SlideMs);
    }
    EXPECT_TRUE(ShareSheet::visibleSheets().isEmpty());
    EXPECT_TRUE(ShareSheet::sentRequests().isEmpty());
}

// Every entry answers its tap: a service whose program is there takes the share, the composer
// takes a text message, and what cannot work on this device says so.
TEST_F(ShareSheetTest, EveryEntryAnswersItsTap)
{
    AppWindow *window = shownWindow();
    FakeSmsComposer sms;
    SmsComposer::setCurrent(&sms);
    // The destructor clears the current composer even when an ASSERT leaves the test early, so
    // nothing keeps pointing at the local sms after it dies.
    struct Restore { ~Restore() { SmsComposer::setCurrent(nullptr); } } restore;
    enum class Outcome { Shared, Composer, Alert };
    const struct {
        Service service;
        bool installed;   // the social programs, and whether the device can send text messages
        Outcome outcome;
        const char *alert;
        const char *button;
    } cases[] = {
        {Service::WechatSession, true, Outcome::Shared, nullptr, nullptr},
        {Service::WechatTimeline, true, Outcome::Shared, nullptr, nullptr},
        {Service::Sina, true, Outcome::Shared, nullptr, nullptr},
        {Service::QQ, true, Outcome::Shared, nullptr, nullptr},
        {Service::Qzone, true, Outcome::Shared, nullptr, nullptr},
        {Service::Sms, true, Outcome::Composer, nullptr, nullptr},
        {Service::Sina, false, Outcome::Alert, "新浪微博在本设备上不可用", "关闭"},
        {Service::Sms, false, Outcome::Alert, "设备没有短信功能", "关闭"},
        {Service::CopyLink, false, Outcome::Alert, "拷贝成功", "确定"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(ShareSheet::titleOf(c.service).toStdString() + (c.installed ? " there" : " missing"));
        // One flag answers for every social program in this case.
        SocialApps::setInstalledCheck([&c](SocialApps::App) { return c.installed; });
        // Each case starts with fresh counters, so shown and lastBody reflect only this tap.
        sms = FakeSmsComposer();
        sms.available = c.installed;
        ShareSheet::clearSentRequests();
        // Emptying the clipboard first means the CopyLink check proves that the tap wrote to it.
        Clipboard::setText(QString());
        ShareSheet *sheet = ShareSheet::show(content());
        // The sheet finishes sliding in before it is tapped.
        clock.advance(ShareSheet::SlideMs);
        QPointer<ShareSheet> alive(sheet);
        Button *entry = entryButton(sheet, c.service);
        ASSERT_TRUE(entry);
        // The point (10, 10) is in the entry button's own coordinates.
        Finger(window).tap(QPoint(10, 10), entry);

        const QList<ShareSheet::Request> sent = ShareSheet::sentRequests();
        // Only shared outcomes record exactly one request, carrying the tapped service and the
        // unchanged text.
        if (c.outcome == Outcome::Shared) {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.first().service, c.service);
            EXPECT_EQ(sent.first().content.text, content().text);
        } else {
            EXPECT_TRUE(sent.isEmpty());
        }
        EXPECT_EQ(sms.shown, c.outcome == Outcome::Composer ? 1 : 0);
        if (c.outcome == Outcome::Composer)
            EXPECT_EQ(sms.lastBody, content().text);
        const QList<AlertView *> alerts = AlertView::visibleAlerts();
        if (c.outcome == Outcome::Alert) {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0]->title(), QStringLiteral("提示"));
            EXPECT_EQ(alerts[0]->message(), QString::fromUtf8(c.alert));
            EXPECT_EQ(alerts[0]->buttonTitle(0), QString::fromUtf8(c.button));
            // Dismissing the alert lets the next case start with none visible, which the
            // empty-alerts branch relies on.
            alerts[0]->dismissWithClickedButtonIndex(0);
        } else {
            EXPECT_TRUE(alerts.isEmpty());
        }
        if (c.service == Service::CopyLink)
            EXPECT_EQ(Clipboard::text(), content().copyText);
        // Whatever the answer, the sheet has gone.
        clock.advance(ShareSheet::SlideMs);
        // Running deferred deletes is what nulls alive once the sheet has slid away.
        flushDeletes();
        EXPECT_FALSE(alive);
    }
}

TEST_F(ShareSheetTest, CopyingNothingConfirmsNothingAndHiddenEntriesCannotBeChosen)
{
    shownWindow();
    ShareSheet::Content empty = content();
    // With copyText empty, choosing CopyLink raises no confirmation alert.
    empty.copyText.clear();
    ShareSheet::show(empty)->choose(Service::CopyLink);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    ShareSheet *sheet = ShareSheet::show(content());
    sheet->choose(Service::QQ);
    // The first sheet, already chosen from, is no longer counted even though no time has passed.
    // Choosing the hidden QQ entry on the second sheet keeps it open and raises no alert.
    EXPECT_EQ(ShareSheet::visibleSheets(), QList<ShareSheet *>{sheet});
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
}

TEST_F(ShareSheetTest, OnlyWebAddressesAreOpenedOutside)
{
    QList<QUrl> opened;
    UrlOpener::setHandler([&](const QUrl &url) { opened << url; });
    const struct { const char *url; bool opens; } cases[] = {
        {"http://www.luzhouchenkan.com/app", true}, {"HTTPS://example.com/a", true}, {"abc", false},
        {"tel:10086", false}, {"file:///etc/passwd", false}, {"weixin://x", false}, {"http://", false},
    };
    for (const auto &c : cases) {
        opened.clear();
        EXPECT_EQ(UrlOpener::open(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
    // The handler captures the local list, so it is removed before the list goes away.
    UrlOpener::setHandler({});
}

} // namespace
