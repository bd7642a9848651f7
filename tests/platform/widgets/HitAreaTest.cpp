// A small control takes a finger's press in the 44-point area around it, and through a label
// lying over it; presses farther off, or on another control, are not its. The place follows the
// control, gives way to its neighbours, may reach into a host further up, and keeps a tap
// recognizer of what lies under it from taking its taps.
#include "platform/widgets/Button.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "support/QtPrinters.h"
#include "support/UiTest.h"

#include <QSignalSpy>

namespace {

class HitAreaTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(320, 200);
        bar = new QWidget(window.get());
        bar->setGeometry(0, 0, 320, 64);
        // A back picture of 12 x 21 at the bar's left, as the web screens size theirs.
        back = new Button(bar);
        back->setGeometry(8, 31, 12, 21);
        other = new Button(bar);
        other->setGeometry(200, 20, 44, 44);
        HitArea::extend(back);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<QWidget> window;
    QWidget *bar = nullptr;
    Button *back = nullptr;
    Button *other = nullptr;
};

TEST_F(HitAreaTest, PressesNearTheControlAreItsOthersAreNot)
{
    EXPECT_EQ(HitArea::of(back), QRect(0, 20, 44, 44)); // kept inside the bar at its left edge
    struct Case {
        const char *where;
        QPoint at;
        int backClicks;
        int otherClicks;
    };
    const Case cases[] = {
        {"on the picture", {14, 41}, 1, 0},
        {"8 points right of it", {28, 41}, 1, 0},
        {"8 points above it", {14, 23}, 1, 0},
        {"just inside the area", {43, 63}, 1, 0},
        {"past the area", {50, 41}, 0, 0},
        {"on the other control", {210, 40}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        QSignalSpy backSpy(back, &Button::clicked), otherSpy(other, &Button::clicked);
        Finger(window.get()).tap(c.at);
        EXPECT_EQ(backSpy.count(), c.backClicks);
        EXPECT_EQ(otherSpy.count(), c.otherClicks);
        EXPECT_FALSE(back->isDown());
    }
}

TEST_F(HitAreaTest, ALabelOverTheControlLetsThePressThrough)
{
    auto *title = new Label(QStringLiteral("关于我们"), bar);
    title->setGeometry(0, 20, 320, 44);
    title->show();
    QSignalSpy spy(back, &Button::clicked);
    Finger(window.get()).tap({14, 41});
    EXPECT_EQ(spy.count(), 1);

    // A press that slides out of the area before it lifts does nothing.
    Finger finger(window.get());
    finger.press({14, 41});
    EXPECT_TRUE(back->isDown());
    finger.moveTo({150, 41});
    EXPECT_FALSE(back->isDown());
    finger.release();
    EXPECT_EQ(spy.count(), 1);
}

TEST(HitAreaPlace, FingerSizedAroundTheControlAndInsideItsHost)
{
    const struct {
        const char *name;
        QRect control;
        QSize host;
        QRect place;
    } cases[] = {
        {"centred on a small control", QRect(100, 50, 20, 10), QSize(320, 200), QRect(88, 33, 44, 44)},
        {"a large control keeps its frame", QRect(10, 10, 100, 45), QSize(320, 200), QRect(10, 10, 100, 45)},
        {"near the top it reaches further down", QRect(240, 10, 60, 20), QSize(320, 40), QRect(240, 0, 60, 40)},
        {"a host taller than a finger keeps it whole", QRect(240, 10, 60, 20), QSize(320, 300), QRect(240, 0, 60, 44)},
        {"near the right it reaches further left", QRect(300, 100, 20, 20), QSize(320, 300), QRect(276, 88, 44, 44)},
    };
    for (const auto &c : cases) {
        QWidget host;
        host.resize(c.host);
        auto *control = new Button(&host);
        control->setGeometry(c.control);
        EXPECT_EQ(HitArea::of(control), c.control) << c.name << ": not extended yet";
        HitArea::extend(control);
        EXPECT_EQ(HitArea::of(control), c.place) << c.name;
    }
}

// Beside other controls: the place moves to the side that has room, and two small controls close
// together split the gap between them half-way.
TEST(HitAreaPlace, GivesWayToItsNeighbours)
{
    const struct {
        const char *name;
        QRect control;
        QRect neighbour;
        bool neighbourExtended;
        QRect place;
        QRect neighbourPlace;
    } cases[] = {
        // A 35-wide favourite 2 points right of a full-size button: it widens to the right.
        {"a full neighbour on the left", QRect(100, 60, 35, 35), QRect(54, 60, 44, 44), false, QRect(98, 56, 44, 44),
         QRect(54, 60, 44, 44)},
        {"a full neighbour on the right", QRect(100, 60, 35, 35), QRect(137, 60, 44, 44), false,
         QRect(93, 56, 44, 44), QRect(137, 60, 44, 44)},
        {"a full neighbour above", QRect(100, 60, 35, 20), QRect(100, 10, 44, 44), false, QRect(96, 54, 44, 44),
         QRect(100, 10, 44, 44)},
        // City buttons 41 x 23 close together: each keeps its side of the gap and grows away.
        {"two small ones side by side", QRect(100, 60, 41, 23), QRect(143, 60, 41, 23), true, QRect(98, 50, 44, 44),
         QRect(142, 50, 44, 44)},
        {"two small ones one above the other", QRect(100, 60, 41, 23), QRect(100, 93, 41, 23), true,
         QRect(99, 44, 44, 44), QRect(99, 88, 44, 44)},
        // A favourite 10 points from the bar's right edge beside a wider button with room on its
        // left: the favourite takes most of the gap between them.
        {"the one with less room takes more of the gap", QRect(284, 15, 26, 26), QRect(236, 11, 38, 30), true,
         QRect(275, 6, 44, 44), QRect(231, 4, 44, 44)},
    };
    for (const auto &c : cases) {
        QWidget host;
        host.resize(320, 200);
        auto *control = new Button(&host);
        control->setGeometry(c.control);
        auto *neighbour = new Button(&host);
        neighbour->setGeometry(c.neighbour);
        HitArea::extend(control);
        if (c.neighbourExtended)
            HitArea::extend(neighbour);
        host.show();
        EXPECT_EQ(HitArea::of(control), c.place) << c.name;
        EXPECT_EQ(HitArea::of(neighbour), c.neighbourPlace) << c.name;
        EXPECT_FALSE(HitArea::of(control).intersects(HitArea::of(neighbour))) << c.name;
    }
}

// Two small controls with too little room between them for both: each goes without half of what
// is missing, so neither is left much shorter than the other.
TEST(HitAreaPlace, TwoSmallOnesShortOfRoomGoWithoutAlike)
{
    QWidget host;
    host.resize(76, 100);
    auto *left = new Button(&host);
    left->setGeometry(4, 30, 26, 26); // 4 points of room on its left
    auto *right = new Button(&host);
    right->setGeometry(40, 30, 26, 26); // 10 points from the left one and from the edge
    HitArea::extend(left);
    HitArea::extend(right);
    host.show();
    EXPECT_EQ(HitArea::of(left), QRect(0, 21, 38, 44));
    EXPECT_EQ(HitArea::of(right), QRect(38, 21, 38, 44));
}

// A wide button whose picture leaves its side empty lends a small neighbour what it lacks of a
// finger: presses there are the neighbour's, the rest of the button's frame stays the button's.
TEST(HitAreaPlace, AWideNeighbourLendsWhatASmallOneLacks)
{
    QWidget host;
    host.resize(320, 200);
    auto *like = new Button(&host);
    like->setGeometry(220, 60, 70, 24);
    auto *comment = new Button(&host);
    comment->setGeometry(290, 63, 20, 20); // against the like, 10 points from the edge
    HitArea::extend(like);
    HitArea::extend(comment);
    host.show();
    EXPECT_EQ(HitArea::of(comment), QRect(290, 51, 30, 44)) << "nothing lent yet";
    HitArea::lend(like, comment);
    EXPECT_EQ(HitArea::of(comment), QRect(276, 51, 44, 44));
    EXPECT_EQ(HitArea::of(like), QRect(220, 50, 56, 44));
    for (const auto &[at, taker] : {std::pair{QPoint(277, 70), comment}, std::pair{QPoint(289, 61), comment},
                                    std::pair{QPoint(275, 70), like}, std::pair{QPoint(222, 52), like}})
        EXPECT_EQ(HitArea::reached(&host, at), taker) << at.x() << "," << at.y();
}

class HitAreaTapTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.resize(320, 200);
        control = new Button(&host);
        control->setGeometry(100, 50, 20, 10);
        QObject::connect(control, &Button::clicked, [this] { ++clicks; });
        HitArea::extend(control);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
    Button *control = nullptr;
    int clicks = 0;
};

