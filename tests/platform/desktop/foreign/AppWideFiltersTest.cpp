// Every object of the process passes the app-wide event filters and may be put to the
// accessibility factory, the page engine's own objects among them, whose library is built without
// run-time type information. The filters let such an object's events through untouched, and (in
// the sanitized build, where UndefinedBehaviorSanitizer's type check stops the program at a
// checked call on an object whose type it cannot read) never make such a call on it.
#include "WithoutTypeInfo.h"

#include "platform/controllers/AppWindow.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/ReadingOrder.h"
#include "platform/widgets/AnyObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "support/UiTest.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {

struct EventCase
{
    const char *name;
    std::function<std::unique_ptr<QEvent>()> make;
};

std::unique_ptr<QEvent> mouse(QEvent::Type type)
{
    const QPointF at(10, 10);
    return std::make_unique<QMouseEvent>(type, at, at, at, Qt::LeftButton,
                                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                         Qt::NoModifier);
}

const EventCase kEvents[] = {
    {"press", [] { return mouse(QEvent::MouseButtonPress); }},
    {"double click", [] { return mouse(QEvent::MouseButtonDblClick); }},
    {"move", [] { return mouse(QEvent::MouseMove); }},
    {"release", [] { return mouse(QEvent::MouseButtonRelease); }},
    {"back button",
     [] {
         const QPointF at(10, 10);
         return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, at, Qt::BackButton, Qt::BackButton,
                                              Qt::NoModifier);
     }},
    {"wheel",
     [] {
         return std::make_unique<QWheelEvent>(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                                              Qt::NoModifier, Qt::NoScrollPhase, false);
     }},
    {"key Escape", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }},
    {"key Tab", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier); }},
    {"key release", [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier); }},
    {"shortcut override",
     [] { return std::make_unique<QKeyEvent>(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier); }},
    {"focus in", [] { return std::make_unique<QFocusEvent>(QEvent::FocusIn, Qt::TabFocusReason); }},
    {"focus out", [] { return std::make_unique<QFocusEvent>(QEvent::FocusOut, Qt::TabFocusReason); }},
    {"show", [] { return std::make_unique<QEvent>(QEvent::Show); }},
    {"hide", [] { return std::make_unique<QEvent>(QEvent::Hide); }},
    {"moved", [] { return std::make_unique<QEvent>(QEvent::Move); }},
    {"resized", [] { return std::make_unique<QEvent>(QEvent::Resize); }},
    {"polish", [] { return std::make_unique<QEvent>(QEvent::Polish); }},
    {"enabled change", [] { return std::make_unique<QEvent>(QEvent::EnabledChange); }},
    {"timer", [] { return std::make_unique<QTimerEvent>(1); }},
};

class AppWideFilters : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The filters as the running app has them: the window's own, the desktop's keys and
        // mouse and the keyboard's focus ring (installed with the window), the places of
        // controls, the gestures, the reading order, and the accessibility factory with the
        // fields' names and the text fields' arrivals.
        Accessible::install();
        AppWindow *window = activeWindow();
        auto *button = new Button(window);
        button->setGeometry(10, 100, 20, 20);
        button->show();
        HitArea::extend(button);
        new TapGestureRecognizer(button);
        // The reading order's watch on every change of a widget's children.
        Reading::order(window);
        // The keyboard in hand, so that the focus ring is drawn and follows what moves.
        QTest::keyClick(window, Qt::Key_Tab);
    }
};

TEST_F(AppWideFilters, LetEveryEventOfAnObjectWithoutTypeInformationThrough)
{
    int seen = 0;
    // Deleted by its owner, in Qt's code: a delete here would be a checked call on it too.
    QObject owner;
    QObject *const foreign = makeObjectWithoutTypeInfo(&owner, &seen);
    EXPECT_FALSE(AnyObject::isWidget(foreign));
    EXPECT_FALSE(AnyObject::isWindow(foreign));
    EXPECT_EQ(AnyObject::widget(foreign), nullptr);
    for (const EventCase &c : kEvents) {
        SCOPED_TRACE(c.name);
        const int before = seen;
        const std::unique_ptr<QEvent> event = c.make();
        QCoreApplication::sendEvent(foreign, event.get());
        EXPECT_EQ(seen, before + 1) << "a filter took the event";
    }
    // The engine makes objects under its own, which tells their parent of each child.
    const int before = seen;
    auto *child = new QObject(foreign);
    EXPECT_EQ(seen, before + 1) << "a filter took the child's coming";
    delete child;
    // A screen reader's question about it goes to the app's accessibility factory first, which
    // answers only for widgets.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(foreign), nullptr);
}

TEST_F(AppWideFilters, TellWidgetsAndWindowsFromOtherObjects)
{
    AppWindow *window = AppWindow::instance();
    QObject plain;
    EXPECT_TRUE(AnyObject::isWidget(window));
    EXPECT_EQ(AnyObject::widget(window), window);
    EXPECT_FALSE(AnyObject::isWindow(window));
    EXPECT_TRUE(AnyObject::isWindow(window->windowHandle()));
    EXPECT_FALSE(AnyObject::isWidget(window->windowHandle()));
    EXPECT_FALSE(AnyObject::isWidget(&plain));
    EXPECT_FALSE(AnyObject::isWidget(nullptr));
    EXPECT_EQ(AnyObject::widget(nullptr), nullptr);
}

}
