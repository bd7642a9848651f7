// The reader's finger on a page view: what a drag, a flick, a long press and a tap do.
#include "platform/pageengine/FakeWebView.h"
#include "support/UiTest.h"

namespace {

class WebViewTouchTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window.resize(320, 568);
        view = new FakeWebView(&window);
        view->setGeometry(0, 20, 320, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    FakeWebView *view = nullptr;
};

// A slow drag moves the content with the finger, up and down only; the engine never sees it.
TEST_F(WebViewTouchTest, ADragScrollsThePageByTheDraggedDistance)
{
    struct Case { const char *label; QPoint by; int holdMs; QPoint scrolled; };
    const Case cases[] = {
        {"up", QPoint(0, -240), 0, QPoint(0, -240)},
        {"down", QPoint(0, 130), 0, QPoint(0, 130)},
        {"slanting: its vertical part", QPoint(-30, -200), 0, QPoint(0, -200)},
        {"sideways: nothing", QPoint(-200, 10), 0, QPoint()},
        {"after a long press: the engine's selection", QPoint(0, -200), WebView::LongPressMs, QPoint()},
        {"just before a long press", QPoint(0, -200), WebView::LongPressMs - 300, QPoint(0, -200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QPoint before = view->scrolledBy();
        Finger finger(&window);
        finger.press(QPoint(160, 300), view);
        if (c.holdMs)
            finger.hold(c.holdMs);
        finger.moveBy(c.by, 20, 150); // under 200 points a second: no glide
        finger.release();
        clock.advance(WebView::GlideMs);
        EXPECT_EQ(view->scrolledBy() - before, c.scrolled);
        EXPECT_FALSE(view->takeReaderTap());
    }
}

// A flick glides on as a list does: the content keeps going the finger's way, then stops.
TEST_F(WebViewTouchTest, AFlickGlidesOn)
{
    Animator::clearLog();
    Finger finger(&window);
    finger.press(QPoint(160, 400), view);
    finger.moveBy(QPoint(0, -200), 4, 25); // 2000 points a second
    finger.release();
    EXPECT_EQ(view->scrolledBy(), QPoint(0, -200));
    ASSERT_FALSE(Animator::log().empty());
    const Animator::Record &glide = Animator::log().back();
    EXPECT_EQ(glide.property, QByteArray("glide"));
    EXPECT_EQ(glide.durationMs, WebView::GlideMs);
    EXPECT_EQ(glide.curve, Animator::Curve::EaseOut);
    clock.advance(WebView::GlideMs);
    EXPECT_EQ(view->scrolledBy(), QPoint(0, -200 - 700));

    // The next drag stops a glide where it is.
    finger.press(QPoint(160, 400), view);
    finger.moveBy(QPoint(0, -300), 4, 10);
    finger.release();
    const QPoint afterFlick = view->scrolledBy();
    finger.press(QPoint(160, 400), view);
    finger.moveBy(QPoint(0, 20), 2, 100);
    finger.release();
    clock.advance(WebView::GlideMs);
    EXPECT_EQ(view->scrolledBy(), afterFlick + QPoint(0, 20));
}

// A tap grants the page one screen; a load start takes an unspent tap away.
TEST_F(WebViewTouchTest, ATapGrantsOneScreen)
{
    EXPECT_FALSE(view->takeReaderTap());
    Finger finger(&window);
    finger.tap(QPoint(100, 100), view);
    EXPECT_TRUE(view->takeReaderTap());
    EXPECT_FALSE(view->takeReaderTap());

    finger.tap(QPoint(100, 100), view);
    finger.tap(QPoint(120, 100), view);
    EXPECT_TRUE(view->takeReaderTap());
    EXPECT_FALSE(view->takeReaderTap());

    finger.tap(QPoint(100, 100), view);
    view->startLoad();
    EXPECT_FALSE(view->takeReaderTap());
}

// The tap's allowance lasts about a second: a page that asks later opens nothing.
TEST_F(WebViewTouchTest, ATapsAllowanceLastsASecond)
{
    EXPECT_GE(WebView::TapAllowanceMs, 500);
    EXPECT_LE(WebView::TapAllowanceMs, 1500);
    struct Case { const char *label; int waitMs; bool granted; };
    for (const Case &c : {Case{"at once", 0, true}, Case{"at the end of the allowance", WebView::TapAllowanceMs, true},
                          Case{"just after it", WebView::TapAllowanceMs + 1, false}, Case{"a minute later", 60 * 1000, false}}) {
        SCOPED_TRACE(c.label);
        Finger(&window).tap(QPoint(100, 100), view);
        clock.advance(c.waitMs);
        EXPECT_EQ(view->takeReaderTap(), c.granted);
        EXPECT_FALSE(view->takeReaderTap());
    }
}

}
