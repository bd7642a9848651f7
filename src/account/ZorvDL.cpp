/*
 * Builds the sign-in form and, as the screen appears, fills the name from the myTel preference. On
 * the button or Return it checks that both fields are non-empty, then AccountForm::send runs the
 * blocking LoginToUserToWeb post and passes its reply to initLogin. initLogin writes the sign-in
 * state through SignInState only for an accepted reply carrying username, uid and auth. It then
 * raises the UserMgrInfo flag named by comeFrom and, after the success notice, closes the screen
 * by pushType in BackOnMain. Any other outcome leaves the screen open under a failure alert.
 */
#include "account/ZorvDL.h"

#include "account/AccountForm.h"
#include "account/AccountHud.h"
#include "account/ZorvZC.h"
#include "net/SignInState.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Button.h"
#include "shell/ClassRegistry.h"
#include "utils/UserMgrInfo.h"

#include <QLineEdit>

#include <utility>

static const ClassRegistry::Registration<ZorvDL> registrationZorvDL;

namespace {
const QColor kLinkBlue(0, 114, 198);
}

ZorvDL::ZorvDL(QObject *parent) : ViewController(parent) { setTitle(QStringLiteral("登录")); }

bool ZorvDL::writeUserDateInfile(const QString &name, const QString &userId, const QString &token,
                                 const QString &photo, const QString &tel, const QString &userAgent)
{
    // SignInState::write takes the user id before the name, the reverse of this method's parameter
    // order.
    return SignInState::write({userId, name, token, photo, tel, userAgent});
}

std::optional<QJsonObject> ZorvDL::LoginToUserToWeb(const QString &name, const QString &password)
{
    const QVariantMap form{{QStringLiteral("username"), name},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("RegistrationID"), Preferences::instance().string(QStringLiteral("registrationID"))},
                           {QStringLiteral("type"), QStringLiteral("1")}};
    return AccountForm::post(AccountForm::bbsScript(QStringLiteral("zorv_login.php")), form);
}

bool ZorvDL::isAccepted(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return false;
    const JsonView view(*reply);
    // The number 1 and the text "1" pass; "01" does not.
    return view.text(QStringLiteral("statecode")) == QLatin1String("1")
        && view.text(QStringLiteral("message")) == QLatin1String("success");
}

void ZorvDL::viewDidLoad()
{
    QWidget *v = view();
    v->setStyleSheet(QString());
    const int w = v->width();
    // The background, fields, underlines and links keep fixed positions sized for a view 320 wide;
    // only the sign-in button follows the view's width.
    AccountForm::backgroundButton(v, QRect(0, 0, 320, 300));
    m_name = AccountForm::field(v, QRect(20, 40, 200, 24), QStringLiteral("昵称或手机号码"), false);
    AccountForm::underline(v, QRect(20, 69, 280, 1));
    m_password = AccountForm::field(v, QRect(20, 100, 200, 24), QStringLiteral("请输入密码"), true);
    AccountForm::underline(v, QRect(20, 129, 280, 1));
    m_forgot = AccountForm::linkButton(v, QRect(220, 100, 80, 24), QStringLiteral("忘记密码"), kLinkBlue);
    m_login = AccountForm::outlinedButton(v, QRect(20, 200, w - 40, 45), QStringLiteral("登录"));
    // The register link is right-aligned with the sign-in button. At a width of 375 the button
    // spans x 20 to 354, so right()+1-200 gives x 155 and the link also ends at 354.
    m_register = AccountForm::linkButton(v, QRect(m_login->geometry().right() + 1 - 200, 250, 200, 24),
                                         QStringLiteral("手机号码快速注册"), kLinkBlue);
    connect(m_forgot, &Button::clicked, this, &ZorvDL::wangjimima);
    connect(m_login, &Button::clicked, this, &ZorvDL::DengluBtnFun);
    // Return in the password field signs in, as the button does (and not while it is sending).
    connect(m_password, &QLineEdit::returnPressed, m_login, [this] { m_login->click(); });
    connect(m_register, &Button::clicked, this, &ZorvDL::ZhuceBtnFun);
    // The keyboard's first Tab enters the form, not the bar above it.
    KeyFocus::setStart(v, m_name);
}

void ZorvDL::viewWillAppear(bool)
{
    AccountForm::setUpBar(this, QStringLiteral("登录"), AccountForm::TitleStyle::Red, [this] { BackOnMain(); });
    const Preferences &prefs = Preferences::instance();
    // The saved number becomes real text, not a placeholder, so signing in without editing sends
    // it; only its colour is greyed.
    if (prefs.contains(QStringLiteral("myTel")) && m_name) {
        m_name->setText(prefs.string(QStringLiteral("myTel")));
        QPalette p = m_name->palette();
        p.setColor(QPalette::Text, Qt::lightGray);
        m_name->setPalette(p);
    }
}

