#pragma once

#include "platform/widgets/Button.h"

// The location button over the news banner: a small icon fixed at the left and the title placed
// from the button's centre.
class QelTitleButton : public Button
{
    Q_OBJECT
public:
    explicit QelTitleButton(QWidget *parent = nullptr);

    QRect imageRectForContentRect(const QRect &content) const override;
    QRect titleRectForContentRect(const QRect &content) const override;
};
