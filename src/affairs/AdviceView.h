#pragma once

#include "affairs/BoardFormView.h"

// The suggestion form: content, place, pictures, name and telephone (both optional), a note and
// the guide link.
class AdviceView : public BoardFormView
{
    Q_OBJECT
public:
    static constexpr int Lift = 200;
    static AdviceView *initWithFrame(const QRect &frame, QWidget *parent = nullptr);

    // Nothing is checked: the text goes into the draft as typed, possibly empty.
    std::optional<QString> getName();
    std::optional<QString> getPhone();

private:
    AdviceView(const QRect &frame, QWidget *parent);
};