void ZorvDL::viewDidAppear(bool)
{
    // Only as it opens: shown again (back from the registration form) the focus stays as going
    // back leaves it, and no keyboard rises that the reader did not ask for.
    if (std::exchange(m_opened, true))
        return;
    QWidget *window = view()->window();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    // In keyboard mode the focus is left to the Tab start set in viewDidLoad, and a focus already
    // inside this view is not taken.
    if (KeyFocus::keyboardMode() || !m_name || (focus && view()->isAncestorOf(focus)))
        return;
    m_name->setFocus(Qt::OtherFocusReason);
}

void ZorvDL::DengluBtnFun()
{
    Analytics::current().event(QStringLiteral("ClickLogin"));
    AccountForm::endEditing(view());
    const QString name = m_name->text();
    const QString password = m_password->text();
    // Only emptiness is checked: a name of blanks goes as typed.
    const QString problem = name.isEmpty() ? NameMissing : password.isEmpty() ? PasswordMissing : QString();
    if (!problem.isEmpty()) {
        AccountHud::showProblem(view(), problem);
        return;
    }
    // The request lambda holds copies of the two texts and calls only the static post, never the
    // widgets; the reply then goes to initLogin.
    AccountForm::send(this, m_login, [name, password] { return LoginToUserToWeb(name, password); },
                      [this](const std::optional<QJsonObject> &reply) { initLogin(reply); });
}

void ZorvDL::initLogin(const std::optional<QJsonObject> &reply)
{
    AccountHud::removeAll(view());
    bool written = false;
    if (isAccepted(reply)) {
        const JsonView r(*reply);
        // A reply without the user or the token would sign in half a user: nothing is written.
        const bool complete = !r.text(QStringLiteral("username")).isEmpty() && !r.text(QStringLiteral("uid")).isEmpty()
            && !r.text(QStringLiteral("auth")).isEmpty();
        // Short-circuiting runs writeUserDateInfile only for a complete reply, so written is false
        // both for an incomplete reply and for a failed write.
        written = complete
            && writeUserDateInfile(r.text(QStringLiteral("username")), r.text(QStringLiteral("uid")),
                                   r.text(QStringLiteral("auth")), r.text(QStringLiteral("photo")),
                                   r.text(QStringLiteral("mobile")), r.text(QStringLiteral("user_agent")));
    }
    if (!written) {
        // The server's message is shown only when a reply came back and was refused. No reply, or
        // an accepted reply that was incomplete or not written, gives the alert an empty message.
        const bool refusedWithText = reply && !isAccepted(reply);
        auto *alert = new AlertView(FailedTitle,
                                    refusedWithText ? JsonView(*reply).text(QStringLiteral("message")) : QString(),
                                    QStringLiteral("确定"));
        alert->show(view());
        return;
    }
    // The flag is raised only after the state is written; when comeFrom names no flag the pointer
    // is null and nothing is set.
    if (bool *flag = UserMgrInfo::instance()->flagForLoginComeFrom(comeFrom))
        *flag = true;
    AccountHud::showSuccess(view(), Succeeded, [this] { BackOnMain(); });
}

void ZorvDL::BackOnMain()
{
    NavigationController *nav = navigationController();
    // 1 dismisses, 5 hides the bar then dismisses, 100 hides the bar then pops, and any other
    // number shows the bar then pops.
    switch (TextNumbers::leadingInt(pushType)) {
    case 1:
        dismissViewController(true);
        return;
    case 5:
        // Without a navigation controller, cases 1 and 5 still dismiss, while 100 and the default
        // do nothing.
        if (nav)
            nav->setNavigationBarHidden(true);
        dismissViewController(true);
        return;
    case 100:
        if (nav) {
            nav->setNavigationBarHidden(true);
            nav->popViewControllerAnimated(true);
        }
        return;
    default: // 2 and every other value
        if (nav) {
            nav->setNavigationBarHidden(false);
            nav->popViewControllerAnimated(true);
        }
        return;
    }
}

void ZorvDL::wangjimima()
{
    const QString number = AppConfig::instance().value(QStringLiteral("SERVICE_PHONE"));
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("请拨打") + number + QStringLiteral("找回密码"),
                                QStringLiteral("取消"), {QStringLiteral("拨打")});
    // With this guard, a button pressed after this screen is gone does nothing instead of reaching
    // a deleted object; only index 1 goes on.
    QPointer<ZorvDL> self(this);
    connect(alert, &AlertView::clicked, this, [self](int index) {
        if (!self || index != 1)
            return;
        // No telephone on this device.
        (new AlertView(QStringLiteral("提示"), QStringLiteral("当前设不支持打电话功能"), QStringLiteral("确定")))
            ->show(self->view());
    });
    alert->show(view());
}

void ZorvDL::ZhuceBtnFun()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(false);
    nav->pushViewController(new ZorvZC, true);
}
