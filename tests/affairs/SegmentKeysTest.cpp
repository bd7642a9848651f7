// The bars of segments (the board's own items, the live room's pages) by the keyboard: one stop
// of Tab; ← and → choose the segment beside, Home and End the first and the last, as a tap on it
// does (said once per change); at the ends nothing changes.
#include "affairs/TipOffSegmentedControl.h"
#include "participation/LiveSegmentedControl.h"
#include "support/UiTest.h"

#include <functional>

namespace {

class SegmentKeys : public UiTest
{
};

// Each bar below goes through the same key sequence, and the expected selections do not depend on
// which bar it is.
TEST_F(SegmentKeys, ArrowsHomeAndEndChooseTheSegmentBeside)
{
    const QStringList titles{QStringLiteral("主题"), QStringLiteral("回复"), QStringLiteral("收藏")};
    // Bundles a factory with a reader of the selected index, so one loop body can drive both
    // control types; the two are handled only through casts.
    struct Bar
    {
        const char *name;
        std::function<QWidget *(QWidget *)> make;
        std::function<int(QWidget *)> selected;
    };
    const Bar bars[] = {
        {"the board's", [&](QWidget *p) {
             auto *b = new TipOffSegmentedControl(titles, p);
             return b;
         }, [](QWidget *b) { return static_cast<TipOffSegmentedControl *>(b)->selectedSegmentIndex(); }},
        {"the live room's", [&](QWidget *p) {
             auto *b = new LiveSegmentedControl(titles, p);
             return b;
         }, [](QWidget *b) { return static_cast<LiveSegmentedControl *>(b)->selectedSegmentIndex(); }},
    };
    // Each bar gets a fresh surface on the active window; the window is destroyed at the end of
    // the pass, so no focus or widgets carry over to the next bar.
    for (const Bar &bar : bars) {
        SCOPED_TRACE(bar.name);
        AppWindow *window = activeWindow();
        auto *surface = new QWidget(window);
        surface->setGeometry(window->rect());
        surface->show();
        QWidget *control = bar.make(surface);
        control->setGeometry(20, 100, 240, 30);
        control->show();
        QList<int> told;
        if (auto *t = qobject_cast<TipOffSegmentedControl *>(control))
            QObject::connect(t, &TipOffSegmentedControl::valueChanged, [&](int i) { told << i; });
        else
            QObject::connect(static_cast<LiveSegmentedControl *>(control), &LiveSegmentedControl::valueChanged,
                             [&](int i) { told << i; });
        // Focus starts at the window, so exactly one Tab must land on the control; that proves the
        // whole bar is a single tab stop.
        window->setFocus();
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(window->focusWidget(), control);
        const struct {
            int key;
            int selected;
        } moves[] = {{Qt::Key_Left, 0}, {Qt::Key_Right, 1}, {Qt::Key_End, 2}, {Qt::Key_Right, 2},
                     {Qt::Key_Left, 1}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}};
        for (const auto &m : moves) {
            QTest::keyClick(window->windowHandle(), Qt::Key(m.key));
            EXPECT_EQ(bar.selected(control), m.selected) << "after key " << m.key;
        }
        // Only real changes are reported, so the three no-op keys add nothing: 1, 2, 1, 0.
        EXPECT_EQ(told, (QList<int>{1, 2, 1, 0}));
        AppWindow::destroy();
        // Runs the deferred deletions before the next bar is built.
        flushDeletes();
    }
}

}
