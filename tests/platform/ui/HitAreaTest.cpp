// A small control takes a finger's press in the 44-point area around it, and through a label
// lying over it; presses farther off, or on another control, are not its.
#include "platform/ui/Button.h"
#include "platform/ui/HitArea.h"
#include "platform/ui/Label.h"
#include "support/UiTest.h"

#include <QSignalSpy>

namespace {

class HitAreaTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(320, 200);
        bar = new QWidget(window.get());
        bar->setGeometry(0, 0, 320, 64);
        // A back picture of 12 x 21 at the bar's left, as the web screens size theirs.
        back = new Button(bar);
        back->setGeometry(8, 31, 12, 21);
        other = new Button(bar);
        other->setGeometry(200, 20, 44, 44);
        HitArea::extend(back);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<QWidget> window;
    QWidget *bar = nullptr;
    Button *back = nullptr;
    Button *other = nullptr;
};

TEST_F(HitAreaTest, PressesNearTheControlAreItsOthersAreNot)
{
    EXPECT_EQ(HitArea::of(back), QRect(0, 20, 44, 44)); // kept inside the bar at its left edge
    struct Case {
        const char *where;
        QPoint at;
        int backClicks;
        int otherClicks;
    };
    const Case cases[] = {
        {"on the picture", {14, 41}, 1, 0},
        {"8 points right of it", {28, 41}, 1, 0},
        {"8 points above it", {14, 23}, 1, 0},
        {"just inside the area", {43, 63}, 1, 0},
        {"past the area", {50, 41}, 0, 0},
        {"on the other control", {210, 40}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        QSignalSpy backSpy(back, &Button::clicked), otherSpy(other, &Button::clicked);
        Finger(window.get()).tap(c.at);
        EXPECT_EQ(backSpy.count(), c.backClicks);
        EXPECT_EQ(otherSpy.count(), c.otherClicks);
        EXPECT_FALSE(back->isDown());
    }
}

TEST_F(HitAreaTest, ALabelOverTheControlLetsThePressThrough)
{
    auto *title = new Label(QStringLiteral("关于我们"), bar);
    title->setGeometry(0, 20, 320, 44);
    title->show();
    QSignalSpy spy(back, &Button::clicked);
    Finger(window.get()).tap({14, 41});
    EXPECT_EQ(spy.count(), 1);

    // A press that slides out of the area before it lifts does nothing.
    Finger finger(window.get());
    finger.press({14, 41});
    EXPECT_TRUE(back->isDown());
    finger.moveTo({150, 41});
    EXPECT_FALSE(back->isDown());
    finger.release();
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
