// The touch pad around small controls: its frame, and that its taps are the control's.
#include "home/HitPad.h"
#include "platform/ui/Button.h"
#include "support/QtPrinters.h"
#include "support/UiTest.h"

namespace {

TEST(HitPadFrame, FingerSizedAroundTheControlAndInsideItsHost)
{
    const struct {
        const char *name;
        QRect control;
        QSize host;
        QRect pad;
    } cases[] = {
        {"centred on a small control", QRect(100, 50, 20, 10), QSize(320, 200), QRect(88, 33, 44, 44)},
        {"a large control keeps its frame", QRect(10, 10, 100, 45), QSize(320, 200), QRect(10, 10, 100, 45)},
        {"near the top it reaches further down", QRect(240, 10, 60, 20), QSize(320, 40), QRect(240, 0, 60, 40)},
        {"a host taller than a finger keeps it whole", QRect(240, 10, 60, 20), QSize(320, 300), QRect(240, 0, 60, 44)},
        {"near the right it reaches further left", QRect(300, 100, 20, 20), QSize(320, 300), QRect(276, 88, 44, 44)},
    };
    // Trace of the first case: the 20 by 10 control centres at (110, 55), so a 44 by 44 pad starts
    // at (88, 33). In the last case the pad would reach x 332, past 320, so it shifts left to 276.
    // A 40-high host clamps the pad to y 0 and height 40.
    for (const auto &c : cases)
        EXPECT_EQ(HitPad::padFrame(c.control, c.host), c.pad) << c.name;
}

class HitPadTest : public UiTest
{
};

TEST_F(HitPadTest, ATapOnThePadIsTheControlsAndThePadFollowsIt)
{
    QWidget host;
    host.resize(320, 200);
    auto *control = new Button(&host);
    control->setGeometry(100, 50, 20, 10);
    int clicks = 0;
    QObject::connect(control, &Button::clicked, [&] { ++clicks; });
    // The pad for a control at (100, 50, 20, 10) is (88, 33, 44, 44), so (95, 40) is on it and
    // (60, 40) is not.
    HitPad *pad = HitPad::around(control);
    ASSERT_TRUE(pad);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    Finger finger(&host);
    finger.tap(QPoint(95, 40), &host); // beside and above the small control, on its pad
    EXPECT_EQ(clicks, 1);
    finger.tap(QPoint(60, 40), &host); // off the pad
    EXPECT_EQ(clicks, 1);
    // A press on the pad that ends outside it is not a click.
    finger.press(QPoint(95, 40), &host); // pressed on the pad, let go outside it
    finger.moveTo(QPoint(20, 150), &host);
    finger.release();
    EXPECT_EQ(clicks, 1);

    // Moved to (200, 120), the control centres at (210, 125), and the pad follows to (188, 103).
    control->move(200, 120);
    EXPECT_EQ(pad->geometry(), QRect(188, 103, 44, 44));
    control->hide();
    EXPECT_FALSE(pad->isVisible());
    // The pad goes with its control once deferred deletes have run.
    QPointer<HitPad> gone(pad);
    delete control;
    flushDeletes();
    EXPECT_FALSE(gone);
}

} // namespace
