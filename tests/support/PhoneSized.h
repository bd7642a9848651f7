#pragma once
// A fixture run once per phone size, given as the test's parameter: the size holds from before the
// fixture's own set-up until after its tear-down, then the default size comes back.
#include "platform/widgets/Screen.h"

#include <QSize>

#include <gtest/gtest.h>

template <class Base>
class PhoneSized : public Base, public ::testing::WithParamInterface<QSize>
{
protected:
    void SetUp() override
    {
        Screen::setSize(this->GetParam());
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        Screen::setSize(Screen::Default);
    }
};
