// The board rows: the layout's rectangles with and without pictures, and what a row shows from
// its item (first picture only, place and count only when there, the title cut at two lines).
#include "affairs/TipOffBoard.h"
#include "affairs/TipOffItemFrame.h"
#include "affairs/TipOffNoImageTableViewCell.h"
#include "affairs/TipOffTableViewCell.h"
#include "home/RowPictures.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"
#include "support/UiTest.h"
#include "ui/VerticallyAlignedLabel.h"

#include <QStringList>

namespace {

// Remembers which address each picture view was asked to show.
class RecordedRowPictures : public RowPictures
{
public:
    // Shows the placeholder at once and calls done synchronously, so a row's picture path finishes
    // without any network; the address is recorded per view.
    void show(ImageView *view, const QString &url, const QPixmap &placeholder, Done done) override
    {
        view->setImage(placeholder);
        asked[view] = url;
        if (done)
            done();
    }
    // Lookups with operator[] insert an empty string for a view that was never asked, so a picture
    // that was not requested compares unequal to any address.
    std::map<ImageView *, QString> asked;
};

// The picture count adds an "imgs" key only when it is positive, so boardItem(0) has no key at
// all. Entries in extra are applied last and override defaults; passing "imgs": [] yields a
// present but empty list.
PoliticsItem boardItem(int pictures, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", "1001"}, {"isNews", "0"}, {"title", "汐城市滨海路路灯连续一周不亮"}, {"cat_name", "投诉"},
                  {"location", "汐城市滨海路"}, {"views", "356"}};
    QJsonArray imgs;
    for (int i = 0; i < pictures; ++i)
        imgs.append(QJsonObject{{"url", QStringLiteral("http://127.0.0.1:9/pic%1.jpg").arg(i)}});
    if (pictures > 0)
        o.insert("imgs", imgs);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return ModelMapper::fromJson<PoliticsItem>(o);
}

// Copies the item into a shared pointer and lets the frame compute every rectangle from the given
// metrics.
std::shared_ptr<TipOffItemFrame> layoutOf(const PoliticsItem &item, const TipOffItemFrame::Metrics &metrics)
{
    auto frame = std::make_shared<TipOffItemFrame>();
    frame->setPoliticsItemModel(std::make_shared<PoliticsItem>(item), metrics);
    return frame;
}

class TipOffRowTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Cells built during the test load pictures through the recorder. TearDown clears it
        // before the fixture's members are destroyed, so no pointer to the recorder outlives it.
        RowPictures::setCurrent(&pictures);
    }
    void TearDown() override
    {
        RowPictures::setCurrent(nullptr);
        UiTest::TearDown();
    }
    TipOffRowCell *cellFor(const PoliticsItem &item)
    {
        // The board picks the row class from the frame, and the cast reaches their common base.
        // The table becomes the parent, and 320×89 matches the narrow-screen layout (height 88.5,
        // rounded up).
        auto *cell = qobject_cast<TipOffRowCell *>(TipOffBoard::rowCell(&table, layoutOf(item, TipOffItemFrame::Metrics::current())));
        cell->setParent(&table);
        cell->resize(320, 89);
        return cell;
    }

    RecordedRowPictures pictures;
    TableView table;
};

}

