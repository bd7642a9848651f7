/*
 * Declares the password-change controller: static checks and a post that work without a screen,
 * read-only accessors to its widgets, and the slots the save flow passes through.
 */
#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ScrollView.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <optional>

// The password screen, presented from the personal centre while a user is signed in.
class ZorvGRZXMimaxiugai : public ViewController
{
    Q_OBJECT
public:
    // Shown by initUpdatepassword for any failed outcome, including no reply at all.
    static inline const QString Refused = QStringLiteral("请检查原始密码是否输入无误！");
    // Shown on success before the screen dismisses itself.
    static inline const QString Changed = QStringLiteral("修改成功");

    explicit ZorvGRZXMimaxiugai(QObject *parent = nullptr);

    // The first problem of the five checks, or "" when the change may be sent.
    static QString inputProblem(const QString &oldPassword, const QString &newPassword, const QString &confirmation);
    // Blocking post of the old and new passwords with the given token; returns the reply object,
    // or nothing.
    static std::optional<QJsonObject> updateUserPasswordToWeb(const QString &oldPassword, const QString &newPassword,
                                                              const QString &token);

    QLineEdit *oldField() const { return m_old; }
    QLineEdit *newField() const { return m_new; }
    QLineEdit *confirmField() const { return m_confirm; }
    Button *saveButton() const { return m_save; }
    ScrollView *scrollView() const { return m_scroll; }

public slots:
    void GengxinBtnFun();
    void initUpdatepassword(const std::optional<QJsonObject> &reply);
    void Back();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ends editing and scrolls back to the top; it is run by the background, by Return in any
    // field and before saving.
    void endEditing();

    QPointer<ScrollView> m_scroll;
    QPointer<QLineEdit> m_old;
    QPointer<QLineEdit> m_new;
    QPointer<QLineEdit> m_confirm;
    QPointer<Button> m_save;
};