TEST_F(HitAreaTapTest, ATapInThePlaceIsTheControlsAndThePlaceFollowsIt)
{
    Finger finger(&host);
    finger.tap(QPoint(95, 40), &host); // beside and above the small control, in its place
    EXPECT_EQ(clicks, 1);
    finger.tap(QPoint(60, 40), &host); // off the place
    EXPECT_EQ(clicks, 1);
    finger.press(QPoint(95, 40), &host); // pressed in the place, let go outside it
    finger.moveTo(QPoint(20, 150), &host);
    finger.release();
    EXPECT_EQ(clicks, 1);

    control->move(200, 120);
    EXPECT_EQ(HitArea::of(control), QRect(188, 103, 44, 44));
    finger.tap(QPoint(190, 105), &host);
    EXPECT_EQ(clicks, 2);
    control->hide();
    finger.tap(QPoint(190, 105), &host);
    control->show();
    control->setEnabled(false);
    finger.tap(QPoint(190, 105), &host);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(HitArea::reached(&host, QPoint(190, 105)), nullptr);
    control->setEnabled(true);
    EXPECT_EQ(HitArea::reached(&host, QPoint(190, 105)), control);
    delete control;
    EXPECT_EQ(HitArea::reached(&host, QPoint(190, 105)), nullptr);
    finger.tap(QPoint(190, 105), &host);
    EXPECT_EQ(clicks, 2);
}

