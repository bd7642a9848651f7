/*
 * The suggestion form is a BoardFormView with content, place, pictures, contact, note and guide
 * rows and type value "3". It lifts 200 points while a contact field has focus. getName and
 * getPhone copy their fields into the draft.
 */
#include "affairs/AdviceView.h"

#include <QLineEdit>

namespace {

BoardFormView::Layout adviceLayout()
{
    using R = BoardFormView::Row;
    BoardFormView::Layout layout;
    layout.rows = {R::Content, R::Place, R::Pictures, R::Contact, R::Note, R::Guide};
    layout.contentHint = QStringLiteral("建言献策");
    layout.note = QStringLiteral("注：建议一经采纳奖品丰厚，留下姓名和电话方便领奖（选填）");
    layout.lift = AdviceView::Lift;
    layout.contactFont = 15;
    layout.contactRowHeight = 50;
    layout.picturesHeight = 180;
    layout.typeValue = QStringLiteral("3");
    return layout;
}

}

AdviceView::AdviceView(const QRect &frame, QWidget *parent) : BoardFormView(frame, adviceLayout(), parent) {}

AdviceView *AdviceView::initWithFrame(const QRect &frame, QWidget *parent) { return new AdviceView(frame, parent); }

// The keyboard is dropped first. The field's text is written into the draft's name and returned,
// so the result is never nullopt.
std::optional<QString> AdviceView::getName()
{
    hideKeyboarder();
    curTipOff()->name = nameField()->text();
    return nameField()->text();
}

std::optional<QString> AdviceView::getPhone()
{
    hideKeyboarder();
    curTipOff()->mobile = phoneField()->text();
    return phoneField()->text();
}
