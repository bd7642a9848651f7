#pragma once
// Checks of the places to tap of a screen's buttons (header only: for the test folders that link
// the UI layers).

#include "platform/ui/Button.h"
#include "ui/TouchTarget.h"

#include <QList>

#include <gtest/gtest.h>

// Each button has a place at least TouchTarget::MinSide points square inside its bar, and a tap
// at any corner of it reaches that button and no other.
inline void expectFullPlacesToTap(const QList<Button *> &buttons)
{
    for (Button *b : buttons) {
        ASSERT_TRUE(b);
        // What of it lies inside its bar: a tap outside the bar reaches what lies there.
        const QRect place = TouchTarget::of(b).intersected(b->parentWidget()->rect());
        const std::string name = b->objectName().isEmpty() ? b->title().toStdString() : b->objectName().toStdString();
        SCOPED_TRACE(name + " at " + std::to_string(b->x()) + "," + std::to_string(b->y()));
        EXPECT_GE(place.width(), TouchTarget::MinSide);
        EXPECT_GE(place.height(), TouchTarget::MinSide);
        for (const QPoint corner : {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()})
            EXPECT_EQ(TouchTarget::reached(b->parentWidget()->childAt(corner)), b)
                << "corner " << corner.x() << "," << corner.y();
    }
}
