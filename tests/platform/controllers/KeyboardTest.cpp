/*
 * Checks the keyboard panel and the notifications it posts. When focus moves onto an editable text
 * input, will-show and will-change-frame are posted with begin and end frames, a duration and a
 * curve, and the did- notification follows once DurationMs passes on the test clock. Focus moving
 * from one text input to another posts nothing; focus on a button, or dismiss, lowers the
 * keyboard. The fixture creates the keyboard instance first and registers its observers only after
 * the button has taken focus, so each test starts with an empty log.
 */
#include "platform/controllers/Keyboard.h"
#include "platform/core/NotificationCenter.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "support/UiTest.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

class KeyboardTest : public UiTest
{
protected:
    // Order matters: the keyboard exists before any focus change, and the window is activated
    // because Qt delivers focus changes only within the active window. The button takes focus
    // before the observers are added, so its focus leaves no entries in heard.
    void SetUp() override
    {
        UiTest::SetUp();
        Keyboard::instance();
        window = shownWindow();
        QApplication::setActiveWindow(window);
        QVERIFY_ACTIVE(window);
        field = new QLineEdit(window);
        field->setGeometry(10, 500, 200, 30);
        other = new QTextEdit(window);
        other->setGeometry(10, 540, 200, 60);
        button = new Button(window);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setGeometry(10, 20, 50, 30);
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(other), static_cast<QWidget *>(button)})
            w->show();
        button->setFocus();
        for (const QString &name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                                    Keyboard::WillHideNotification, Keyboard::DidHideNotification,
                                    Keyboard::WillChangeFrameNotification})
            NotificationCenter::instance().addObserver(name, &receiver, [this](const Notification &n) { heard << n; });
    }
    void TearDown() override
    {
        // Lowers the keyboard singleton so it is not left visible for the next test.
        Keyboard::instance().dismiss();
        UiTest::TearDown();
    }
    // An ASSERT inside a helper returns only from the helper, so a window that fails to activate
    // is reported but SetUp carries on.
    static void QVERIFY_ACTIVE(QWidget *w) { ASSERT_TRUE(QTest::qWaitForWindowActive(w)); }
    QStringList names() const
    {
        QStringList list;
        for (const Notification &n : heard)
            list << n.name;
        return list;
    }

    AppWindow *window = nullptr;
    QLineEdit *field = nullptr;
    QTextEdit *other = nullptr;
    Button *button = nullptr;
    QObject receiver;
    QList<Notification> heard;
};

TEST_F(KeyboardTest, FocusOnATextInputRaisesItAndLosingItLowersIt)
{
    field->setFocus();
    ASSERT_EQ(names(), QStringList({Keyboard::WillShowNotification, Keyboard::WillChangeFrameNotification}));
    // Both frames are 216 high and as wide as the screen: the begin frame sits just below the
    // screen and the end frame sits at its bottom, so a 568-high screen gives an end y of 352.
    const QVariantMap info = heard.first().userInfo;
    EXPECT_EQ(info.value(Keyboard::FrameEndKey).toRect(), QRect(0, Screen::height() - 216, Screen::width(), 216));
    EXPECT_EQ(info.value(Keyboard::FrameBeginKey).toRect(), QRect(0, Screen::height(), Screen::width(), 216));
    EXPECT_DOUBLE_EQ(info.value(Keyboard::DurationKey).toDouble(), 0.25);
    EXPECT_EQ(info.value(Keyboard::CurveKey).toInt(), 7);
    EXPECT_TRUE(Keyboard::instance().isVisible());
    clock.advance(Keyboard::DurationMs);
    EXPECT_EQ(names().last(), Keyboard::DidShowNotification);
    auto *panel = window->findChild<QWidget *>(QStringLiteral("keyboardPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QRect(0, Screen::height() - 216, Screen::width(), 216));

    heard.clear();
    other->setFocus(); // from one text input to another: the keyboard stays
    EXPECT_TRUE(heard.isEmpty());

    // The button with strong focus takes focus from the text input, which lowers the keyboard; the
    // end frame returns below the screen.
    button->setFocus();
    ASSERT_EQ(names(), QStringList({Keyboard::WillHideNotification, Keyboard::WillChangeFrameNotification}));
    EXPECT_EQ(heard.first().userInfo.value(Keyboard::FrameEndKey).toRect(), QRect(0, Screen::height(), Screen::width(), 216));
    clock.advance(Keyboard::DurationMs);
    EXPECT_EQ(names().last(), Keyboard::DidHideNotification);
    EXPECT_FALSE(Keyboard::instance().isVisible());
}

TEST_F(KeyboardTest, DismissDropsTheFocusAndReadOnlyFieldsDoNotRaiseIt)
{
    field->setReadOnly(true);
    // A read-only field that takes focus raises nothing.
    field->setFocus();
    EXPECT_TRUE(heard.isEmpty());
    field->setReadOnly(false);
    other->setFocus();
    EXPECT_TRUE(Keyboard::instance().isVisible());
    Keyboard::instance().dismiss();
    EXPECT_FALSE(other->hasFocus());
    EXPECT_FALSE(Keyboard::instance().isVisible());
    // The first two entries come from the focus on other, WillShow and WillChangeFrame; the third
    // is WillHide, posted by dismiss.
    EXPECT_EQ(names().mid(2, 1), QStringList({Keyboard::WillHideNotification}));
}

} // namespace
