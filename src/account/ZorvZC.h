#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <optional>

// The registration screen, pushed by the sign-in screen. Registering does not sign in: the
// number is remembered for the sign-in screen, which the reader is sent back to.
class ZorvZC : public ViewController
{
    Q_OBJECT
public:
    static inline const QString NumberProblem = QStringLiteral("请输入用户名或者手机号码 (长度4-32位)");
    static inline const QString PasswordProblem = QStringLiteral("请输入密码(长度不少于6)");
    static constexpr int BackAfterMs = 2000;

    explicit ZorvZC(QObject *parent = nullptr);

    // The problem with the input, or "" when it may be sent. Lengths count characters.
    static QString inputProblem(const QString &number, const QString &password);
    static std::optional<QJsonObject> registerUserToWeb(const QString &number, const QString &password);

    QLineEdit *numberField() const { return m_number; }
    QLineEdit *passwordField() const { return m_password; }
    Button *registerButton() const { return m_register; }
    Button *privacyButton() const { return m_privacy; }

public slots:
    void ZhuceBtnFun();
    void initRegister(const std::optional<QJsonObject> &reply);
    void PrivacyStatementAction();
    void Back();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<QLineEdit> m_number;
    QPointer<QLineEdit> m_password;
    QPointer<Button> m_register;
    QPointer<Button> m_privacy;
};
