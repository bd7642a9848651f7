#include "platform/core/AccessibleHint.h"
#include "platform/core/KeyboardMode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A drawn control keeps what Enter does and what a reader's press does side by side: setting one
// never replaces or answers for the other, setting one again replaces it, and both go with the control.
TEST(KeptCallback, EntersActivationAndAReadersPressStayApartOnOneControl)
{
    auto control = std::make_unique<QObject>();
    QObject *const other = new QObject(control.get());
    int entered = 0, pressed = 0, enteredAgain = 0;

    // What a child of the control keeps is the child's, not the control's.
    KeyboardMode::setActivate(other, [] {});
    AccessibleHint::setPress(other, [] {});
    EXPECT_EQ(KeyboardMode::activationOf(control.get()), nullptr);
    EXPECT_EQ(AccessibleHint::pressOf(control.get()), nullptr);

    KeyboardMode::setActivate(control.get(), [&] { ++entered; });
    EXPECT_EQ(AccessibleHint::pressOf(control.get()), nullptr) << "an activation reads as a press";
    AccessibleHint::setPress(control.get(), [&] { ++pressed; });
    ASSERT_NE(KeyboardMode::activationOf(control.get()), nullptr) << "the press replaced the activation";
    ASSERT_NE(AccessibleHint::pressOf(control.get()), nullptr);

    (*KeyboardMode::activationOf(control.get()))();
    (*AccessibleHint::pressOf(control.get()))();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(pressed, 1);

    // Set again: the new one answers, and the old one is let go (not kept beside it).
    auto old = std::make_shared<int>(0);
    std::weak_ptr<int> oldWatch = old;
    KeyboardMode::setActivate(control.get(), [old] { ++*old; });
    old.reset();
    KeyboardMode::setActivate(control.get(), [&] { ++enteredAgain; });
    EXPECT_TRUE(oldWatch.expired()) << "a replaced activation is still held";
    ASSERT_NE(KeyboardMode::activationOf(control.get()), nullptr);
    (*KeyboardMode::activationOf(control.get()))();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(enteredAgain, 1);

    // A missing control is no control.
    KeyboardMode::setActivate(nullptr, [&] { ++entered; });
    AccessibleHint::setPress(nullptr, [&] { ++pressed; });
    EXPECT_EQ(KeyboardMode::activationOf(nullptr), nullptr);
    EXPECT_EQ(AccessibleHint::pressOf(nullptr), nullptr);

    // What the callbacks hold goes with the control.
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    AccessibleHint::setPress(control.get(), [held] { ++*held; });
    held.reset();
    EXPECT_FALSE(watch.expired());
    control.reset();
    EXPECT_TRUE(watch.expired());
}

}
