#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <optional>

// "意见反馈": a free-text opinion and a mobile number sent to the content script. It draws its own
// top bar; the left menu pushes it. The request runs off the main thread with the submit button
// disabled; a success empties the form and closes the screen 1.5 s later, a refusal keeps it.
class ZorvYJFK : public ViewController
{
    Q_OBJECT
public:
    static inline const QString Placeholder = QStringLiteral("请输入你的反馈，我们将为您不断改进！");
    static inline const QString Succeeded = QStringLiteral("信息反馈成功,谢谢!");
    // Said when the server gave no reply or a refusal without a message.
    static inline const QString Failed = QStringLiteral("反馈提交失败，请稍后再试");
    static constexpr int MessageMs = 1000;
    static constexpr int CloseAfterMs = 1500;

    explicit ZorvYJFK(QObject *parent = nullptr);

    // The first failing check, or "" when the form may be sent.
    static QString inputProblem(const QString &content, const QString &phone);
    // BLOCKING. {action feedback, tname, content, phone, version 3.9}.
    static std::optional<QJsonObject> FeedbackUserToWeb(const QString &content, const QString &phone,
                                                        const QString &name);
    // The name sent as `tname`: the signed-in reader's, else "".
    static QString senderName();

    QPlainTextEdit *contentTextView() const { return m_content; }
    QLineEdit *phoneTextField() const { return m_phone; }
    Button *submitButton() const { return m_submit; }
    Button *backButton() const { return m_back; }

public slots:
    void backHome();
    void ExitEdit();
    void TijiaoBtnFun();
    void initfeedBack(const std::optional<QJsonObject> &reply);
    void closeCurrentView();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<QPlainTextEdit> m_content;
    QPointer<QLineEdit> m_phone;
    QPointer<Button> m_submit;
    QPointer<Button> m_back;
};
