// The picker's editing step: the picture under a square frame, moved by a finger and zoomed by
// the wheel; the chosen square is the part of the picture the frame covers.
#include "platform/controllers/AppWindow.h"
#include "platform/controllers/PictureCropPanel.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"

#include <QWheelEvent>

#include <optional>

namespace {

// Every pixel tells where it is: red is x / 2, green is y / 2.
QImage placeMarked(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x / 2, y / 2, 0));
    return image;
}

class PictureCropPanelTest : public UiTest
{
protected:
    PictureCropPanel *open(const QImage &picture)
    {
        window = shownWindow();
        panel = PictureCropPanel::present(window, picture, [this](const QImage &square) { chosen = square; });
        clock.advance(PictureCropPanel::SlideMs); // slid up
        return panel;
    }
    void wheel(int steps, QPointF at)
    {
        QWheelEvent e(at, panel->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel, &e);
    }
    AppWindow *window = nullptr;
    QPointer<PictureCropPanel> panel;
    std::optional<QImage> chosen;
};

TEST_F(PictureCropPanelTest, TheFrameStartsOnTheCentredSquareAndFollowsMovesAndZooms)
{
    const QImage picture = placeMarked(400, 300);
    open(picture);
    ASSERT_EQ(panel->geometry(), window->rect());
    const QRectF frame = panel->frameRect();
    EXPECT_EQ(frame.width(), Screen::width());
    EXPECT_EQ(frame.height(), frame.width());
    EXPECT_LE(frame.bottom(), panel->height() - PictureCropPanel::BarHeight);
    // The short side fills the frame: 300 pixels over 320 points.
    EXPECT_EQ(panel->cropRect(), QRect(50, 0, 300, 300));

    // A drag of 32 points to the right shows 30 pixels more of the left.
    const double pointsPerPixel = frame.width() / 300.0;
    Finger(window).drag(frame.center().toPoint(), QPoint(32, 0), panel);
    EXPECT_EQ(panel->cropRect(), QRect(50 - qRound(32 / pointsPerPixel), 0, 300, 300));

    // Two wheel steps at the frame's centre zoom by 1.25²: the square shrinks about its centre.
    const QRect before = panel->cropRect();
    wheel(2, frame.center());
    const int side = qRound(300 / (1.25 * 1.25));
    const QRect zoomed = panel->cropRect();
    EXPECT_EQ(zoomed.width(), side);
    EXPECT_NEAR(zoomed.center().x(), before.center().x(), 1);
    EXPECT_NEAR(zoomed.center().y(), before.center().y(), 1);

    Finger(window).tap(panel->chooseButton()->geometry().center());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, picture.copy(zoomed));
    clock.advance(PictureCropPanel::SlideMs);
    flushDeletes();
    EXPECT_FALSE(panel);
}

TEST_F(PictureCropPanelTest, ThePictureAlwaysCoversTheFrame)
{
    open(placeMarked(300, 600));
    const QRectF frame = panel->frameRect();
    struct Case {
        const char *what;
        std::function<void()> act;
        QRect crop;
    };
    const Case cases[] = {
        {"dragged far down: the top of the picture", [&] { panel->moveBy({0, 5000}); }, QRect(0, 0, 300, 300)},
        {"dragged far up: its bottom", [&] { panel->moveBy({0, -5000}); }, QRect(0, 300, 300, 300)},
        {"dragged sideways: no room", [&] { panel->moveBy({400, 0}); }, QRect(0, 300, 300, 300)},
        {"zoomed out: no smaller than the frame", [&] { panel->zoomBy(0.1, frame.center()); }, QRect(0, 300, 300, 300)},
        {"zoomed in far: four times at most", [&] { panel->zoomBy(100, frame.topLeft()); }, QRect(0, 300, 75, 75)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(panel->cropRect(), c.crop);
    }
    EXPECT_TRUE(window->grab().save(testOutputPath(QStringLiteral("picture-crop-panel.png"))));
}

TEST_F(PictureCropPanelTest, CancelAnswersNothing)
{
    open(placeMarked(200, 200));
    Finger(window).tap(panel->cancelButton()->geometry().center());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->isNull());
    // A second tap while it slides away does not answer again.
    chosen.reset();
    panel->chooseButton()->click();
    EXPECT_FALSE(chosen.has_value());
}

} // namespace
