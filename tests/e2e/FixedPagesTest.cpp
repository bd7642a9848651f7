// The group's fixed pages, opened the way the reader opens them and drawn by the real page
// engine against the stand-in server: each shows its text, not an error reply.
#include "account/AccountForm.h"
#include "account/AccountTest.h"
#include "account/RightViewController.h"
#include "account/ZorvDL.h"
#include "account/ZorvSZAboutUs.h"
#include "account/ZorvZC.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/TableView.h"
#include "shell/WebDetailViewController.h"
#include "shell/ZaravevViewController.h"
#include "support/PageScripts.h"

#include <functional>

namespace {

class FixedPagesTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        WebView::setFactory({}); // the real page engine
        launchToMainScreen();
        delegate->getWindow()->show();
    }

    // The screen shown over everything else: the last presented one's top screen, else the root
    // stack's top.
    ViewController *shownScreen() const
    {
        if (auto *nav = qobject_cast<NavigationController *>(topPresented()))
            return nav->topViewController();
        return rootNav()->topViewController();
    }
};

TEST_F(FixedPagesTest, EveryFixedPageShowsItsText)
{
    struct Case {
        const char *name;
        std::function<WebView *()> open; // as the reader gets there
        const char *text;                // a sentence of the page
    };
    const Case cases[] = {
        {"about", [this]() -> WebView * {
             auto *centre = new RightViewController;
             rootNav()->pushViewController(centre, false);
             static_cast<TableViewDelegate *>(centre)->didSelectRow(centre->table(), {1, 0});
             auto *about = qobject_cast<ZorvSZAboutUs *>(shownScreen());
             return about ? about->webView() : nullptr;
         },
         "栖屿是鹭洲晨刊报业集团的新闻客户端"},
        {"privacy statement", [this]() -> WebView * {
             auto *signIn = new ZorvDL;
             signIn->pushType = QStringLiteral("1");
             slider()->presentViewController(new NavigationController(signIn), false);
             signIn->registerButton()->click();
             clock.advance(NavigationController::SlideMs);
             auto *registration = qobject_cast<ZorvZC *>(shownScreen());
             if (!registration)
                 return nullptr;
             registration->privacyButton()->click();
             auto *page = qobject_cast<WebDetailViewController *>(shownScreen());
             return page ? (page->view(), page->web()) : nullptr;
         },
         "我们只收集提供服务所需的信息"},
        // The board's forms open their guide in the fixed-page screen.
        {"complaint guide", [this]() -> WebView * {
             auto *page = new WebDetailViewController;
             page->pushtype = QStringLiteral("1");
             page->urllink = AccountForm::mobileWebPage(QStringLiteral("/zorv/xw.html"));
             slider()->presentViewController(new NavigationController(page), false);
             page->view();
             return page->web();
         },
         "请如实填写投诉内容"},
        // A board item's reply header links to the notice; a tapped link opens the web page screen.
        {"notice on department replies", [this]() -> WebView * {
             auto *page = new ZaravevViewController;
             page->urllink = AppConfig::instance().rebased(AppConfig::instance().value(QStringLiteral("REPLY_NOTICE_URL")));
             rootNav()->pushViewController(page, false);
             page->view();
             return page->webV();
         },
         "部门回复由相关单位或本报记者提供"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WebView *web = c.open();
        ASSERT_TRUE(web);
        clock.advance(ViewController::PresentMs);
        const QString has = QStringLiteral("document.body !== null && document.body.innerText.indexOf('%1') >= 0")
                                .arg(QString::fromUtf8(c.text));
        EXPECT_TRUE(waitForScript(*web, has, true)) << evaluateNow(*web, QStringLiteral("document.body ? document.body.innerText : ''"))
                                                          .toString()
                                                          .toStdString();
        EXPECT_FALSE(evaluateNow(*web, QStringLiteral("document.body.innerText.indexOf('unknown operation') >= 0")).toBool());
        waitForPagesDrawn(delegate->getWindow());
        shoot(QStringLiteral("fixed-page-") + QString::fromUtf8(c.name).replace(u' ', u'-') + QStringLiteral(".png"));
        // Back to the main screen for the next page.
        while (topPresented()) {
            rootNav()->dismissViewController(false);
            clock.advance(ViewController::PresentMs);
            flushDeletes();
        }
        rootNav()->popToRootViewControllerAnimated(false);
        flushDeletes();
    }
}

} // namespace
