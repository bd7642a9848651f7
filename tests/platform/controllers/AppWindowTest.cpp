#include "platform/controllers/AppWindow.h"
#include "platform/core/AccessibleHint.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

// A program that makes the window gets the screen reader's interfaces from it, before any of its
// controls is asked for one: a control made after the window reads with the role it was given,
// whatever program it is in (the app, the crash hunt, a test). Run in a fresh process, so that no
// earlier test has brought them.
TEST(AppWindowTest, ControlsMadeAfterTheWindowReadWithTheirOwnRoles)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AppWindow::instance();
            QWidget heading(AppWindow::instance());
            AccessibleHint::assignRole(&heading, QAccessible::Heading);
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&heading);
            const bool asGiven = read && read->role() == QAccessible::Heading;
            std::_Exit(asGiven ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
