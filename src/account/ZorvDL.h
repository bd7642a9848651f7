#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <optional>

// The sign-in screen. The opener sets pushType (how the screen closes) and comeFrom (the flag
// raised for it after a sign-in) before showing it. The only writer of a fresh sign-in state.
class ZorvDL : public ViewController
{
    Q_OBJECT
    Q_PROPERTY(QString pushType MEMBER pushType)
    Q_PROPERTY(QString comeFrom MEMBER comeFrom)
    Q_PROPERTY(bool VideoIn MEMBER VideoIn)
public:
    static inline const QString NameMissing = QStringLiteral("请输入用户名");
    static inline const QString PasswordMissing = QStringLiteral("请输入密码");
    static inline const QString Succeeded = QStringLiteral("登录成功");
    static inline const QString FailedTitle = QStringLiteral("登录失败");

    explicit ZorvDL(QObject *parent = nullptr);

    // The sign-in state: UserInfo.plist (owner-only, atomic) and the same keys among the
    // preferences. False, with nothing written, when the record cannot be written.
    static bool writeUserDateInfile(const QString &name, const QString &userId, const QString &token,
                                    const QString &photo, const QString &tel, const QString &userAgent);
    // The blocking sign-in post; the reply object, or nothing.
    static std::optional<QJsonObject> LoginToUserToWeb(const QString &name, const QString &password);
    // statecode reads "1" and message "success".
    static bool isAccepted(const std::optional<QJsonObject> &reply);

    QString pushType;
    QString comeFrom;
    bool VideoIn = false;

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *passwordField() const { return m_password; }
    Button *loginButton() const { return m_login; }
    Button *forgotButton() const { return m_forgot; }
    Button *registerButton() const { return m_register; }

public slots:
    void DengluBtnFun();
    void initLogin(const std::optional<QJsonObject> &reply);
    // Closes the screen as pushType says; the bar's back button does the same.
    void BackOnMain();
    void leftAction() { BackOnMain(); }
    void wangjimima();
    void ZhuceBtnFun();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Opened by a click, the form is where the reader types: its first field takes the focus (by
    // the keyboard, the first Tab enters it). Once, as it opens.
    void viewDidAppear(bool animated) override;

private:
    QPointer<QLineEdit> m_name;
    QPointer<QLineEdit> m_password;
    QPointer<Button> m_login;
    QPointer<Button> m_forgot;
    QPointer<Button> m_register;
    bool m_opened = false;
};
