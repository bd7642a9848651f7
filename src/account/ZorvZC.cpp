/*
 * The registration screen: a number field, a password field, a register button and a privacy link.
 * ZhuceBtnFun records an analytics event, checks the input and passes registerUserToWeb to
 * AccountForm::send. initRegister either shows a failure alert with the server's message, or
 * stores the number under "myTel", shows the success notices and calls Back after BackAfterMs.
 * Back pops to the screen just below this one. The privacy link presents a web page in its own
 * navigation controller.
 */
#include "account/ZorvZC.h"

#include "account/AccountForm.h"
#include "account/AccountHud.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Button.h"
#include "shell/WebDetailViewController.h"
#include "utils/ToastOverlay.h"

#include <QLineEdit>

ZorvZC::ZorvZC(QObject *parent) : ViewController(parent) { setTitle(QStringLiteral("注册")); }

// The number is checked before the password. "123" (3 characters) gives NumberProblem. With a
// valid number, a 5-character password gives PasswordProblem.
QString ZorvZC::inputProblem(const QString &number, const QString &password)
{
    // Characters, not UTF-16 units: a number typed with wide digits counts each once.
    const qsizetype numberLength = number.toUcs4().size();
    if (numberLength < 4 || numberLength > 32)
        return NumberProblem;
    if (password.toUcs4().size() < 6)
        return PasswordProblem;
    return {};
}

std::optional<QJsonObject> ZorvZC::registerUserToWeb(const QString &number, const QString &password)
{
    // The number is sent both as the user name and as the mobile number.
    const QVariantMap form{{QStringLiteral("username"), number},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("mobile"), number}};
    return AccountForm::post(AccountForm::bbsScript(QStringLiteral("ajax_register.php")), form);
}

void ZorvZC::viewDidLoad()
{
    QWidget *v = view();
    const int w = v->width();
    AccountForm::backgroundButton(v, QRect(0, 0, w, 300));
    // Each field is w - 80 wide, while its underline is w - 40. The field therefore stops 40
    // points short of the line's right end.
    m_number = AccountForm::field(v, QRect(20, 40, w - 80, 24), QStringLiteral("请输入您的手机号码"), false);
    AccountForm::underline(v, QRect(20, 69, w - 40, 1));
    m_password = AccountForm::field(v, QRect(20, 100, w - 80, 24), QStringLiteral("请输入密码"), true);
    AccountForm::underline(v, QRect(20, 129, w - 40, 1));
    m_register = AccountForm::outlinedButton(v, QRect(20, 200, w - 40, 45), QStringLiteral("免费注册"));
    // The link is right-aligned with the register button. At w 320 the button's right() is 299, so
    // the link spans x 100 to 300.
    m_privacy = AccountForm::linkButton(v, QRect(m_register->geometry().right() + 1 - 200, 250, 200, 24),
                                        QStringLiteral("隐私声明"), QColor(87, 107, 149));
    connect(m_register, &Button::clicked, this, &ZorvZC::ZhuceBtnFun);
    connect(m_privacy, &Button::clicked, this, &ZorvZC::PrivacyStatementAction);
    // The keyboard's first Tab enters the form, not the bar above it.
    KeyFocus::setStart(v, m_number);
}

void ZorvZC::viewWillAppear(bool)
{
    AccountForm::setUpBar(this, QStringLiteral("注册"), AccountForm::TitleStyle::Red, [this] { Back(); });
}

void ZorvZC::ZhuceBtnFun()
{
    // The event is recorded on every tap, including taps that fail the input check.
    Analytics::current().event(QStringLiteral("ClickRegister"));
    AccountForm::endEditing(view());
    const QString number = m_number->text();
    const QString password = m_password->text();
    const QString problem = inputProblem(number, password);
    if (!problem.isEmpty()) {
        AccountHud::showProblem(view(), problem);
        return;
    }
    AccountForm::send(this, m_register, [number, password] { return registerUserToWeb(number, password); },
                      [this](const std::optional<QJsonObject> &reply) { initRegister(reply); });
}

void ZorvZC::initRegister(const std::optional<QJsonObject> &reply)
{
    AccountHud::removeAll(view());
    // A reply fails when it is missing or when succeeded() is false. With no reply, the alert's
    // message is empty.
    if (!reply || !JsonView(*reply).succeeded()) {
        (new AlertView(QStringLiteral("注册失败"), reply ? JsonView(*reply).text(QStringLiteral("message")) : QString(),
                       QStringLiteral("确定")))
            ->show(view());
        return;
    }
    // The overlay fades in and straight out again.
    ToastOverlay::showText(view(), QStringLiteral("注册成功"), ToastOverlay::kDefaultMargin, 0);
    // This stores the field's text as it stands when the reply arrives.
    Preferences::instance().setString(QStringLiteral("myTel"), m_number->text());
    (new AlertView(QStringLiteral("提示"), QStringLiteral("注册成功，请重新登录"), QStringLiteral("确定")))->show(view());
    // Bound to this screen: once it has been left the return does nothing.
    Scheduler::current().schedule(BackAfterMs, this, [this] { Back(); });
}

void ZorvZC::PrivacyStatementAction()
{
    // The page's fields are all set before it is presented.
    auto *page = new WebDetailViewController;
    page->titleName = QStringLiteral("澜汀隐私声明");
    page->pushtype = QStringLiteral("1");
    page->urllink = AccountForm::mobileWebPage(QStringLiteral("/zorv/ys.html"));
    presentViewController(new NavigationController(page), true);
}

void ZorvZC::Back()
{
    NavigationController *nav = navigationController();
    // Back acts only while this screen is on top. If another screen has been pushed over it, or it
    // has been left, the scheduled return does nothing.
    if (!nav || nav->topViewController() != this)
        return;
    nav->setNavigationBarHidden(false);
    // Back to the screen this one was pushed over (the sign-in screen), wherever that stack began.
    const QList<ViewController *> stack = nav->viewControllers();
    const qsizetype at = stack.indexOf(this);
    // If this screen is the stack's root (index 0), nothing is popped.
    if (at > 0)
        nav->popToViewController(stack.at(at - 1), true);
}
