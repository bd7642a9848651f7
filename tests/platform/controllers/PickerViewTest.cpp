// The one-column picker wheel: where it comes to rest and which row it then has chosen.
#include "platform/controllers/PickerView.h"
#include "platform/widgets/Label.h"
#include "support/UiTest.h"

#include <QWheelEvent>

namespace {

class PickerViewTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window.resize(320, 568);
        wheel = new PickerView(&window);
        wheel->setGeometry(0, 352, 320, 216);
        wheel->setRows({QStringLiteral("汐城"), QStringLiteral("雁岭关"), QStringLiteral("苇州"), QStringLiteral("砚江"),
                        QStringLiteral("溪南"), QStringLiteral("枫渡"), QStringLiteral("鹭洲")});
        // Each announced row is appended to told, so a test can check which changes were reported
        // and in what order, not only where the wheel ended.
        QObject::connect(wheel, &PickerView::selectedRowChanged, [this](int row) { told << row; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void settle()
    {
        // The clock moves forward 1000 ms four times, and running animations are finished after
        // each step. An animation that starts when another ends gets its own turn this way.
        for (int i = 0; i < 4; ++i) {
            clock.advance(1000);
            Animator::finishAll();
        }
    }
    // Whether the chosen row sits exactly in the band.
    bool atRest() const
    {
        Label *label = wheel->rowLabel(wheel->selectedRow());
        // A null label, as when no row is chosen, counts as not at rest.
        return label && label->mapTo(wheel, QPoint(0, 0)).y() == wheel->band().top();
    }
    void turn(int angle)
    {
        const QPointF at = wheel->band().center();
        // The wheel event lands at the band's centre. 120 is one notch, and a negative angle steps
        // forward down the list (two turns of -120 take row 0 to 2).
        QWheelEvent event(at, wheel->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(wheel, &event);
        settle();
    }

    QWidget window;
    PickerView *wheel = nullptr;
    QList<int> told;
};

TEST_F(PickerViewTest, WheelNotchesStepOneRowAndStopAtTheEnds)
{
    EXPECT_EQ(wheel->selectedRow(), 0);
    EXPECT_TRUE(atRest());
    turn(-120);
    turn(-120);
    EXPECT_EQ(wheel->selectedRow(), 2);
    turn(120);
    EXPECT_EQ(wheel->selectedRow(), 1);
    // The first notch takes row 1 to 0. The next two push against the top end and leave it at 0.
    for (int i = 0; i < 3; ++i)
        turn(120);
    EXPECT_EQ(wheel->selectedRow(), 0);
    EXPECT_TRUE(atRest());
    // The two notches at the top end add nothing here, so a row is announced only when it actually
    // changes.
    EXPECT_EQ(told, (QList<int>{1, 2, 1, 0}));
}

TEST_F(PickerViewTest, AFlickGlidesAndComesToRestOnARow)
{
    Finger finger(&window);
    finger.press(wheel->band().center(), wheel);
    finger.moveBy(QPoint(0, -90), 4, 20); // fast: a flick
    finger.release();
    settle();
    EXPECT_GT(wheel->selectedRow(), 2);
    EXPECT_TRUE(atRest());
    // Past the last row it springs back onto the last.
    finger.press(wheel->band().center(), wheel);
    // A 600-point flick runs past the seventh row and has to spring back onto index 6.
    finger.moveBy(QPoint(0, -600), 4, 20);
    finger.release();
    settle();
    EXPECT_EQ(wheel->selectedRow(), 6);
    EXPECT_TRUE(atRest());
}

TEST_F(PickerViewTest, ChoosingKeepsItsRowWhenTheWheelResizesOrChangesRows)
{
    // Index 9 is past the seven rows and lands on the last, 6.
    wheel->selectRow(9, false);
    EXPECT_EQ(wheel->selectedRow(), 6);
    wheel->selectRow(3, false);
    wheel->resize(414, 216);
    EXPECT_EQ(wheel->selectedRow(), 3);
    EXPECT_TRUE(atRest());
    // With no rows the choice is -1, and a later notch leaves it there.
    wheel->setRows({});
    EXPECT_EQ(wheel->selectedRow(), -1);
    turn(-120);
    EXPECT_EQ(wheel->selectedRow(), -1);
}

}
