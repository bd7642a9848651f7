#pragma once

#include "affairs/BoardFormView.h"

// The consultation form: content, pictures, name and telephone, and the guide link. Only the
// content and the pictures are sent; the name and telephone shown here are not read (the board
// takes a consultation without them).
class ConsultView : public BoardFormView
{
    Q_OBJECT
public:
    static constexpr int Lift = 180;
    static ConsultView *initWithFrame(const QRect &frame, QWidget *parent = nullptr);

private:
    ConsultView(const QRect &frame, QWidget *parent);
};
