// The text-size chooser and how the article screen applies its positions.
#include "detail/DetailPictures.h"
#include "detail/GeneralNewsDetailsController.h"
#include "detail/ZihaoChooseView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/pageengine/FakeWebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

struct Recorder : ZihaoChooseViewDelegate
{
    QList<double> told;
    void ZihaoChooseView(double position) override { told << position; }
};

class ZihaoChoose : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        data = std::make_unique<FreshDataFolder>();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        data.reset();
    }
    std::unique_ptr<FreshDataFolder> data;
};

}

TEST(ZihaoScale, PositionsScalesAndStoredTexts)
{
    struct Case { int position; double scale; const char *text; };
    for (const Case &c : {Case{0, 1.2, "1.2"}, Case{1, 1.39, "1.39"}, Case{2, 1.6, "1.6"}}) {
        EXPECT_DOUBLE_EQ(ZihaoChooseView::scaleForPosition(c.position), c.scale);
        EXPECT_EQ(ZihaoChooseView::storedText(c.scale), QString::fromLatin1(c.text));
        EXPECT_EQ(ZihaoChooseView::positionForStoredText(QString::fromLatin1(c.text)), c.position);
    }
    for (const char *other : {"", "1.20", "1.6x", "abc", "2", "1.390"})
        EXPECT_EQ(ZihaoChooseView::positionForStoredText(QString::fromLatin1(other)), 0) << other;

    struct Snap { double v; int position; };
    for (const Snap &s : {Snap{0, 0}, Snap{0.3, 0}, Snap{0.7, 1}, Snap{1, 1}, Snap{1.49, 1}, Snap{1.6, 2}, Snap{2, 2}})
        EXPECT_EQ(ZihaoChooseView::snapped(s.v), s.position) << s.v;
    for (double edge : {0.5, 1.5}) {
        const int p = ZihaoChooseView::snapped(edge);
        EXPECT_TRUE(p >= 0 && p <= 2) << edge;
    }
}

