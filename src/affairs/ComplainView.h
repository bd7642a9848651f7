#pragma once

#include "affairs/BoardFormView.h"

// The complaint form: title, content, place, pictures, whom the complaint is about, name and
// telephone, a note and the guide link. Whom it is about is never sent: the board has no field
// for it.
class ComplainView : public BoardFormView
{
    Q_OBJECT
public:
    static inline const QString TitleShortText = QStringLiteral("报料标题不能少于5个字");
    static inline const QString TitleLongText = QStringLiteral("报料标题不能大于20个字");
    static inline const QString NameEmptyText = QStringLiteral("姓名不能为空");
    static inline const QString PhoneEmptyText = QStringLiteral("手机号码不能为空");
    static inline const QString PhoneFormatText = QStringLiteral("手机号码格式不正确");
    static constexpr int Lift = 260;

    static ComplainView *initWithFrame(const QRect &frame, QWidget *parent = nullptr);

    std::optional<QString> getTitle();
    std::optional<QString> getName();
    std::optional<QString> getPhone();

    // The message a title, name or telephone earns, or an empty text when it passes.
    static QString titleProblem(const QString &title);
    static QString nameProblem(const QString &name);
    static QString phoneProblem(const QString &phone);

private:
    ComplainView(const QRect &frame, QWidget *parent);
};
