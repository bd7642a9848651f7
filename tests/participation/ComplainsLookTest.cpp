// The older tip-off form as the reader sees it on the small and the large phone: its category and
// area pickers and its content field. Screenshots go to build/test-output.
#include "participation/ComplainsNamePicker.h"
#include "participation/ComplainsTest.h"
#include "platform/controllers/PickerView.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "support/PhoneSized.h"
#include "support/TestSupport.h"

#include <QAbstractScrollArea>

namespace {

class ComplainsLookTest : public PhoneSized<ComplainsTest>
{
protected:
    QString shotName(const char *what) const
    {
        return QStringLiteral("complains-%1-%2.png").arg(QLatin1StringView(what)).arg(GetParam().width());
    }
    ComplainsNamePicker *openPicker(ComplainsViewController *form, bool categories)
    {
        categories ? form->SelectCategory() : form->SelectArea();
        Dispatch::drain();
        Animator::finishAll();
        return form->picker();
    }
    // Settles whatever the wheel does after the finger: a glide, then the snap onto a row.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            clock.advance(1000);
            Animator::finishAll();
        }
    }
};

// Pixels of a bright blue, as a desktop list's selection bar paints them.
int bluePixels(const QImage &image, const QRect &area)
{
    int blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > 150 && c.blue() > c.red() + 60 && c.blue() > c.green() + 30 ? 1 : 0;
        }
    return blue;
}

// The pickers are the phone's wheel: no desktop list with its scroll bar and blue selection bar,
// a drag turns the wheel and a tap brings a row into its band, the name in the band is marked in
// the form's red, and confirming picks it. The wheel takes no focus.
TEST_P(ComplainsLookTest, PickersAreAPhoneWheel)
{
    ComplainsViewController *form = openForm();
    AppWindow *window = activeWindow();
    ComplainsNamePicker *picker = openPicker(form, false);
    ASSERT_TRUE(picker);
    PickerView *wheel = picker->wheel();
    ASSERT_TRUE(wheel);
    const QStringList names = picker->names();
    ASSERT_GE(names.size(), 5);
    EXPECT_TRUE(picker->findChildren<QAbstractScrollArea *>().isEmpty());
    EXPECT_EQ(wheel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(wheel->width(), window->width());
    EXPECT_EQ(wheel->selectedRow(), 0);

    const auto marked = [&](int row) {
        SCOPED_TRACE(row);
        for (int i = 0; i < names.size(); ++i) {
            const bool red = wheel->rowLabel(i)->textColor().rgb() == QColor(200, 30, 30).rgb();
            EXPECT_EQ(red, i == row) << "row " << i;
        }
        // The chosen row lies in the band.
        const QRect label(wheel->rowLabel(row)->mapTo(wheel, QPoint(0, 0)), wheel->rowLabel(row)->size());
        EXPECT_EQ(label.center().y(), wheel->band().center().y());
    };
    marked(0);

    // A slow drag up by two rows turns the wheel by two.
    Finger finger(window);
    const QPoint middle = wheel->band().center();
    finger.press(middle, wheel);
    finger.moveBy(QPoint(0, -2 * PickerView::RowHeight), 8, 100);
    finger.release();
    settle();
    EXPECT_EQ(wheel->selectedRow(), 2);
    marked(2);
    // A tap on the row under the band brings it in.
    finger.tap(middle + QPoint(0, PickerView::RowHeight), wheel);
    settle();
    EXPECT_EQ(wheel->selectedRow(), 3);
    marked(3);
    // A drag that ends between two rows comes to rest on the nearer one.
    finger.press(middle, wheel);
    finger.moveBy(QPoint(0, PickerView::RowHeight + PickerView::RowHeight / 3), 8, 100);
    finger.release();
    settle();
    EXPECT_EQ(wheel->selectedRow(), 2);
    marked(2);
    EXPECT_TRUE(focusIsFree());

    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    shot.save(testOutputPath(shotName("area-picker")));
    EXPECT_EQ(bluePixels(shot, QRect(wheel->mapTo(window, QPoint(0, 0)), wheel->size())), 0);
    // Hairlines above and below the band.
    const QRect band(wheel->mapTo(window, wheel->band().topLeft()), wheel->band().size());
    for (const int y : {band.top(), band.bottom()})
        EXPECT_LT(qGray(shot.pixel(band.left() + 4, y)), 235) << "at y " << y;
    EXPECT_EQ(qGray(shot.pixel(band.left() + 4, band.center().y())), 255);

    picker->confirm();
    EXPECT_EQ(form->areaName(), names.at(2));
    EXPECT_EQ(form->areaBtn()->title(), names.at(2));
}

// Without the server's names the wheel is empty; confirming it picks nothing.
TEST_P(ComplainsLookTest, AnEmptyPickerPicksNothing)
{
    ComplainsViewController *form = openForm();
    activeWindow();
    server->setBehaviour(QString::fromLatin1(StandInServer::kBoardScript), Behaviour::status500());
    ComplainsNamePicker *picker = openPicker(form, true);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->names().isEmpty());
    EXPECT_EQ(picker->wheel()->selectedRow(), -1);
    shoot(shotName("empty-picker"));
    picker->confirm();
    EXPECT_TRUE(form->categoryName().isNull());
}

// A line break typed in the content closes its keyboard and keeps the break; no caret stays
// drawn in the field it left.
TEST_P(ComplainsLookTest, ALineBreakInTheContentLeavesNoCaret)
{
    ComplainsViewController *form = openForm();
    AppWindow *window = activeWindow();
    QPlainTextEdit *content = form->contentTextView();
    content->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(content->hasFocus());
    for (const QChar c : QStringLiteral("路灯坏了"))
        QTest::sendKeyEvent(QTest::Click, content, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(content, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(content->hasFocus());
    EXPECT_EQ(content->toPlainText(), QStringLiteral("路灯坏了\n"));
    Animator::finishAll();

    // Drawn with the caret made invisible, the field looks the same: no caret was drawn.
    const QImage drawn = content->grab().toImage();
    window->grab().save(testOutputPath(shotName("content-after-line-break")));
    const int width = content->cursorWidth();
    content->setCursorWidth(0);
    const QImage withoutCaret = content->grab().toImage();
    content->setCursorWidth(width);
    EXPECT_EQ(drawn, withoutCaret);
}

INSTANTIATE_TEST_SUITE_P(Phones, ComplainsLookTest, testing::Values(Screen::Small, Screen::Large),
                         [](const testing::TestParamInfo<QSize> &info) { return "W" + std::to_string(info.param.width()); });

} // namespace
