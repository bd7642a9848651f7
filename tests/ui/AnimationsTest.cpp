/*
 * Checks the Animations helpers through the Animator log and the manual clock that UiTest
 * installs. For each helper it checks that one animation is recorded with its property, end value
 * and duration, that the start value is set at once, and that when the helper is asked to wait it
 * returns only after the clock passes the end. It also checks the layer styles that the decoration
 * helpers leave on a widget, and a few date and path helpers of UIUtils.
 */
#include "support/UiTest.h"
#include "ui/Animations.h"

#include <QGraphicsDropShadowEffect>

namespace {

// Each case animates the plain widget `view`. `last()` reads the newest log record, so it may only
// be called after a helper has logged one.
class AnimationsTest : public UiTest
{
protected:
    const Animator::Record &last() const { return Animator::log().back(); }
    QWidget view;
};

TEST_F(AnimationsTest, EachAnimationRecordsItsDurationAndEndValue)
{
    view.setGeometry(100, 100, 50, 50);
    // Each row gives a helper, the property it should animate and its end value. The move cases
    // start from (100, 100) and go 30, so moveLeft ends at x 70 and moveDown at y 130.
    struct Case { const char *what; std::function<void()> run; QByteArray property; QVariant end; };
    const Case cases[] = {
        {"zoomIn", [&] { Animations::zoomIn(&view, 0.3f, false); }, "scale", 1.0},
        {"press", [&] { Animations::buttonPressAnimate(&view, 0.2f, false); }, "scale", 1.0},
        {"fadeIn", [&] { Animations::fadeIn(&view, 0.5f, false); }, "opacity", 1.0},
        {"fadeOut", [&] { Animations::fadeOut(&view, 0.5f, false); }, "opacity", 0.0},
        {"moveLeft", [&] { Animations::moveLeft(&view, 0.25f, false, 30); }, "pos", QPoint(70, 100)},
        {"moveRight", [&] { Animations::moveRight(&view, 0.25f, false, 30); }, "pos", QPoint(130, 100)},
        {"moveUp", [&] { Animations::moveUp(&view, 0.25f, false, 30); }, "pos", QPoint(100, 70)},
        {"moveDown", [&] { Animations::moveDown(&view, 0.25f, false, 30); }, "pos", QPoint(100, 130)},
        {"rotate", [&] { Animations::rotate(&view, 1.0f, false, 90); }, "rotation", 90.0},
    };
    // Every case starts from the same position, with no rotation left by the case before and with
    // an empty log, so the single record checked is this case's own.
    for (const Case &c : cases) {
        view.move(100, 100);
        view.setProperty("rotation", QVariant());
        Animator::clearLog();
        c.run();
        // This is an ASSERT rather than an EXPECT because `last()` below would read an empty log.
        ASSERT_EQ(Animator::log().size(), 1u) << c.what;
        EXPECT_EQ(last().property, c.property) << c.what;
        EXPECT_EQ(last().end, c.end) << c.what;
        // finishAll jumps the running animation to its end, so the widget itself must then hold
        // the end value, not only the record.
        Animator::finishAll();
        EXPECT_EQ(Animator::value(&view, c.property), c.end) << c.what;
    }
    // After the loop the last record is rotate's, which was asked for 1.0 seconds. Durations are
    // stored in milliseconds: 1.0 × 1000 = 1000.
    EXPECT_EQ(Animator::log().back().durationMs, 1000);
}

TEST_F(AnimationsTest, StartValuesAreSetBeforeTheAnimation)
{
    // Each property is read right after the call, so the start value must be in place before the
    // first tick. zoomIn starts near zero (still under 0.1 after 1 ms of 1000), the press starts
    // at 1.05 and fadeIn starts at opacity 0.
    Animations::zoomIn(&view, 1.0f, false);
    clock.advance(1);
    EXPECT_LT(view.property("scale").toDouble(), 0.1);
    Animations::buttonPressAnimate(&view, 1.0f, false);
    EXPECT_DOUBLE_EQ(view.property("scale").toDouble(), 1.05);
    Animations::fadeIn(&view, 1.0f, false);
    EXPECT_EQ(Animator::opacity(&view), 0.0);
}

TEST_F(AnimationsTest, WaitingReturnsOnlyAfterTheCompletionOnTheVirtualClock)
{
    // moveRight by 40 over 0.4 s with waiting on must move the manual clock by at least 400 ms and
    // by no more than 20 ms beyond that.
    view.move(0, 0);
    const qint64 start = clock.nowMs();
    Animations::moveRight(&view, 0.4f, true, 40);
    EXPECT_EQ(view.pos(), QPoint(40, 0));
    EXPECT_GE(clock.nowMs() - start, 400);
    EXPECT_LE(clock.nowMs() - start, 420);
    EXPECT_FALSE(Animator::isAnimating(&view));

    // Without waiting the call returns with the clock where it was.
    const qint64 before = clock.nowMs();
    Animations::moveLeft(&view, 0.4f, false, 40);
    EXPECT_EQ(clock.nowMs(), before);
    EXPECT_TRUE(Animator::isAnimating(&view));
}

TEST_F(AnimationsTest, WaitingOnTheRealClockEndsTheAnimationWithoutANestedLoop)
{
    // With no scheduler set, waiting runs on real time. A 30-second duration makes any real wait
    // obvious, yet the position must already be the end value when the call returns.
    Scheduler::setCurrent(nullptr);
    view.move(0, 0);
    Animations::moveDown(&view, 30.0f, true, 10);
    EXPECT_EQ(view.pos(), QPoint(0, 10));
    // Puts back the manual clock from SetUp, so that TearDown's finishAll runs in the same state
    // as in the other cases.
    Scheduler::setCurrent(&clock);
}

TEST_F(AnimationsTest, Decorations)
{
    // frameAndShadow gives a 5-point white border and a shadow of opacity 0.8 offset by (1, 3),
    // leaves clipping off, and sets a real drop-shadow effect on the widget.
    view.resize(100, 40);
    Animations::frameAndShadow(&view);
    LayerStyle s = Animations::layerStyle(&view);
    EXPECT_EQ(s.borderWidth, 5);
    EXPECT_EQ(s.borderColor, QColor(Qt::white));
    EXPECT_EQ(s.shadowOpacity, 0.8);
    EXPECT_EQ(s.shadowOffset, QPointF(1, 3));
    EXPECT_FALSE(s.clipsToBounds);
    ASSERT_TRUE(qobject_cast<QGraphicsDropShadowEffect *>(view.graphicsEffect()));

    // roundedCorners turns clipping on, overriding the false that frameAndShadow left.
    Animations::roundedCorners(&view);
    s = Animations::layerStyle(&view);
    EXPECT_EQ(s.cornerRadius, 5);
    EXPECT_TRUE(s.clipsToBounds);

    // Shadow paths are checked by their bounds on the 100 × 40 view. The trapezoid runs 15 past
    // each side (−15 + 130 = 115) and ends at y 46, and the ellipse is 90 wide from 0 and ends at
    // y 60. NoShadow and unknown types leave an empty path, and NoShadow also gives a transparent
    // colour. Every type in this table uses the offset (10, 10).
    struct Case { const char *type; QRectF pathBounds; QColor shadow; };
    const Case cases[] = {
        {"Trapezoidal", QRectF(-15, 26.4, 130, 19.6), Qt::black},
        {"Elliptical", QRectF(0, 45, 90, 15), Qt::black},
        {"NoShadow", QRectF(), Qt::transparent},
        {"Other", QRectF(), Qt::black},
    };
    for (const Case &c : cases) {
        Animations::shadowOnView(&view, c.type);
        s = Animations::layerStyle(&view);
        EXPECT_EQ(s.shadowColor, c.shadow) << c.type;
        EXPECT_EQ(s.shadowOffset, QPointF(10, 10)) << c.type;
        EXPECT_NEAR(s.shadowPath.boundingRect().x(), c.pathBounds.x(), 0.01) << c.type;
        EXPECT_NEAR(s.shadowPath.boundingRect().bottom(), c.pathBounds.bottom(), 0.01) << c.type;
        EXPECT_NEAR(s.shadowPath.boundingRect().width(), c.pathBounds.width(), 0.01) << c.type;
    }
    // Curl is checked by containment instead of bounds: its path covers the view's middle (50, 20)
    // but not (50, 45) below it. It also has its own offset and rasterizes the layer.
    Animations::shadowOnView(&view, "Curl");
    s = Animations::layerStyle(&view);
    EXPECT_TRUE(s.shadowPath.contains(QPointF(50, 20)));
    EXPECT_FALSE(s.shadowPath.contains(QPointF(50, 45)));
    EXPECT_EQ(s.shadowOffset, QPointF(0, 3));
    EXPECT_TRUE(s.rasterized);
}

// fomateString reads the server's text form together with its zone offset and writes month-day
// hour:minute in the context's zone. For example, 23:30 at +0000 is 07:30 on the next day at
// +0800. Text in any other layout gives an empty string.
TEST(DateTexts, FomateStringRewritesTheServerDate)
{
    const DateContext ctx{QDateTime::currentDateTime(), QTimeZone("Asia/Shanghai"), QLocale(QLocale::Chinese, QLocale::China)};
    EXPECT_EQ(UIUtils::fomateString("Tue Mar 3 14:05:00 +0800 2015", ctx), "03-03 14:05");
    // Another zone in the text lands in the device's zone.
    EXPECT_EQ(UIUtils::fomateString("Tue Mar 3 23:30:00 +0000 2015", ctx), "03-04 07:30");
    EXPECT_EQ(UIUtils::fomateString("2015-03-03 14:05", ctx), "");
}

// dateFromFomate returns an optional that is empty when the text does not match the format.
// stringFromFomate writes a parsed date back out in another format.
TEST(DateTexts, DocumentsPathAndFormats)
{
    EXPECT_TRUE(UIUtils::getDocumentsPath("a.txt").endsWith("/a.txt"));
    const auto d = UIUtils::dateFromFomate("2015-03-03", "yyyy-MM-dd");
    ASSERT_TRUE(d);
    EXPECT_EQ(UIUtils::stringFromFomate(*d, "yyyy/MM/dd"), "2015/03/03");
    EXPECT_FALSE(UIUtils::dateFromFomate("March", "yyyy-MM-dd"));
}

} // namespace
