/*
 * Builds the services tab: a web page on the product's services list under a titled bar. The bar's
 * left side is an avatar button that opens the side menu, and its right button reloads the page.
 * Each appearance refreshes the avatar for the sign-in state. Each disappearance takes the web
 * view one step back in its history.
 */
#include "discover/BianmingViewController.h"

#include "account/AccountForm.h"
#include "discover/AvatarMenuButton.h"
#include "discover/DiscoverPictures.h"
#include "discover/WebTabPage.h"
#include "platform/core/Analytics.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"

static const ClassRegistry::Registration<BianmingViewController> registrationBianmingViewController;

BianmingViewController::BianmingViewController(QObject *parent)
    : TitledScreen(QStringLiteral("服务"), LeftButton::Menu, parent)
    , urllink(servicesAddress())
{
}

BianmingViewController::~BianmingViewController() = default;

QString BianmingViewController::servicesAddress() { return AccountForm::productWebPage(QStringLiteral("/list.php?cid=182")); }

void BianmingViewController::createViews()
{
    TitledScreen::createViews();
    setTitleStyle(Fonts::system(19), QColor(231, 0, 18));
    QWidget *root = view();
    fillBackground(root, QColor(248, 248, 248));
    // The default left button is hidden and the avatar takes its place, 10 from the left and 8
    // above the bar's bottom.
    leftBtn()->hide();
    m_avatar = new AvatarMenuButton(navigationView());
    m_avatar->move(10, barHeight() - 8 - m_avatar->height());
    connect(m_avatar, &Button::clicked, this, &BianmingViewController::leftAction);
    setRightBtnImage(DiscoverPictures::named(QStringLiteral("refresh")));
    Accessible::setName(rightBtn(), QStringLiteral("刷新"));
    m_page = new WebTabPage(
        root, QRect(0, barHeight(), root->width(), root->height() - barHeight()), urllink,
        [](const QString &title) {
            // Only a call with the title "中国天气" logs the weather event.
            if (title == u"中国天气")
                Analytics::current().event(QStringLiteral("ClickWeatherIcon"));
        },
        this);
    // Puts the web view below the navigation view in stacking order, so the bar stays on top of
    // it.
    m_page->web()->stackUnder(navigationView());
    m_page->loadOrShowBlankPage();
}

void BianmingViewController::viewWillAppear(bool animated)
{
    TitledScreen::viewWillAppear(animated);
    Analytics::current().beginLogPageView(QStringLiteral("便民"));
    if (m_avatar)
        m_avatar->refresh();
}

void BianmingViewController::viewWillDisappear(bool animated)
{
    TitledScreen::viewWillDisappear(animated);
    Analytics::current().endLogPageView(QStringLiteral("便民"));
}

void BianmingViewController::viewDidDisappear(bool animated)
{
    TitledScreen::viewDidDisappear(animated);
    // Goes only one step back, and only when there is history, so a deep page is not fully
    // unwound.
    if (m_page && m_page->web() && m_page->web()->canGoBack())
        m_page->web()->goBack();
}

void BianmingViewController::refreshAction()
{
    if (m_page && m_page->web())
        m_page->web()->reload();
}

void BianmingViewController::leftAction()
{
    // Without a shared slider controller the tap does nothing.
    if (QHSliderViewController *slider = QHSliderViewController::sharedSliderController())
        slider->showLeftViewController();
}

void BianmingViewController::rightAction() { refreshAction(); }
