/*
 * Builds the recommend screen: six share buttons in two rows of a 320-point layout, plus the
 * download code picture and its caption. Each button shares through one service directly, or opens
 * the SMS composer. kTargets drives the layout, the installed check and the service to use. A
 * button's tag is its index both in kTargets and in m_buttons. Going back pops the slider
 * controller's navigation stack.
 */
#include "account/RecommendViewController.h"

#include "account/AccountForm.h"
#include "account/AccountPictures.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ShareSheet.h"
#include "platform/controllers/SmsComposer.h"
#include "platform/controllers/SocialApps.h"
#include "platform/core/Analytics.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "shell/ClassRegistry.h"
#include "shell/PageShare.h"
#include "shell/QHSliderViewController.h"

#include <QPointer>

// The static Registration enters this class in ClassRegistry at static initialisation.
static const ClassRegistry::Registration<RecommendViewController> registrationRecommendViewController;

namespace {
// One share button: its title and picture name, its x within the 320-point layout, its row (0 or
// 1, 90 points apart) and the service it shares to.
struct Target
{
    const char *title;
    const char *picture;
    int x;
    int row;
    ShareSheet::Service service;
};
// The order here is the tag order: installed(), shareAction() and the buttons all index this table
// by tag.
const Target kTargets[] = {
    {"新浪微博", "sinawbicon", 30, 0, ShareSheet::Service::Sina},
    {"微信好友", "weichaticon", 130, 0, ShareSheet::Service::WechatSession},
    {"微信朋友圈", "timelineicon", 230, 0, ShareSheet::Service::WechatTimeline},
    {"腾讯QQ", "qqicon", 30, 1, ShareSheet::Service::QQ},
    {"QQ空间", "qqzoneicon", 130, 1, ShareSheet::Service::Qzone},
    {"短信", "msg", 240, 1, ShareSheet::Service::Sms},
};
// The index of the SMS entry in kTargets.
constexpr int kSmsTag = 5;
constexpr int kTop = 74;
constexpr int kDrawnWidth = 320;

// tag indexes kTargets, so it must lie in 0..5; Weibo and SMS need no installed program and always
// count as present.
bool installed(int tag)
{
    switch (kTargets[tag].service) {
    case ShareSheet::Service::WechatSession:
    case ShareSheet::Service::WechatTimeline:
        return SocialApps::isInstalled(SocialApps::App::WeChat);
    case ShareSheet::Service::QQ:
    case ShareSheet::Service::Qzone:
        return SocialApps::isInstalled(SocialApps::App::QQ);
    default:
        return true;
    }
}

void alert(QWidget *host, const QString &message)
{
    (new AlertView(QStringLiteral("提示"), message, QStringLiteral("关闭")))->show(host);
}
}

RecommendViewController::RecommendViewController(QObject *parent)
    : TitledScreen(QStringLiteral("推荐给好友"), LeftButton::Back, parent)
{
}

QString RecommendViewController::shareText()
{
    return PageShare::text(PageShare::cleanBody(RecommendText).left(95), AccountForm::downloadLink());
}

QString RecommendViewController::smsBody()
{
    return QStringLiteral("点击下载栖屿app，主流权威资讯分分钟掌握。栖屿是鹭洲晨刊报业集团战略新媒体（链接网址）%1 ")
        .arg(AccountForm::downloadLink());
}