// A pill in a header lower than a finger: its place reaches past the header into the host, over
// the host's other children, but not over another control.
TEST_F(HitAreaTapTest, APlaceReachesPastItsParentIntoItsHost)
{
    control->hide();
    auto *header = new QWidget(&host);
    header->setGeometry(0, 100, 320, 30);
    auto *pill = new Button(header);
    pill->setGeometry(240, 5, 60, 20);
    auto *below = new Label(QStringLiteral("要闻"), &host);
    below->setGeometry(0, 130, 320, 40);
    auto *other = new Button(&host);
    other->setGeometry(300, 131, 20, 20);
    for (QWidget *w : {static_cast<QWidget *>(header), static_cast<QWidget *>(pill), static_cast<QWidget *>(below),
                       static_cast<QWidget *>(other)})
        w->show();
    int pillClicks = 0;
    QObject::connect(pill, &Button::clicked, [&] { ++pillClicks; });

    HitArea::extend(pill);
    EXPECT_EQ(HitArea::of(pill), QRect(240, 0, 60, 30)) << "kept inside the header";
    HitArea::extend(pill, &host);
    EXPECT_EQ(HitArea::of(pill), QRect(240, -7, 60, 44));
    struct Case {
        const char *where;
        QPoint at; // in the host
        int pillClicks;
    };
    const Case cases[] = {
        {"on the pill", {270, 115}, 1},
        {"above the header", {250, 94}, 1},
        {"on the label below the header", {250, 134}, 1},
        {"on the other control", {305, 135}, 0},
        {"past the place", {250, 140}, 0},
    };
    for (const Case &c : cases) {
        pillClicks = 0;
        Finger(&host).tap(c.at, &host);
        EXPECT_EQ(pillClicks, c.pillClicks) << c.where;
        EXPECT_EQ(HitArea::reached(&host, c.at) == pill, c.pillClicks == 1) << c.where;
    }
}

// A delete disc on a picture tile whose taps a recognizer of the grid opens: a tap in the disc's
// place is the disc's alone; a tap on the tile's middle, or on the next tile, still opens a picture.
TEST_F(HitAreaTapTest, ARecognizerUnderThePlaceLeavesItsTapsToTheControl)
{
    control->hide();
    auto *grid = new QWidget(&host);
    grid->setGeometry(0, 0, 320, 200);
    auto *tile = new QWidget(grid);
    tile->setGeometry(20, 40, 65, 65);
    auto *disc = new Button(tile);
    disc->setGeometry(45, 0, 20, 20);
    auto *next = new QWidget(grid);
    next->setGeometry(95, 40, 65, 65);
    HitArea::extend(disc, grid);
    auto *recognizer = new TapGestureRecognizer(grid);
    for (QWidget *w : {grid, tile, next, static_cast<QWidget *>(disc)})
        w->show();
    int opened = 0, deleted = 0;
    QObject::connect(recognizer, &TapGestureRecognizer::tapped, [&] { ++opened; });
    QObject::connect(disc, &Button::clicked, [&] { ++deleted; });
    struct Case {
        const char *where;
        QPoint at; // in the tile
        int opened;
        int deleted;
    };
    const Case cases[] = {
        {"the tile's middle", {32, 32}, 1, 0},
        {"on the disc", {55, 10}, 0, 1},
        {"on the tile beside the disc", {36, 25}, 0, 1},
        {"above the tile, outside it", {60, -8}, 0, 1},
        {"right of the tile, outside it", {72, 5}, 0, 1},
        {"on the next tile, the disc's neighbour", {77, 5}, 1, 0},
    };
    for (const Case &c : cases) {
        opened = deleted = 0;
        Finger(&host).tap(c.at, tile);
        EXPECT_EQ(opened, c.opened) << c.where;
        EXPECT_EQ(deleted, c.deleted) << c.where;
    }
}

} // namespace
