/*
 * Tests the share sheet: which service entries it shows depending on what the installed check
 * reports for WeChat and QQ, that choosing an entry records one share request and closes the
 * sheet, and that copy-link puts the copy text on the clipboard and raises a confirming alert
 * instead of recording a request. A last test checks which URLs the opener passes to its handler.
 * The fixture clears recorded requests before each test and restores the installed check after it,
 * so no case sees another's state. Entries are found on screen by their title label rather than by
 * any handle the sheet exposes.
 */
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SocialApps.h"
#include "platform/ui/UrlOpener.h"
#include "support/UiTest.h"

namespace {

using Service = ShareSheet::Service;

class ShareSheetTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The recorded requests are read by the emptiness and size checks below, so requests from
        // an earlier test must not remain.
        ShareSheet::clearSentRequests();
    }
    void TearDown() override
    {
        // The test's check is a lambda that refers to that test's case data, so it is replaced
        // before that data is gone.
        SocialApps::setInstalledCheck({});
        UiTest::TearDown();
    }
    static ShareSheet::Content content()
    {
        ShareSheet::Content c;
        c.text = QStringLiteral("一起投票  http://www.luzhouchenkan.com/v/1  分享自@鹭洲晨刊");
        c.title = QStringLiteral("最美街巷");
        c.url = QStringLiteral("http://www.luzhouchenkan.com/v/1");
        c.copyText = QStringLiteral("http://www.luzhouchenkan.com/v/1?from=copy");
        return c;
    }
    // The entry's icon button, found by the label under it.
    static Button *entryButton(ShareSheet *sheet, Service s)
    {
        // Finds the label whose text is the service's title, then a button centred on the same x
        // and placed above it; null when no entry for the service is drawn.
        for (Label *label : sheet->findChildren<Label *>())
            if (label->text() == ShareSheet::titleOf(s))
                for (Button *b : sheet->findChildren<Button *>())
                    if (b->geometry().center().x() == label->geometry().center().x() && b->y() < label->y())
                        return b;
        return nullptr;
    }
};

TEST_F(ShareSheetTest, SocialEntriesShowOnlyWhenTheirProgramIsInstalled)
{
    shownWindow();
    const struct { bool wechat, qq; QList<Service> shown; } cases[] = {
        {false, false, {Service::Sina, Service::Sms, Service::CopyLink}},
        {true, false, {Service::WechatSession, Service::WechatTimeline, Service::Sina, Service::Sms, Service::CopyLink}},
        {true, true, {Service::WechatSession, Service::WechatTimeline, Service::Sina, Service::QQ, Service::Qzone,
                      Service::Sms, Service::CopyLink}},
    };
    for (const auto &c : cases) {
        // The wechat flag answers for WeChat and the qq flag for any other app asked about; e.g.
        // the second case reports only WeChat, so both WeChat entries appear but QQ and Qzone do
        // not.
        SocialApps::setInstalledCheck([&c](SocialApps::App app) { return app == SocialApps::App::WeChat ? c.wechat : c.qq; });
        ShareSheet *sheet = ShareSheet::show(content());
        EXPECT_EQ(sheet->services(), c.shown);
        for (Service s : c.shown)
            EXPECT_NE(entryButton(sheet, s), nullptr) << ShareSheet::titleOf(s).toStdString();
        sheet->cancel();
        // Lets the slide-out finish so that, after the last case, no sheet is left visible.
        clock.advance(ShareSheet::SlideMs);
    }
    EXPECT_TRUE(ShareSheet::visibleSheets().isEmpty());
    EXPECT_TRUE(ShareSheet::sentRequests().isEmpty());
}

TEST_F(ShareSheetTest, ServicesRecordTheRequestAndCopyLinkReallyCopies)
{
    AppWindow *window = shownWindow();
    ShareSheet *sheet = ShareSheet::show(content());
    clock.advance(ShareSheet::SlideMs);
    // Goes null once the sheet is deleted, which shows that choosing Sina closed it once the slide
    // ran and deferred deletes were flushed.
    QPointer<ShareSheet> alive(sheet);
    Finger(window).tap(QPoint(10, 10), entryButton(sheet, Service::Sina));
    ASSERT_EQ(ShareSheet::sentRequests().size(), 1);
    EXPECT_EQ(ShareSheet::sentRequests().first().service, Service::Sina);
    EXPECT_EQ(ShareSheet::sentRequests().first().content.text, content().text);
    clock.advance(ShareSheet::SlideMs);
    flushDeletes();
    EXPECT_FALSE(alive);

    // Emptied first so the check below sees the entry's copy, not text left from before.
    Clipboard::setText(QString());
    sheet = ShareSheet::show(content());
    clock.advance(ShareSheet::SlideMs);
    Finger(window).tap(QPoint(10, 10), entryButton(sheet, Service::CopyLink));
    EXPECT_EQ(Clipboard::text(), content().copyText);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->title(), QStringLiteral("提示"));
    EXPECT_EQ(alert->message(), QStringLiteral("拷贝成功"));
    EXPECT_EQ(alert->buttonTitle(0), QStringLiteral("确定"));
    EXPECT_EQ(ShareSheet::sentRequests().size(), 1) << "copying is no share request";
    alert->dismissWithClickedButtonIndex(0);

    // Nothing to copy: nothing confirmed.
    ShareSheet::Content empty = content();
    empty.copyText.clear();
    // Calls choose directly, without a tap; with no copy text no alert appears.
    ShareSheet::show(empty)->choose(Service::CopyLink);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    // An entry that is not shown cannot be chosen.
    sheet = ShareSheet::show(content());
    sheet->choose(Service::QQ);
    // This sheet still being the only visible one shows that choosing QQ left it open.
    EXPECT_EQ(ShareSheet::visibleSheets(), QList<ShareSheet *>{sheet});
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
    // The handler captures the local list, so it is cleared before the list goes out of scope.
    UrlOpener::setHandler({});
}

} // namespace
