/*
 * The feedback screen. viewDidLoad draws its own bar, a framed text box, a phone field and a
 * submit button. TijiaoBtnFun checks the form with inputProblem and then passes FeedbackUserToWeb
 * to AccountForm::send together with the submit button; initfeedBack handles the reply. A
 * statecode of 1 empties the form, keeps the button off and goes back after CloseAfterMs. Any
 * other result shows the server's message, or Failed. The navigation bar is hidden both when the
 * screen appears and when it goes back.
 */
#include "account/ZorvYJFK.h"

#include "account/AccountForm.h"
#include "discover/DiscoverPictures.h"
#include "net/SignInState.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "ui/HudOverlay.h"
#include "utils/UtilCheck.h"

static const ClassRegistry::Registration<ZorvYJFK> registrationZorvYJFK;

ZorvYJFK::ZorvYJFK(QObject *parent) : ViewController(parent) { setTitle(QStringLiteral("意见反馈")); }

// The checks run in order and only the first failure is reported. Empty content with a bad number
// reports only the missing content. The number must be exactly 11 characters that
// UtilCheck::IsAllNum accepts, so a 10-digit number gets the format message.
QString ZorvYJFK::inputProblem(const QString &content, const QString &phone)
{
    if (content.isEmpty())
        return QStringLiteral("请输入反馈内容");
    if (phone.isEmpty())
        return QStringLiteral("请留下您的手机号码");
    if (!UtilCheck::IsAllNum(phone) || phone.size() != 11)
        return QStringLiteral("手机号码格式不正确");
    return QString();
}

// The stored name is read only while signed in, so a name left in preferences is sent as "" once
// the reader has signed out.
QString ZorvYJFK::senderName()
{
    return SignInState::isSignedIn() ? Preferences::instance().string(QStringLiteral("UserName")) : QString();
}

// This is a blocking post. Its result is whatever AccountForm::post yields, and nullopt means no
// usable reply.
std::optional<QJsonObject> ZorvYJFK::FeedbackUserToWeb(const QString &content, const QString &phone,
                                                       const QString &name)
{
    // The version comes from AppConfig's content version when the form is built, not from a
    // constant here.
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("feedback")},
        {QStringLiteral("tname"), name},
        {QStringLiteral("content"), content},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
    };
    return AccountForm::post(AppConfig::instance().contentScriptUrl(), form);
}

