/*
 * Runs the password change with three masked fields in a scroll view that lifts a focused field
 * toward the top. The save button ends editing and runs inputProblem, showing its first problem if
 * there is one. Otherwise it sends the old and new passwords with the SignInState token through
 * AccountForm::send to the blocking updateUserPasswordToWeb post. initUpdatepassword shows Changed
 * and dismisses only when the server succeeded and the names were rewritten, and shows Refused
 * otherwise.
 */
#include "account/ZorvGRZXMimaxiugai.h"

#include "account/AccountForm.h"
#include "account/AccountHud.h"
#include "net/SignInState.h"
#include "platform/core/JsonView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ClassRegistry.h"

#include <QEvent>
#include <QLineEdit>

static const ClassRegistry::Registration<ZorvGRZXMimaxiugai> registrationZorvGRZXMimaxiugai;

ZorvGRZXMimaxiugai::ZorvGRZXMimaxiugai(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("修改密码"));
}

QString ZorvGRZXMimaxiugai::inputProblem(const QString &oldPassword, const QString &newPassword,
                                         const QString &confirmation)
{
    if (oldPassword.isEmpty())
        return QStringLiteral("请输入原始密码");
    // size() counts UTF-16 units: a new password of 5 characters stops here, while one of 6 goes
    // on.
    if (newPassword.size() < 6)
        return QStringLiteral("请输入新密码(长度不小于6位)");
    // This is checked before the confirmation, so reusing the old password is reported even with
    // the confirmation empty.
    if (newPassword == oldPassword)
        return QStringLiteral("与原始密码一致，建议重新设置。");
    if (confirmation.size() < 6)
        return QStringLiteral("请再次输入新密码(长度不小于6位)");
    // With new "abcdef" and confirmation "abcdeg", both lengths pass and this check reports the
    // mismatch.
    if (newPassword != confirmation)
        return QStringLiteral("新密码不匹配");
    return {};
}

std::optional<QJsonObject> ZorvGRZXMimaxiugai::updateUserPasswordToWeb(const QString &oldPassword,
                                                                      const QString &newPassword, const QString &token)
{
    const QVariantMap form{{QStringLiteral("pwdold"), oldPassword},
                           {QStringLiteral("pwdnew"), newPassword},
                           {QStringLiteral("oauth_token"), token}};
    return AccountForm::post(AccountForm::bbsScript(QStringLiteral("ajax_changepwd.php")), form);
}

void ZorvGRZXMimaxiugai::viewDidLoad()
{
    QWidget *v = view();
    m_scroll = new ScrollView(v);
    m_scroll->setGeometry(v->rect());
    // The content is 100 pixels taller than the view, which leaves room to scroll a lower field
    // upward.
    m_scroll->setContentSize(QSize(v->width(), v->height() + 100));
    QWidget *content = m_scroll->contentWidget();
    auto *background = AccountForm::backgroundButton(content, QRect(0, 0, 320, 300));
    connect(background, &Button::clicked, this, &ZorvGRZXMimaxiugai::endEditing);

    // Each row holds a pointer to the member its field is stored in, and the loop assigns through
    // it.
    const struct { int y; const char *label; QPointer<QLineEdit> ZorvGRZXMimaxiugai::*field; } rows[] = {
        {40, "原始密码", &ZorvGRZXMimaxiugai::m_old},
        {100, "修改密码", &ZorvGRZXMimaxiugai::m_new},
        {160, "确认密码", &ZorvGRZXMimaxiugai::m_confirm},
    };
    for (const auto &row : rows) {
        auto *label = new Label(QString::fromUtf8(row.label), content);
        label->setGeometry(20, row.y, 60, 20);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(Fonts::system(14));
        label->setTextColor(QColor(90, 90, 90));
        // Every password field is masked, the old one and the confirmation too.
        QLineEdit *field = AccountForm::field(content, QRect(80, row.y, 200, 24), QString(), true);
        // The filter sends each field's focus events to eventFilter below.
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, &ZorvGRZXMimaxiugai::endEditing);
        this->*row.field = field;
        AccountForm::underline(content, QRect(20, row.y + 29, 280, 1));
    }
    m_save = AccountForm::outlinedButton(content, QRect(20, 255, 280, 40), QStringLiteral("保存修改"));
    connect(m_save, &Button::clicked, this, &ZorvGRZXMimaxiugai::GengxinBtnFun);
}

void ZorvGRZXMimaxiugai::viewWillAppear(bool)
{
    AccountForm::setUpBar(this, QStringLiteral("修改密码"), AccountForm::TitleStyle::BlackButton, [this] { Back(); });
}

bool ZorvGRZXMimaxiugai::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            m_scroll->setContentOffset(QPoint(0, qMax(0, field->y() - 90)), true);
    }
    return ViewController::eventFilter(watched, event);
}

void ZorvGRZXMimaxiugai::endEditing()
{
    AccountForm::endEditing(view());
    m_scroll->setContentOffset(QPoint(0, 0), true);
}

void ZorvGRZXMimaxiugai::GengxinBtnFun()
{
    // Editing ends and the scroll returns to the top before the texts are read.
    endEditing();
    const QString oldPassword = m_old->text();
    const QString newPassword = m_new->text();
    const QString problem = inputProblem(oldPassword, newPassword, m_confirm->text());
    if (!problem.isEmpty()) {
        AccountHud::showProblem(view(), problem);
        return;
    }
    // The token is read at the click and copied, with both passwords, into the request lambda.
    const QString token = SignInState::token();
    AccountForm::send(this, m_save, [=] { return updateUserPasswordToWeb(oldPassword, newPassword, token); },
                      [this](const std::optional<QJsonObject> &reply) { initUpdatepassword(reply); });
}

void ZorvGRZXMimaxiugai::initUpdatepassword(const std::optional<QJsonObject> &reply)
{
    AccountHud::removeAll(view());
    // The record keeps its token, photo, telephone and user agent; only the names are written.
    if (reply && JsonView(*reply).succeeded() && SignInState::rewriteNames()) {
        AccountHud::showSuccess(view(), Changed, [this] { Back(); });
        return;
    }
    AccountHud::showProblem(view(), Refused);
}

void ZorvGRZXMimaxiugai::Back() { dismissViewController(true); }
