/*
 * Builds a city button for the map: grey, with a 12-pixel title and slightly rounded corners.
 * setHighlightState turns it white with a red border and red title and records that it is
 * highlighted.
 */
#include "home/MapButton.h"

MapButton::MapButton(const QRect &frame, QWidget *parent) : Button(parent)
{
    setGeometry(frame);
    QFont f = titleFont();
    f.setPixelSize(12);
    setTitleFont(f);
    setCornerRadius(2);
    setBackgroundColor(QColor::fromRgbF(0.6, 0.6, 0.6));
}

void MapButton::setHighlightState()
{
    const QColor red(231, 0, 18);
    m_highlighted = true;
    setTitleColor(red, Normal);
    setBackgroundColor(Qt::white);
    setBorder(0.5, red);
}