TEST_F(ZihaoChoose, StoredScaleReading)
{
    Preferences &prefs = Preferences::instance();
    EXPECT_DOUBLE_EQ(ZihaoChooseView::storedScale(), 1.2);
    struct Case { const char *text; double scale; };
    for (const Case &c : {Case{"1.39", 1.39}, Case{"1.6", 1.6}, Case{"garbage", 1.2}, Case{"-3", 1.2}, Case{"", 1.2}}) {
        prefs.setString(ZihaoChooseView::ScaleKey, QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(ZihaoChooseView::storedScale(), c.scale) << c.text;
    }
}

// Dragging tells each new position once; the slider sits on the position it snapped to.
TEST_F(ZihaoChoose, DragTellsEachNewPositionOnce)
{
    Preferences::instance().setString(ZihaoChooseView::ScaleKey, QStringLiteral("1.39"));
    Recorder delegate;
    auto *chooser = new ZihaoChooseView(&delegate);
    EXPECT_EQ(chooser->geometry(), AppWindow::instance()->rect());
    EXPECT_EQ(chooser->panel()->geometry(), QRect(0, chooser->height() - ZihaoChooseView::PanelHeight,
                                                  chooser->width(), ZihaoChooseView::PanelHeight));
    EXPECT_DOUBLE_EQ(chooser->value(), 1.0); // starts at the stored "1.39"

    for (double v : {1.2, 0.9, 0.3, 0.1, 0.0, 0.6, 1.4, 1.7, 2.0, 1.9})
        chooser->slideTo(v);
    EXPECT_EQ(delegate.told, (QList<double>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(chooser->value(), 2.0);

    QPointer<ZihaoChooseView> alive(chooser);
    QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
    flushDeletes();
    EXPECT_FALSE(alive);
}

// The article screen rebuilds its page at every new position and stores the last one.
TEST_F(ZihaoChoose, ScreenAppliesAndStoresThePosition)
{
    WebView::setFactory([](QWidget *parent) { return new FakeWebView(parent); });
    Reachability::setProbe([] { return false; }); // no stored copy either: the screen starts empty
    Preferences::instance().setString(QStringLiteral("isDetailFirstLogin"), QStringLiteral("1"));
    GeneralNewsDetailsController screen;
    auto disposeAtEnd = qScopeGuard([&] { screen.dispose(); });
    screen.view();
    Dispatch::drain();
    auto *web = qobject_cast<FakeWebView *>(screen.web());
    const int before = int(web->loadedHtml().size());
    // No article yet: the scale is taken and stored, nothing is drawn.
    screen.ZihaoChooseView(1);
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.39"));
    EXPECT_EQ(int(web->loadedHtml().size()), before);

    NewsDetailsModel d;
    d.title = QStringLiteral("栖屿新港开通首条夜间航线");
    screen.showArticle(NewsContentReply::fromStoredCopy(ModelMapper::toJson(d)));
    Preferences::instance().remove(ZihaoChooseView::ScaleKey); // 小 to start with
    QTest::mouseClick(screen.scaleButton(), Qt::LeftButton);
    auto *chooser = AppWindow::instance()->findChild<ZihaoChooseView *>();
    ASSERT_TRUE(chooser);
    const int shown = int(web->loadedHtml().size());
    chooser->slideTo(1.0);
    chooser->slideTo(2.0);
    ASSERT_EQ(int(web->loadedHtml().size()), shown + 2);
    EXPECT_TRUE(web->loadedHtml().last().contains(u"initial-scale=1.6\""));
    EXPECT_DOUBLE_EQ(screen.webScale(), 1.6);
    EXPECT_EQ(Preferences::instance().string(ZihaoChooseView::ScaleKey), QStringLiteral("1.6"));
    chooser->slideTo(1.8);
    EXPECT_EQ(int(web->loadedHtml().size()), shown + 2);
    QCoreApplication::processEvents();
    AppWindow::instance()->grab().save(testOutputPath(QStringLiteral("article-font-chooser.png")));
    WebView::setFactory({});
    Reachability::setProbe({});
}

namespace {
// The focus changes a widget hears, with their reasons.
struct FocusLog : QObject
{
    QList<std::pair<QEvent::Type, Qt::FocusReason>> heard;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            heard.append({event->type(), static_cast<QFocusEvent *>(event)->reason()});
        return false;
    }
};
}

// The reader moves the slider and confirms, or confirms without a change: the page under the
// chooser keeps its focus throughout. (Handed on in Tab order, a page focuses its first link and
// scrolls to it.) The fake page takes the focus as the engine's view does.
TEST_F(ZihaoChoose, ClosingLeavesThePageFocusAlone)
{
    AppWindow *window = activeWindow();
    struct Case { const char *label; bool slide; bool pageFocused; };
    for (const Case &c : {Case{"size changed", true, true}, Case{"no change", false, true},
                          Case{"size changed, page without focus", true, false}}) {
        SCOPED_TRACE(c.label);
        auto *page = new FakeWebView(window);
        page->setFocusPolicy(Qt::StrongFocus);
        page->setGeometry(window->rect());
        page->show();
        if (c.pageFocused)
            page->setFocus(Qt::MouseFocusReason);
        QWidget *before = QApplication::focusWidget();
        FocusLog log;
        page->installEventFilter(&log);

        Recorder delegate;
        auto *chooser = new ZihaoChooseView(&delegate);
        Finger finger(window);
        if (c.slide)
            finger.drag(QPoint(10, 25), QPoint(280, 0), chooser->slider());
        else
            finger.tap(QPoint(150, 25), chooser->slider());
        EXPECT_FALSE(chooser->slider()->hasFocus());
        finger.tap(QPoint(50, 15), chooser->okButton());
        flushDeletes();

        EXPECT_EQ(QApplication::focusWidget(), before);
        EXPECT_TRUE(log.heard.isEmpty()) << "the page heard " << log.heard.size() << " focus changes";
        page->removeEventFilter(&log);
        delete page;
    }
}

// The chooser by the keyboard: Tab comes to its slider, whose arrows go a whole size at a time,
// the delegate hearing each size once; Tab on to 确定 and Enter closes it.
TEST_F(ZihaoChoose, TheKeyboardMovesTheSliderASizeAtATime)
{
    AppWindow *window = activeWindow();
    Recorder delegate;
    auto *chooser = new ZihaoChooseView(&delegate);
    QPointer<ZihaoChooseView> alive(chooser);
    window->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), chooser->slider());
    // A screen reader says the size the slider stands at by its name, as the panel writes it.
    const auto spoken = [&] {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(chooser->slider());
        return iface ? iface->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken(), QStringLiteral("字号：小"));
    const struct { int key; const char *spoken; } steps[] = {
        {Qt::Key_Right, "字号：中"}, {Qt::Key_Right, "字号：大"}, {Qt::Key_Right, "字号：大"},
        {Qt::Key_Left, "字号：中"}, {Qt::Key_Left, "字号：小"}, {Qt::Key_Left, "字号：小"},
    };
    for (const auto &step : steps) {
        QTest::keyClick(window->windowHandle(), Qt::Key(step.key));
        EXPECT_EQ(spoken(), QString::fromUtf8(step.spoken));
    }
    EXPECT_EQ(delegate.told, (QList<double>{1, 2, 1, 0}));
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), chooser->okButton());
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    flushDeletes();
    EXPECT_FALSE(alive);
}

// The text-size button's mark, a small and a large "A", draws its letters at 11 and 17 pixels
// (a phone point is one pixel): the large letter stands as high as a capital of 17 pixels.
TEST(TextSizeMark, DrawsItsLettersInPixelSizes)
{
    const QPixmap mark = DetailPictures::named(QStringLiteral("AA"));
    ASSERT_FALSE(mark.isNull());
    const QImage image = mark.toImage();
    const qreal ratio = mark.devicePixelRatio();
    const auto inkHeight = [&](int fromX, int toX) {
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(fromX * ratio); x < int(toX * ratio) && x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 96) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom < top ? 0.0 : (bottom - top + 1) / ratio;
    };
    const qreal capital = QFontMetricsF(Fonts::system(17)).tightBoundingRect(QStringLiteral("A")).height();
    // The large letter is centred in the mark's right part, clear of the small one.
    EXPECT_NEAR(inkHeight(15, 30), capital, 1.5);
}