void RecommendViewController::createViews()
{
    TitledScreen::createViews();
    setLeftBtnImage(Images::named(QStringLiteral("icon_a15")));
    DesktopInput::markBack(leftBtn());
    leftBtn()->setTitle(QString());
    QWidget *v = view();
    fillBackground(v, Qt::white);
    // The buttons, the code and its caption are laid out for the 320-point screen; a wider one
    // keeps them together in its middle.
    const int left = qMax(0, (v->width() - kDrawnWidth) / 2);
    for (int tag = 0; tag < 6; ++tag) {
        const Target &t = kTargets[tag];
        auto *button = new Button(v);
        // Row 0 starts at y 74, row 1 at y 164.
        button->setGeometry(left + t.x, kTop + t.row * 90, 80, 80);
        const QPixmap picture = AccountPictures::named(QString::fromLatin1(t.picture));
        button->setImage(picture);
        button->setContentVerticalAlignment(Button::VerticalAlignment::Top);
        // The service's name sits centred under its picture, inside the button: a button clips
        // what it draws, so a title pushed below its frame would not show.
        auto *name = new Label(QString::fromUtf8(t.title), button);
        name->setGeometry(0, Images::pointSize(picture).height() + 6, 80, 80 - Images::pointSize(picture).height() - 6);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setTextColor(Qt::black);
        name->setFont(tag == 0 ? Fonts::system(16) : Fonts::system(14));
        // Clicks pass through the name label to the button under it.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(button, &Button::clicked, this, [this, tag] { shareAction(tag); });
        // Services whose programs are not on the device are not offered.
        button->setVisible(installed(tag));
        // Hidden buttons are kept too, so m_buttons[tag] stays the button for kTargets[tag].
        m_buttons << button;
    }
    const QPixmap code = AccountPictures::named(QStringLiteral("erweima"));
    auto *codeView = new ImageView(code, v);
    // The code sits 60 points in from left, 190 below the first row's top (y 264).
    codeView->setGeometry(QRect(QPoint(left + 60, kTop + 190), Images::pointSize(code)));
    m_code = codeView;
    auto *caption = new FittedLabel(v);
    caption->setText(QStringLiteral("让身边好友扫一扫来下载栖屿"));
    // The caption spans the full 320 points at y 464.
    caption->setGeometry(left, kTop + 390, kDrawnWidth, 17);
    caption->setFont(Fonts::named(QStringLiteral("Arial"), 12));
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setTextColor(Qt::black);
    caption->setAlignment(Qt::AlignCenter);
}

void RecommendViewController::viewWillAppear(bool)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

Button *RecommendViewController::shareButton(int tag) const
{
    // Null for a tag out of range, a button already destroyed (the QPointer reads null) or one
    // hidden because its program is missing.
    if (tag < 0 || tag >= m_buttons.size() || !m_buttons[tag] || m_buttons[tag]->isHidden())
        return nullptr;
    return m_buttons[tag];
}

void RecommendViewController::shareAction(int tag)
{
    // The event is recorded before any check, so even an ignored tag is counted.
    Analytics::current().event(QStringLiteral("ShareRecommend"));
    // SMS goes to the composer before the bounds and installed checks.
    if (tag == kSmsTag) {
        showSMSPicker();
        return;
    }
    if (tag < 0 || tag > kSmsTag || !installed(tag))
        return;
    ShareSheet::Content content;
    content.text = shareText();
    content.image = PageShare::appPicture();
    // Weibo (tag 0) gets the link as its default URL; every other service gets it as url, with
    // RecommendText as the title.
    if (tag == 0) {
        content.defaultUrl = AccountForm::downloadLink();
    } else {
        content.url = AccountForm::downloadLink();
        content.title = RecommendText;
    }
    ShareSheet::shareDirectly(kTargets[tag].service, content, view());
}

void RecommendViewController::showSMSPicker()
{
    if (SmsComposer::current().canSendText())
        displaySMSComposerSheet();
    else
        alert(view(), QStringLiteral("设备没有短信功能"));
}

void RecommendViewController::displaySMSComposerSheet()
{
    // The QPointer lets the callback see whether the screen is gone when the composer reports; any
    // result other than Sent or Failed shows no alert.
    QPointer<RecommendViewController> self(this);
    SmsComposer::current().present(view(), smsBody(), [self](SmsComposer::Result result) {
        if (!self)
            return;
        if (result == SmsComposer::Result::Sent)
            alert(self->view(), QStringLiteral("发送成功"));
        else if (result == SmsComposer::Result::Failed)
            alert(self->view(), QStringLiteral("发送失败"));
    });
}

void RecommendViewController::leftAction() { BackHome(); }

void RecommendViewController::BackHome()
{
    // The bar is hidden first, then the slider controller's navigation stack is popped, not this
    // screen's own.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    if (NavigationController *root = QHSliderViewController::sharedSliderController()->navigationController())
        root->popViewControllerAnimated(true);
}
