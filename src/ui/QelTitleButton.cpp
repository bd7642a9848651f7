#include "ui/QelTitleButton.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/TextMeasurer.h"

#include <cmath>

// Lays out the icon at a fixed small rectangle and places the title from the button's horizontal
// centre, sized to its measured text.
QelTitleButton::QelTitleButton(QWidget *parent)
    : Button(parent)
{
    setTitleFont(Fonts::system(14));
    setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QRect QelTitleButton::imageRectForContentRect(const QRect &) const { return QRect(6, 5, 11, 14); }

QRect QelTitleButton::titleRectForContentRect(const QRect &) const
{
    const qreal textWidth = TextMeasurer::width(currentTitle(), Fonts::system(14));
    // The content rectangle is ignored. The title starts 10 points left of the centre, is as wide
    // as the text in the 14-point system font (rounded up), and is 21 points tall from y 2.
    return QRect(width() / 2 - 10, 2, int(std::ceil(textWidth)), 21);
}