TEST(TipOffItemFrame, RectanglesWithAndWithoutPictures)
{
    struct Rects {
        QRectF title, source, placeIcon, place, viewsIcon, views;
    };
    // Worked numbers for the narrow case with a picture: the title starts at 110 (10 margin + 90
    // picture + 10 gap). The place icon is at 175 (source 110+60, plus 5), and the place at 187
    // (icon 175+9, plus 3). The place ends at 254 = 258 − 4, and the count is at 272 (eye 258+12,
    // plus 2). The eye sits 62 from the right edge, at 258 on 320 and 313 on 375.
    const struct {
        const char *name;
        int pictures;
        double screenWidth;
        QSizeF placeIcon, viewIcon;
        Rects expected;
    } cases[] = {
        // The place stops 4 points short of the view count's eye.
        {"one picture, narrow screen", 1, 320, {9, 12}, {12, 8},
         {{110, 12, 202, 36}, {110, 63, 60, 15}, {175, 65, 9, 12}, {187, 61, 67, 20}, {258, 66, 12, 8}, {272, 63, 80, 15}}},
        {"no pictures, other icon sizes", 0, 320, {10, 14}, {14, 10},
         {{10, 10, 300, 36}, {10, 63, 60, 15}, {75, 65, 10, 14}, {88, 61, 80, 20}, {258, 66, 14, 10}, {274, 63, 80, 15}}},
        {"one picture, wide screen: only the count moves", 1, 375, {9, 12}, {12, 8},
         {{110, 12, 202, 36}, {110, 63, 60, 15}, {175, 65, 9, 12}, {187, 61, 80, 20}, {313, 66, 12, 8}, {327, 63, 80, 15}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = layoutOf(boardItem(c.pictures), {c.screenWidth, c.placeIcon, c.viewIcon});
        EXPECT_EQ(frame->hasPictures(), c.pictures > 0);
        EXPECT_EQ(frame->complainsIconViewF(), QRectF(10, 10, 90, 66));
        EXPECT_EQ(frame->titleLabelF(), c.expected.title);
        EXPECT_EQ(frame->sourceLabelF(), c.expected.source);
        EXPECT_EQ(frame->locationIconF(), c.expected.placeIcon);
        EXPECT_EQ(frame->locationF(), c.expected.place);
        EXPECT_EQ(frame->viewsIconF(), c.expected.viewsIcon);
        EXPECT_EQ(frame->viewsF(), c.expected.views);
        // The half-point separator at y 88 sets the height to 88.5 in every case.
        EXPECT_EQ(frame->lineImageViewF(), QRectF(10, 88, 300, 0.5));
        EXPECT_DOUBLE_EQ(frame->cellHeight(), 88.5);
    }
}

TEST(TipOffItemFrame, FivePicturesLayOutAsOne)
{
    const TipOffItemFrame::Metrics metrics{320, {9, 12}, {12, 8}};
    const auto one = layoutOf(boardItem(1), metrics);
    const auto five = layoutOf(boardItem(5), metrics);
    const auto none = layoutOf(boardItem(0, {{"imgs", QJsonArray()}}), metrics);
    // Compares each listed rectangle through member-function pointers, so extra pictures may not
    // change these parts of the layout.
    for (auto rect : {&TipOffItemFrame::complainsIconViewF, &TipOffItemFrame::titleLabelF, &TipOffItemFrame::sourceLabelF,
                      &TipOffItemFrame::locationIconF, &TipOffItemFrame::viewsF, &TipOffItemFrame::lineImageViewF})
        EXPECT_EQ(((*one).*rect)(), ((*five).*rect)());
    EXPECT_EQ(none->titleLabelF(), QRectF(10, 10, 300, 36)); // an empty list counts as none
    EXPECT_FALSE(none->hasPictures());
}

// The list picks the row by the pictures; the picture row shows the first picture only.
TEST_F(TipOffRowTest, RowKindByPicturesAndFirstPictureOnly)
{
    const struct {
        const char *name;
        PoliticsItem item;
        QString identifier;
    } cases[] = {
        {"no imgs", boardItem(0), TipOffNoImageTableViewCell::identifier()},
        {"empty imgs", boardItem(0, {{"imgs", QJsonArray()}}), TipOffNoImageTableViewCell::identifier()},
        {"one picture", boardItem(1), TipOffTableViewCell::identifier()},
        {"five pictures", boardItem(5), TipOffTableViewCell::identifier()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TipOffRowCell *cell = cellFor(c.item);
        EXPECT_EQ(cell->reuseIdentifier(), c.identifier);
        EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::Gray);
        // Only the picture row has a picture view, so the cast tells the two row kinds apart.
        if (auto *withPicture = qobject_cast<TipOffTableViewCell *>(cell)) {
            // The recorder holds pic0 for the picture view, so the first address was the one
            // shown.
            EXPECT_EQ(pictures.asked[withPicture->newsIconView()], "http://127.0.0.1:9/pic0.jpg");
            EXPECT_EQ(withPicture->newsIconView()->geometry(), QRect(10, 10, 90, 66));
            EXPECT_EQ(cell->titleLabel()->geometry(), QRect(110, 12, 202, 36));
        } else {
            EXPECT_EQ(cell->titleLabel()->geometry(), QRect(10, 10, 300, 36));
        }
    }
}

// A reused row shows nothing of its former item's place or count when the new item lacks them.
TEST_F(TipOffRowTest, ReusedRowDropsPlaceAndCountTheNewItemLacks)
{
    const struct {
        const char *name;
        QJsonObject next;
        bool place, count;
    } cases[] = {
        {"no location", {{"location", QJsonValue::Null}}, false, true},
        {"empty location", {{"location", ""}}, false, true},
        {"no views", {{"views", QJsonValue::Null}}, true, false},
        {"neither", {{"location", ""}, {"views", ""}}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a full row that shows place and count 356. The same cell is then
        // reused with the new frame, so anything left over would show up as a failure.
        TipOffRowCell *cell = cellFor(boardItem(0));
        ASSERT_FALSE(cell->locationLabel()->isHidden());
        ASSERT_EQ(cell->viewCountLabel()->text(), "356");
        PoliticsItem next = boardItem(0, c.next);
        // The optional is reset explicitly for a JSON null. The "empty location" case keeps a
        // present but empty string, and so covers a different path.
        if (c.next.value("location").isNull() && c.next.contains("location"))
            next.location.reset();
        if (c.next.value("views").isNull() && c.next.contains("views"))
            next.views.reset();
        cell->setNewsItemFrame(layoutOf(next, TipOffItemFrame::Metrics::current()));
        EXPECT_EQ(!cell->locationLabel()->isHidden(), c.place);
        EXPECT_EQ(!cell->locationIconView()->isHidden(), c.place);
        EXPECT_EQ(!cell->viewCountLabel()->isHidden(), c.count);
        EXPECT_EQ(!cell->viewIconView()->isHidden(), c.count);
        if (!c.place)
            EXPECT_TRUE(cell->locationLabel()->text().isEmpty());
        if (!c.count)
            EXPECT_TRUE(cell->viewCountLabel()->text().isEmpty());
    }
}

TEST_F(TipOffRowTest, TitleIsPlainTextAtTheTopCutAfterTwoLines)
{
    // Long enough to exceed two lines in the 202-point title box.
    const QString longTitle = QStringLiteral("汐城市滨海路中段十余盏路灯入夜后全部熄灭行人和骑车的市民摸黑通行存在安全隐患希望有关部门尽快修复并排查其他路段的照明设施");
    const struct {
        const char *name;
        QJsonObject extra;
        QString shown;
        int lines;
    } cases[] = {
        {"long title", {{"title", longTitle}}, longTitle, 2},
        {"markup stays text", {{"title", "<b>路灯</b>不亮"}}, "<b>路灯</b>不亮", 1},
        {"no title", {{"title", QJsonValue::Null}}, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PoliticsItem item = boardItem(1, c.extra);
        if (c.extra.value("title").isNull())
            item.title.reset();
        TipOffRowCell *cell = cellFor(item);
        VerticallyAlignedLabel *title = cell->titleLabel();
        EXPECT_EQ(title->text(), c.shown);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(title->verticalAlignment(), 0);
        EXPECT_EQ(title->displayedLines().size(), c.lines);
        // The row height stays 88.5 however long the title is.
        EXPECT_DOUBLE_EQ(cell->newsItemFrame()->cellHeight(), 88.5);
    }
    // The cut keeps the start of the title.
    TipOffRowCell *cell = cellFor(boardItem(1, {{"title", longTitle}}));
    // The joined visible lines must be a prefix of the title, so the cut drops only the end.
    EXPECT_TRUE(longTitle.startsWith(cell->titleLabel()->displayedLines().join(QString())));
}

// A long place name stops before the view count's eye, on every phone width, with or without
// a picture.
TEST_F(TipOffRowTest, LongPlaceStopsBeforeTheViewCount)
{
    const QString longPlace = QStringLiteral("汐城市枫渡县雁岭关镇滨海路与港区大道交叉口东北角");
    for (const int width : {320, 375, 414}) {
        for (const int pictureCount : {0, 1}) {
            SCOPED_TRACE(testing::Message() << width << " points, " << pictureCount << " picture(s)");
            // Real metrics are used, with only the width overridden for each of the three phone
            // widths.
            TipOffItemFrame::Metrics metrics = TipOffItemFrame::Metrics::current();
            metrics.screenWidth = width;
            const auto frame = layoutOf(boardItem(pictureCount, {{"location", longPlace}}), metrics);
            EXPECT_LE(frame->locationF().right(), frame->viewsIconF().left() - 4);
            // The place must stop 4 points short of the eye yet keep more than 40 points, so it is
            // never squeezed to nothing.
            EXPECT_GT(frame->locationF().width(), 40);

            TipOffRowCell *cell = cellFor(boardItem(pictureCount, {{"location", longPlace}}));
            cell->setNewsItemFrame(frame);
            // The cell is resized to the frame's width, so the widget geometry matches the
            // computed layout.
            cell->resize(width, 89);
            const QRect place = cell->locationLabel()->geometry();
            const QRect eye = cell->viewIconView()->geometry();
            EXPECT_LT(place.right(), eye.left());
            EXPECT_EQ(cell->locationLabel()->displayedLines().size(), 1);
            // It shrinks a little, then ends in "…", rather than going too small to read.
            const QFont font = cell->locationLabel()->font();
            // Uses the pixel size when one is set, otherwise the point size. The floor is 80% of
            // it, with a tiny tolerance for floating-point rounding.
            const qreal nominal = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
            EXPECT_GE(cell->locationLabel()->displayedFontSize(), 0.8 * nominal - 1e-6);
            // U+2026 is the horizontal ellipsis.
            EXPECT_TRUE(cell->locationLabel()->displayedLines().first().endsWith(QChar(0x2026)));
        }
    }
}
