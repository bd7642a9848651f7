#pragma once

#include "platform/widgets/Button.h"

// A city button on the picker's map: grey with a small title; the chosen city's is white with a
// red border and a red title.
class MapButton : public Button
{
    Q_OBJECT
public:
    static constexpr int Width = 41;
    static constexpr int Height = 23;

    explicit MapButton(const QRect &frame, QWidget *parent = nullptr);
    void setHighlightState();
    bool isHighlightState() const { return m_highlighted; }

private:
    bool m_highlighted = false;
};
