// The keyboard alone reaches everything: on every screen of the walk, Tab from a screen just
// opened goes round the controls of the surface on top, never leaving it and never stuck on one,
// with the ring around each control it comes to, and reaches every control a finger could act
// on there; Shift+Tab goes the same way back. The sign-in and registration forms start at their
// first field.
#include "e2e/EveryScreenWalk.h"

#include "account/ZorvZC.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "support/Actionable.h"

namespace {

bool holds(const QWidget *area, const QWidget *w) { return w && area && (w == area || area->isAncestorOf(w)); }

// The focus `f` stands for `control`: it is the control, lies in it (a page view's engine), is
// the control that holds a tap target of no focus of its own (the banner and its pictures), or
// the control a wider place to tap beside it belongs to (the shade beside the menu button).
bool reaches(const QWidget *f, const QWidget *control)
{
    if (const QWidget *whole = Accessible::partOf(control))
        return holds(whole, f);
    return holds(control, f) || (f->isAncestorOf(control) && !(control->focusPolicy() & Qt::TabFocus));
}

// Where the focus is: the widget, or for a row of a list (whose cell may show another row later)
// the list and the row.
QString placeOf(QWidget *f)
{
    for (QWidget *w = f; w; w = w->parentWidget())
        if (auto *cell = qobject_cast<TableViewCell *>(w)) {
            auto *table = cell->parentWidget() ? qobject_cast<TableView *>(cell->parentWidget()->parentWidget()) : nullptr;
            if (const auto row = table ? table->indexPathForCell(cell) : std::nullopt)
                return QStringLiteral("%1 row %2.%3 %4")
                    .arg(quintptr(table)).arg(row->section).arg(row->row).arg(w == f ? QString() : QString::number(quintptr(f)));
        }
    return QString::number(quintptr(f));
}

class EveryScreenTab : public EveryScreenWalk
{
protected:
    void check(const QString &name, QWidget *judged) override
    {
        AppWindow *window = delegate->getWindow();
        QApplication::setActiveWindow(window);
        QWidget *top = DesktopInput::topSurface();
        ASSERT_TRUE(top) << name.toStdString();
        // What a finger could act on as the screen stands; Tab may scroll some of it away, and a
        // list may hand its cells to other rows meanwhile: each is judged as Tab comes to it.
        struct Control
        {
            QPointer<QWidget> widget;
            QString place;
            QString name;
            bool reached = false;
        };
        QList<Control> actionable;
        for (QWidget *w : actionableControls(judged ? judged : top))
            actionable << Control{w, placeOf(w), actionableName(w)};
        // As a screen opens: nothing has the focus.
        window->setFocus(Qt::OtherFocusReason);
        QStringList visited; // places
        QStringList path;
        QString again;
        for (int i = 0; i < 600 && again.isEmpty(); ++i) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            QWidget *f = window->focusWidget();
            if (visited.isEmpty() && (!f || f == window)) {
                // Nothing to go to: then nothing to act on either.
                EXPECT_EQ(actionable.size(), 0) << name.toStdString() << ": Tab focused nothing";
                return;
            }
            ASSERT_TRUE(f && f != window) << name.toStdString() << ": Tab focused nothing after " << path.join(" → ").toStdString();
            ASSERT_TRUE(holds(top, f)) << name.toStdString() << ": Tab left the surface on top for "
                                       << actionableName(f).toStdString();
            if (!KeyFocus::stopOf(f)->inherits("WebView")) {
                QWidget *ring = KeyFocus::ring();
                const QRect seen = actionableSeenRect(KeyFocus::stopOf(f));
                EXPECT_TRUE(ring && ring->geometry().contains(seen))
                    << name.toStdString() << ": no ring around " << actionableName(f).toStdString();
            }
            const QString place = placeOf(f);
            for (Control &c : actionable)
                c.reached = c.reached || c.place == place || (c.widget && reaches(f, c.widget) && c.place == placeOf(c.widget));
            if (visited.contains(place))
                again = place;
            else
                visited << place, path << actionableName(f);
        }
        ASSERT_FALSE(again.isEmpty()) << name.toStdString() << ": Tab never came round: " << path.join(" → ").toStdString();
        for (const Control &c : actionable)
            EXPECT_TRUE(c.reached) << name.toStdString() << ": Tab never reaches " << c.name.toStdString()
                                   << "\nit goes " << path.join(" → ").toStdString();
        // Shift+Tab goes back the way Tab came.
        const qsizetype at = visited.indexOf(again);
        const QString from = actionableName(window->focusWidget());
        QTest::keyClick(window->windowHandle(), Qt::Key_Backtab);
        EXPECT_EQ(placeOf(window->focusWidget()), visited.value(at > 0 ? at - 1 : visited.size() - 1))
            << name.toStdString() << ": Shift+Tab from " << from.toStdString() << " went to "
            << actionableName(window->focusWidget()).toStdString() << ", not to the stop Tab came from";
        window->setFocus(Qt::OtherFocusReason);
    }
};

TEST_P(EveryScreenTab, RegisteredScreens)
{
    walkRegisteredScreens();
}

TEST_P(EveryScreenTab, MainTabsSideMenuAndPushedScreens)
{
    walkMainTabsSideMenuAndPushedScreens();
}

TEST_P(EveryScreenTab, ScreensInLaterStates)
{
    walkScreensInLaterStates();
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryScreenTab,
                         ::testing::Values(WindowSize{Screen::Large.width(), Screen::Large.height()}),
                         everyScreenWalkSizeName);

// The sign-in form as the side menu opens it, and the registration form its "注册" opens: the
// first Tab from the screen enters the first field, at both phone sizes.
class FormsStartAtTheirFirstField : public AccountTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        Screen::setSize(QSize(GetParam().first, GetParam().second));
        AccountTest::SetUp();
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        Screen::setSize(Screen::Default);
    }
};

TEST_P(FormsStartAtTheirFirstField, TabEntersTheFirstField)
{
    AppWindow *window = activeWindow();
    KeyFocus::keyUsed(); // opened by the keys (a click gives the first field the focus at once)
    slider()->presentViewController(new NavigationController(ClassRegistry::create(QStringLiteral("ZorvDL"))), false);
    settleScreens();
    auto *nav = qobject_cast<NavigationController *>(topPresented());
    ASSERT_TRUE(nav);
    auto *signIn = qobject_cast<ZorvDL *>(nav->topViewController());
    ASSERT_TRUE(signIn);
    // Opened by the keys, the screen takes the focus itself, to be said by its title: no field yet.
    EXPECT_EQ(window->focusWidget(), signIn->view());
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), signIn->nameField());
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), signIn->passwordField());

    signIn->registerButton()->click();
    clock.advance(NavigationController::SlideMs);
    settleScreens();
    auto *form = qobject_cast<ZorvZC *>(nav->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(window->focusWidget(), form->view());
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), form->numberField());
}

INSTANTIATE_TEST_SUITE_P(Windows, FormsStartAtTheirFirstField, everyScreenWalkSizes(), everyScreenWalkSizeName);

}
