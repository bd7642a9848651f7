/*
 * Builds the complaint form on the shared board form with all eight rows, kind "1" and a lift of
 * Lift, and adds the three checks the shared form lacks: title, name and telephone. Each get
 * method drops the keyboard and asks its static problem function for a message. When there is one,
 * it shows it and returns nothing; otherwise it stores the text as typed in the draft and returns
 * it. The controller calls them in a chain that stops at the first failure.
 */
#include "affairs/ComplainView.h"

#include "utils/CommonFunc.h"

#include <QLineEdit>

namespace {

BoardFormView::Layout complainLayout()
{
    using R = BoardFormView::Row;
    BoardFormView::Layout layout;
    layout.rows = {R::Title, R::Content, R::Place, R::Pictures, R::Target, R::Contact, R::Note, R::Guide};
    layout.contentHint = QStringLiteral("不平则鸣");
    layout.note = QStringLiteral("注：留下您的姓名及电话以方便栖屿记者跟进，隐私信息仅工作人员可见");
    layout.lift = ComplainView::Lift;
    layout.contactFont = 14;
    layout.contactRowHeight = 50;
    layout.picturesHeight = 180;
    layout.typeValue = QStringLiteral("1");
    return layout;
}

}

ComplainView::ComplainView(const QRect &frame, QWidget *parent) : BoardFormView(frame, complainLayout(), parent) {}

ComplainView *ComplainView::initWithFrame(const QRect &frame, QWidget *parent) { return new ComplainView(frame, parent); }

// Only trimmed lengths 5 to 20 pass: "  abcd  " trims to 4 and earns TitleShortText, and 21 units
// earn TitleLongText.
QString ComplainView::titleProblem(const QString &title)
{
    // UTF-16 units, as the length is counted on the phone.
    const qsizetype length = trimmedForCheck(title).size();
    if (length <= 4)
        return TitleShortText;
    if (length >= 21)
        return TitleLongText;
    return {};
}

QString ComplainView::nameProblem(const QString &name)
{
    // One character left after trimming counts as empty too: "A" earns NameEmptyText, while "AB"
    // passes.
    return trimmedForCheck(name).size() <= 1 ? NameEmptyText : QString();
}

QString ComplainView::phoneProblem(const QString &phone)
{
    if (trimmedForCheck(phone).isEmpty())
        return PhoneEmptyText;
    // The pattern is tested on the number as typed, so inner or outer blanks fail it.
    return CommonFunc::validateMobile(phone) ? QString() : PhoneFormatText;
}

std::optional<QString> ComplainView::getTitle()
{
    hideKeyboarder();
    const QString text = titleField()->text();
    if (const QString problem = titleProblem(text); !problem.isEmpty()) {
        showError(problem);
        return std::nullopt;
    }
    // The draft keeps the untrimmed text, so any blanks the length check ignored go out with the
    // title.
    curTipOff()->title = text;
    return text;
}

std::optional<QString> ComplainView::getName()
{
    hideKeyboarder();
    const QString text = nameField()->text();
    if (const QString problem = nameProblem(text); !problem.isEmpty()) {
        showError(problem);
        return std::nullopt;
    }
    curTipOff()->name = text;
    return text;
}

std::optional<QString> ComplainView::getPhone()
{
    hideKeyboarder();
    const QString text = phoneField()->text();
    if (const QString problem = phoneProblem(text); !problem.isEmpty()) {
        showError(problem);
        return std::nullopt;
    }
    curTipOff()->mobile = text;
    return text;
}
