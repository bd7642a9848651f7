#include "platform/widgets/Animator.h"
#include "support/UiTest.h"

#include <QDynamicPropertyChangeEvent>
#include <QWidget>

#include <functional>

namespace {

using AnimatorTest = UiTest;

TEST_F(AnimatorTest, MovesToTheEndValuesExactlyAtTheDuration)
{
    QWidget w;
    w.setGeometry(0, 0, 100, 100);
    bool finished = false;
    Animator::animate(300, {{&w, "pos", QPoint(200, 0)}, {&w, "opacity", 0.0}},
                      [&](bool f) { finished = f; }, Animator::Curve::Linear);
    ASSERT_EQ(Animator::log().size(), 2u);
    EXPECT_EQ(Animator::log()[0].durationMs, 300);
    EXPECT_EQ(Animator::log()[0].end, QVariant(QPoint(200, 0)));
    EXPECT_EQ(Animator::log()[1].property, "opacity");
    clock.advance(150);
    EXPECT_NEAR(w.x(), 100, 8);
    EXPECT_NEAR(Animator::opacity(&w), 0.5, 0.06);
    EXPECT_FALSE(finished);
    clock.advance(150);
    EXPECT_TRUE(finished);
    EXPECT_EQ(w.pos(), QPoint(200, 0));
    EXPECT_DOUBLE_EQ(Animator::opacity(&w), 0.0);
    EXPECT_FALSE(Animator::isAnimating(&w));
}

// A widget faded in keeps no opacity effect: a left-over effect paints the widget where it stood
// when it is moved afterwards (a picture that slid in with its page stayed beside it).
TEST_F(AnimatorTest, AFadeInEndsWithoutAnOpacityEffect)
{
    QWidget w;
    Animator::setOpacity(&w, 0.0);
    ASSERT_TRUE(w.graphicsEffect());
    Animator::animate(300, &w, "opacity", 1.0);
    clock.advance(150);
    EXPECT_TRUE(w.graphicsEffect());
    clock.advance(150);
    EXPECT_FALSE(w.graphicsEffect());
    EXPECT_DOUBLE_EQ(Animator::opacity(&w), 1.0);
    // Fading out again starts from the opaque widget.
    Animator::animate(300, &w, "opacity", 0.0, {}, Animator::Curve::Linear);
    clock.advance(150);
    EXPECT_NEAR(Animator::opacity(&w), 0.5, 0.06);
}

TEST_F(AnimatorTest, ALaterAnimationTakesThePropertyOver)
{
    QWidget w;
    std::optional<bool> first, second;
    Animator::animate(300, &w, "pos", QPoint(300, 0), [&](bool f) { first = f; });
    clock.advance(100);
    Animator::animate(300, &w, "pos", QPoint(0, 300), [&](bool f) { second = f; });
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    clock.advance(300);
    EXPECT_TRUE(second.value_or(false));
    EXPECT_EQ(w.pos(), QPoint(0, 300));

    // cancel stops in place; finish jumps to the end; both call back once.
    int calls = 0;
    const auto id = Animator::animate(300, &w, "pos", QPoint(0, 0), [&](bool) { ++calls; });
    clock.advance(150);
    Animator::cancel(id);
    const QPoint stopped = w.pos();
    clock.advance(300);
    EXPECT_EQ(w.pos(), stopped);
    const auto id2 = Animator::animate(300, &w, "geometry", QRect(1, 2, 3, 4), [&](bool) { ++calls; });
    Animator::finish(id2);
    EXPECT_EQ(w.geometry(), QRect(1, 2, 3, 4));
    EXPECT_EQ(calls, 2);
}

TEST_F(AnimatorTest, ZeroDurationAndGoneTargets)
{
    QWidget w;
    bool done = false;
    Animator::animate(0, &w, "pos", QPoint(5, 5), [&](bool f) { done = f; });
    EXPECT_TRUE(done);
    EXPECT_EQ(w.pos(), QPoint(5, 5));

    auto *gone = new QWidget;
    std::optional<bool> result;
    Animator::animate(300, gone, "pos", QPoint(9, 9), [&](bool f) { result = f; });
    delete gone;
    clock.advance(300);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

// An object whose property setter does something to the animations when a value arrives, as a
// scroll view does when it recentres while gliding.
class ReactingObject : public QObject
{
public:
    std::function<void(const QByteArray &)> onSet;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::DynamicPropertyChange && onSet)
            onSet(static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName());
        return QObject::event(e);
    }
};

TEST_F(AnimatorTest, AFrameWhoseSetterCancelsItsOwnAnimationEndsIt)
{
    ReactingObject o;
    o.setProperty("a", 0.0);
    std::vector<bool> calls;
    Animator::Id id = 0;
    id = Animator::animate(300, {{&o, "a", 100.0}}, [&](bool f) { calls.push_back(f); }, Animator::Curve::Linear);
    o.onSet = [&](const QByteArray &) { Animator::cancel(id); };
    clock.advance(16);
    o.onSet = nullptr;
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_FALSE(Animator::isRunning(id));
    // Nothing of it is left on the clock: no frame is scheduled for the cancelled animation.
    EXPECT_EQ(clock.pendingCount(), 0);
    const QVariant stopped = o.property("a");
    clock.advance(400);
    EXPECT_EQ(o.property("a"), stopped);
}

TEST_F(AnimatorTest, AFrameWhoseSetterTakesAnotherPropertyOverLeavesThatPropertyAlone)
{
    ReactingObject o;
    o.setProperty("a", 0.0);
    o.setProperty("b", 0.0);
    Animator::animate(300, {{&o, "a", 100.0}, {&o, "b", 100.0}}, {}, Animator::Curve::Linear);
    bool once = true;
    o.onSet = [&](const QByteArray &name) {
        if (name == "a" && once) {
            once = false;
            Animator::animate(0, &o, "b", 500.0); // jumps there at once
        }
    };
    clock.advance(16);
    o.onSet = nullptr;
    EXPECT_EQ(o.property("b").toDouble(), 500.0);
    clock.advance(400);
    EXPECT_EQ(o.property("b").toDouble(), 500.0);
    EXPECT_EQ(o.property("a").toDouble(), 100.0);
}

} // namespace
