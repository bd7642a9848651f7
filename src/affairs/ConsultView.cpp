/*
 * Builds the consultation form on the shared board form with only the content, pictures, contact
 * and guide rows. It uses a 15-point contact font, a 160-high pictures row, a lift of Lift and
 * kind "2", and adds no checks of its own.
 */
#include "affairs/ConsultView.h"

namespace {

BoardFormView::Layout consultLayout()
{
    using R = BoardFormView::Row;
    BoardFormView::Layout layout;
    layout.rows = {R::Content, R::Pictures, R::Contact, R::Guide};
    layout.contentHint = QStringLiteral("你问我答");
    layout.lift = ConsultView::Lift;
    layout.contactFont = 15;
    layout.contactRowHeight = 50;
    layout.picturesHeight = 160;
    layout.typeValue = QStringLiteral("2");
    return layout;
}

}

ConsultView::ConsultView(const QRect &frame, QWidget *parent) : BoardFormView(frame, consultLayout(), parent) {}

ConsultView *ConsultView::initWithFrame(const QRect &frame, QWidget *parent) { return new ConsultView(frame, parent); }
