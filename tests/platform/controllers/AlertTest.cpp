/*
 * Checks the alert and the action sheet controls: how their button indices are counted, that a
 * click reports its index through the clicked signal with the tag readable in the handler, and
 * that a clicked alert leaves the visible list at once but is destroyed only on deferred deletion.
 * The text-input style alert exposes a field that can still be read inside the click handler. A
 * sheet that is tapped outside answers with its cancel index. Taps go through Finger, and sheet
 * slides advance through the test clock.
 */
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/widgets/Button.h"
#include "support/UiTest.h"

#include <QLineEdit>

namespace {

using AlertTest = UiTest;

// Looks at every descendant Button and returns the first whose title matches exactly, or null when
// there is none.
Button *buttonTitled(QWidget *root, const QString &title)
{
    for (Button *b : root->findChildren<Button *>())
        if (b->currentTitle() == title)
            return b;
    return nullptr;
}

TEST_F(AlertTest, AlertButtonsCountFromTheCancelButtonAndCarryTheTag)
{
    AppWindow *window = shownWindow();
    // For an alert, the cancel title takes index 0 and the other titles follow: "删除" is 1 and "稍后"
    // is 2.
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("确定删除吗？"), QStringLiteral("取消"),
                                {QStringLiteral("删除"), QStringLiteral("稍后")});
    alert->setTag(101);
    QList<std::pair<int, int>> clicks; // (tag, index)
    // The tag is read when the click happens, so the pair records 101, set before the alert was
    // shown.
    QObject::connect(alert, &AlertView::clicked, [&, alert](int i) { clicks << std::pair{alert->tag(), i}; });
    alert->show();
    EXPECT_EQ(alert->parentWidget(), window);
    EXPECT_EQ(alert->geometry(), window->rect());
    EXPECT_EQ(AlertView::visibleAlerts(), QList<AlertView *>{alert});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitle(2), QStringLiteral("稍后"));

    // The QPointer reveals the destruction: after the tap the alert has already left
    // visibleAlerts, but it is null only once flushDeletes runs the deferred deletion.
    QPointer<AlertView> alive(alert);
    Finger(window).tap(QPoint(5, 5), buttonTitled(alert, QStringLiteral("删除")));
    EXPECT_EQ(clicks, (QList<std::pair<int, int>>{{101, 1}}));
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    flushDeletes();
    EXPECT_TRUE(alive.isNull());

    // Without a cancel title, cancelButtonIndex is -1 and "好" takes index 0.
    auto *input = new AlertView(QStringLiteral("重命名"), QString(), QString(), {QStringLiteral("好")});
    input->setStyle(AlertView::Style::PlainTextInput);
    input->show();
    EXPECT_EQ(input->cancelButtonIndex(), -1);
    ASSERT_TRUE(input->textField());
    input->textField()->setText(QStringLiteral("新名字"));
    QString got;
    // The field is read inside the clicked handler, so it must still exist when the signal fires
    // during dismissal.
    QObject::connect(input, &AlertView::clicked, [&](int) { got = input->textField()->text(); });
    input->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(got, QStringLiteral("新名字"));
}

TEST_F(AlertTest, SheetIndexesAndCancelByTappingOutside)
{
    AppWindow *window = shownWindow();
    auto *sheet = new ActionSheet(QString(), QStringLiteral("取消"), QStringLiteral("删除"),
                                  {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
    // A sheet counts in another order than an alert: the destructive button is 0, the other titles
    // are 1 and 2, and cancel comes last at 3.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitle(1), QStringLiteral("拍照"));
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    QList<int> clicks;
    QObject::connect(sheet, &ActionSheet::clicked, [&](int i) { clicks << i; });
    sheet->showIn();
    // The slide is advanced to its end so the buttons are in their final places before the bottom
    // edge of "从相册选择" is checked against the window.
    clock.advance(ActionSheet::SlideMs);
    Button *album = buttonTitled(sheet, QStringLiteral("从相册选择"));
    ASSERT_TRUE(album);
    EXPECT_EQ(album->mapTo(window, QPoint(0, album->height())).y() <= window->height(), true);
    Finger(window).tap(QPoint(5, 5), album);
    EXPECT_EQ(clicks, QList<int>{2});
    clock.advance(ActionSheet::SlideMs);

    auto *second = new ActionSheet(QStringLiteral("分享到"), QStringLiteral("取消"), QString(), {QStringLiteral("微信")});
    QObject::connect(second, &ActionSheet::clicked, [&](int i) { clicks << i; });
    second->showIn();
    clock.advance(ActionSheet::SlideMs);
    // The second sheet has no destructive button, so "微信" is 0 and cancel is 1; tapping the dimmed
    // area adds 1.
    Finger(window).tap(QPoint(100, 100)); // the dimmed area
    EXPECT_EQ(clicks, (QList<int>{2, 1}));
}

} // namespace