void ZorvYJFK::viewDidLoad()
{
    QWidget *root = view();
    fillBackground(root, Qt::white);
    const int w = root->width();
    // w is the root's width and sizes the bar and its line; s is the screen's width and is used
    // only to centre the title.
    const int s = Screen::size().width();

    // This is the first child of root, so it lies beneath the other controls. Taps on empty space
    // below the bar end editing and drop the keyboard.
    connect(AccountForm::backgroundButton(root, QRect(0, 64, 320, 300)), &Button::clicked, this, &ZorvYJFK::ExitEdit);

    QWidget *bar = filledView(root, QRect(0, 0, w, 64), QColor(249, 249, 249));
    const QPixmap back = DiscoverPictures::named(QStringLiteral("icon_a15"));
    m_back = new Button(bar);
    m_back->setImage(back);
    m_back->setTitleColor(Qt::white);
    // Controls a finger high (44 points), their pictures and texts where they always stood.
    m_back->setGeometry(0, 20, 45, 44);
    connect(m_back, &Button::clicked, this, &ZorvYJFK::backHome);
    DesktopInput::markBack(m_back);
    auto *title = new Button(bar);
    // The title is centred on the screen rather than the view. With s at 320 it spans x 110 to
    // 210.
    title->setGeometry(s / 2 - 50, 20, 100, 44);
    title->setTitle(QStringLiteral("意见反馈"));
    title->setTitleColor(QColor(231, 0, 18));
    title->setAdjustsImageWhenHighlighted(false);
    Accessible::markTitle(title);
    auto *line = new ImageView(DiscoverPictures::named(QStringLiteral("topline")), bar);
    line->setGeometry(0, 63, w, 1);
    // The line lies over the feet of the bar's buttons.
    HitArea::extend(m_back);
    HitArea::extend(title);

    auto *frame = new ImageView(DiscoverPictures::named(QStringLiteral("08")), root);
    // The 100-point picture frames the text box. The box covers only its top 70 points.
    frame->setGeometry(20, 84, 280, 100);
    // A desktop window has no 480-point screens: the box keeps the taller phones' height.
    m_content = new QPlainTextEdit(root);
    m_content->setGeometry(20, 84, 280, 70);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setFont(Fonts::named(QStringLiteral("Arial"), 14));
    m_content->setPlaceholderText(Placeholder);
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: rgb(90, 90, 90); }"));

    auto *contact = new Label(QStringLiteral("您的联系方式："), root);
    contact->setGeometry(20, 214, 100, 20);
    contact->setTextColor(QColor(90, 90, 90));
    contact->setAlignment(Qt::AlignCenter);
    contact->setFont(Fonts::system(14));

    m_phone = AccountForm::field(root, QRect(120, 202, 180, 44), QString(), false);
    // Return only gives up the focus; it does not submit.
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { m_phone->clearFocus(); });
    AccountForm::underline(root, QRect(120, 239, 180, 1));

    // At w - 40 wide, the button keeps a 20-point margin on both sides, like the box.
    m_submit = AccountForm::outlinedButton(root, QRect(20, 297, w - 40, 44), QStringLiteral("提交"));
    connect(m_submit, &Button::clicked, this, &ZorvYJFK::TijiaoBtnFun);
}

void ZorvYJFK::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void ZorvYJFK::ExitEdit() { AccountForm::endEditing(view()); }

void ZorvYJFK::TijiaoBtnFun()
{
    // One tap, one send: the button stays off from the tap until the reply, and after a
    // success until the screen has closed.
    if (!m_submit->isEnabled())
        return;
    // Editing ends before the texts are read.
    ExitEdit();
    const QString content = m_content->toPlainText();
    const QString phone = m_phone->text();
    const QString problem = inputProblem(content, phone);
    if (!problem.isEmpty()) {
        HudOverlay::showText(view(), problem, MessageMs);
        return;
    }
    const QString name = senderName();
    // The lambda captures copies of the three strings, so the blocking request never touches the
    // widgets.
    AccountForm::send(
        this, m_submit, [content, phone, name] { return FeedbackUserToWeb(content, phone, name); },
        [this](const std::optional<QJsonObject> &reply) { initfeedBack(reply); });
}

void ZorvYJFK::initfeedBack(const std::optional<QJsonObject> &reply)
{
    HudOverlay::hideAll(view());
    // An empty JsonView stands in when there is no reply. Every read of r below is guarded by the
    // reply check.
    const JsonView r = reply ? JsonView(*reply) : JsonView();
    // Only statecode 1 counts as success. For example, statecode 0 with a message shows that
    // message, and the form is kept.
    if (reply && r.integer(QStringLiteral("statecode")) == 1) {
        HudOverlay::showText(view(), Succeeded, MessageMs);
        m_submit->setEnabled(false);
        m_content->clear();
        m_phone->clear();
        // The button stays disabled from here on, so a second send cannot start before the screen
        // closes.
        Scheduler::current().schedule(CloseAfterMs, this, [this] { closeCurrentView(); });
        return;
    }
    // When there is no reply, or the message is empty, Failed is shown instead.
    const QString message = reply ? r.text(QStringLiteral("message")) : QString();
    HudOverlay::showText(view(), message.isEmpty() ? Failed : message, MessageMs);
}

void ZorvYJFK::backHome()
{
    NavigationController *nav = navigationController();
    // Without a navigation controller, the back button does nothing.
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

// The timed close after a success takes the same path as the back button.
void ZorvYJFK::closeCurrentView() { backHome(); }
