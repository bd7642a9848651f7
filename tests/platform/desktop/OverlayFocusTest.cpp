// Keyboard focus around the overlays of the toolkit: closing one never hands the focus on to the
// next widget of the screen behind it.
#include "platform/controllers/AlertView.h"
#include "platform/controllers/ModalPanel.h"
#include "platform/controllers/PhotoBrowser.h"
#include "support/UiTest.h"

#include <QLineEdit>

#include <functional>

namespace {

// A panel with a field of its own, which takes the focus as a panel's form does.
class FieldPanel : public ModalPanel
{
public:
    FieldPanel() : m_field(new QLineEdit(this)) {}
    QLineEdit *field() const { return m_field; }

protected:
    void layoutPanel() override { m_field->setGeometry(10, 40, width() - 20, 40); }

private:
    QLineEdit *m_field;
};

class OverlayFocusTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = activeWindow();
        // In Tab order: first, then second, then whatever an overlay adds.
        first = new QLineEdit(window);
        first->setGeometry(10, 100, 200, 30);
        second = new QLineEdit(window);
        second->setGeometry(10, 140, 200, 30);
        first->show();
        second->show();
    }

    AppWindow *window = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
};

// Each overlay opens over the window, takes the focus as it does, and closes as the reader
// closes it.
struct OverlayCase {
    const char *label;
    // Opens the overlay; answers the function that closes it.
    std::function<std::function<void()>(AppWindow *)> open;
};

const OverlayCase overlayCases[] = {
    {"photo browser (keeps the focus for its keys)",
     [](AppWindow *window) -> std::function<void()> {
         QPixmap picture(40, 30);
         picture.fill(Qt::darkCyan);
         auto *browser = new PhotoBrowser({{picture, nullptr}}, 0);
         browser->show(window);
         return [browser] { browser->dismiss(); };
     }},
    {"alert with a text field",
     [](AppWindow *window) -> std::function<void()> {
         auto *alert = new AlertView(QStringLiteral("重命名"), QString(), QStringLiteral("取消"), {QStringLiteral("好")});
         alert->setStyle(AlertView::Style::PlainTextInput);
         alert->show(window);
         return [alert] { alert->dismissWithClickedButtonIndex(0); };
     }},
    {"panel with a field",
     [](AppWindow *window) -> std::function<void()> {
         auto *panel = new FieldPanel;
         panel->showIn(window);
         panel->field()->setFocus(Qt::MouseFocusReason);
         return [panel] { panel->dismiss(); };
     }},
};

TEST_F(OverlayFocusTest, AClosingOverlayGivesTheFocusBackToTheWidgetThatHadIt)
{
    for (const OverlayCase &c : overlayCases) {
        SCOPED_TRACE(c.label);
        second->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(second->hasFocus());
        const std::function<void()> close = c.open(window);
        Animator::finishAll();
        ASSERT_FALSE(second->hasFocus()) << "the overlay took no focus: the case shows nothing";
        close();
        Animator::finishAll();
        flushDeletes();
        EXPECT_EQ(QApplication::focusWidget(), second);
        EXPECT_FALSE(first->hasFocus());
    }
}

TEST_F(OverlayFocusTest, AClosingOverlayThatFoundNoFocusLeavesNone)
{
    for (const OverlayCase &c : overlayCases) {
        SCOPED_TRACE(c.label);
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        const std::function<void()> close = c.open(window);
        Animator::finishAll();
        ASSERT_TRUE(QApplication::focusWidget()) << "the overlay took no focus: the case shows nothing";
        close();
        Animator::finishAll();
        flushDeletes();
        EXPECT_EQ(QApplication::focusWidget(), nullptr);
    }
}

// An alert whose answer brings another (拨打, then "this device cannot call"): the second gives
// the focus back, as it closes, to the widget that had it before the first, whose own button went.
TEST_F(OverlayFocusTest, AnAlertBroughtByAnotherAlertsAnswerGivesTheFocusBackToWhatHadItBeforeTheFirst)
{
    second->setFocus(Qt::MouseFocusReason);
    auto *first = new AlertView(QStringLiteral("提示"), QStringLiteral("拨打电话？"), QStringLiteral("取消"), {QStringLiteral("拨打")});
    AlertView *next = nullptr;
    QObject::connect(first, &AlertView::clicked, window, [&](int index) {
        if (index != 1)
            return;
        next = new AlertView(QStringLiteral("提示"), QStringLiteral("当前设备不支持打电话功能"), QStringLiteral("确定"), {});
        next->show(window);
    });
    first->show(window);
    Animator::finishAll();
    ASSERT_FALSE(second->hasFocus());
    first->dismissWithClickedButtonIndex(1);
    Animator::finishAll();
    flushDeletes();
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->isAncestorOf(QApplication::focusWidget())) << "the second alert took no focus";
    next->dismissWithClickedButtonIndex(0);
    Animator::finishAll();
    flushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), second);
}

// The widget that had the focus went away meanwhile: the focus goes nowhere rather than on.
TEST_F(OverlayFocusTest, AClosingOverlayWhoseFocusedWidgetWentLeavesNone)
{
    second->setFocus(Qt::MouseFocusReason);
    const std::function<void()> close = overlayCases[0].open(window);
    Animator::finishAll();
    delete second;
    second = nullptr;
    close();
    Animator::finishAll();
    flushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// The reader leaves the app and comes back: the window becoming active again gives no field the
// focus the reader did not give it (no keyboard over an untouched form), and gives back the one
// the reader was typing in.
TEST_F(OverlayFocusTest, AWindowComingBackFocusesOnlyTheFieldTheReaderHadChosen)
{
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.show();
    const auto leaveAndComeBack = [&] {
        QApplication::setActiveWindow(&elsewhere);
        EXPECT_EQ(QApplication::activeWindow(), &elsewhere);
        QApplication::setActiveWindow(window);
        EXPECT_EQ(QApplication::activeWindow(), window);
    };
    for (QLineEdit *chosen : {static_cast<QLineEdit *>(nullptr), second}) {
        SCOPED_TRACE(chosen ? "the reader typed in the second field" : "no field touched");
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        if (chosen)
            chosen->setFocus(Qt::MouseFocusReason);
        leaveAndComeBack();
        EXPECT_FALSE(first->hasFocus());
        EXPECT_EQ(second->hasFocus(), chosen == second);
        EXPECT_FALSE(qobject_cast<QLineEdit *>(QApplication::focusWidget()) && !chosen);
    }
}

}
