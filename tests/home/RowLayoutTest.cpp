/*
 * Checks the row frames' geometry and the rule that chooses a frame for each item, without any
 * widgets. Each frame is given RowMetrics of a chosen width with a 12 by 8 icon, and its
 * rectangles are compared to expected formulas at widths 320 and 375, which pins both the parts
 * that follow the width and the parts that stay fixed. The second half asks RowLayoutRule for a
 * frame per page and item, and identifies the frame class and detail kind through dynamic_cast.
 */
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/ComplainsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "home/RowLayoutRule.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same size RowMetrics::viewIconSize reports, so the formulas here agree with the real cells.
constexpr double kIw = 12, kIh = 8;

RowMetrics metricsFor(double w) { return RowMetrics{w, QSizeF(kIw, kIh)}; }

std::shared_ptr<IndexNewsItemModel> item(std::function<void(IndexNewsItemModel &)> edit = {})
{
    auto m = std::make_shared<IndexNewsItemModel>();
    if (edit)
        edit(*m);
    return m;
}

// expected depends only on the width, while actual builds a frame from the whole metrics, so one
// case can be checked at several widths.
struct RectCase
{
    const char *name;
    std::function<QRectF(double w)> expected;
    std::function<QRectF(const RowMetrics &)> actual;
};

// Runs every case at both widths, naming the case and width on failure.
void checkTable(const std::vector<RectCase> &cases)
{
    for (double w : {320.0, 375.0})
        for (const RectCase &c : cases)
            EXPECT_EQ(c.actual(metricsFor(w)), c.expected(w)) << c.name << " at W " << w;
}

// tag sets biaoqian; without it the item has none.
IndexNewsItemFrame standard(const RowMetrics &m, bool tag)
{
    IndexNewsItemFrame f;
    f.setNewsItemModel(item([&](auto &i) { if (tag) i.biaoqian = QStringLiteral("独家"); }), m);
    return f;
}

template <class Frame>
Frame news(const RowMetrics &m)
{
    Frame f;
    f.setNewsItemModel(item(), m);
    return f;
}

ComplainsItemFrame complaint(const RowMetrics &m, qint64 isPic)
{
    ComplainsItemFrame f;
    auto c = std::make_shared<ComplainsItemModel>();
    c->isPic = isPic;
    f.setComplainsItemModel(c, m);
    return f;
}

}

// A tag moves the count and icon 35 points left (w - 85 against w - 50) to make room for the tag
// at w - 30.
TEST(RowLayoutGeometry, StandardRowWithAndWithoutTag)
{
    checkTable({
        {"icon", [](double) { return QRectF(10, 10, 90, 66); }, [](auto &m) { return standard(m, true).newsIconViewF(); }},
        {"title", [](double) { return QRectF(110, 10, 202, 36); }, [](auto &m) { return standard(m, true).titleLabelF(); }},
        {"source", [](double) { return QRectF(110, 65, 80, 15); }, [](auto &m) { return standard(m, false).sourceLabelF(); }},
        {"tag", [](double w) { return QRectF(w - 30, 65.5, 20, 12); }, [](auto &m) { return standard(m, true).tagLabelF(); }},
        {"count+tag", [](double w) { return QRectF(w - 85 + kIw, 65, 40, 15); }, [](auto &m) { return standard(m, true).timeLabelF(); }},
        {"eye+tag", [](double w) { return QRectF(w - 87, 68, kIw, kIh); }, [](auto &m) { return standard(m, true).yueImageViewF(); }},
        {"no tag", [](double) { return QRectF(); }, [](auto &m) { return standard(m, false).tagLabelF(); }},
        {"count", [](double w) { return QRectF(w - 50 + kIw, 65, 40, 15); }, [](auto &m) { return standard(m, false).timeLabelF(); }},
        {"eye", [](double w) { return QRectF(w - 52, 68, kIw, kIh); }, [](auto &m) { return standard(m, false).yueImageViewF(); }},
        {"line", [](double) { return QRectF(10, 90, 300, 0.5); }, [](auto &m) { return standard(m, true).lineImageViewF(); }},
    });

    // The worked figures for a 320-point screen.
    const auto tagged = standard(metricsFor(320), true);
    EXPECT_EQ(tagged.tagLabelF().x(), 290);
    EXPECT_EQ(tagged.yueImageViewF().x(), 233);
    EXPECT_EQ(tagged.timeLabelF().x(), 235 + kIw);
    const auto plain = standard(metricsFor(320), false);
    EXPECT_EQ(plain.yueImageViewF().x(), 268);
    EXPECT_EQ(plain.timeLabelF().x(), 270 + kIw);
}

// A null model lays out as an item without a tag, and keeps the fixed 90.5 height.
TEST(RowLayoutGeometry, StandardRowWithoutItemOrWithEmptyTagHasNoTag)
{
    IndexNewsItemFrame none;
    none.setNewsItemModel(nullptr, metricsFor(375));
    EXPECT_TRUE(none.tagLabelF().isNull());
    EXPECT_EQ(none.yueImageViewF().x(), 375 - 52);
    EXPECT_EQ(none.cellHeight(), 90.5);

    IndexNewsItemFrame empty;
    empty.setNewsItemModel(item([](auto &i) { i.biaoqian = QString(); }), metricsFor(375));
    EXPECT_TRUE(empty.tagLabelF().isNull());
}

// The icon sits 3 points below the count's top here as on the other rows.
TEST(RowLayoutGeometry, BigPictureRow)
{
    using F = BigPictureNewsItemFrame;
    checkTable({
        {"title", [](double) { return QRectF(10, 10, 320, 20); }, [](auto &m) { return news<F>(m).titleLabelF(); }},
        {"picture", [](double) { return QRectF(10, 35, 300, 120); }, [](auto &m) { return news<F>(m).newsBigPictureViewF(); }},
        {"source", [](double) { return QRectF(10, 160, 80, 15); }, [](auto &m) { return news<F>(m).sourceLabelF(); }},
        {"count", [](double w) { return QRectF(w - 48 + kIw, 160, 40, 15); }, [](auto &m) { return news<F>(m).timeLabelF(); }},
        {"eye", [](double w) { return QRectF(w - 52, 163, kIw, kIh); }, [](auto &m) { return news<F>(m).yueImageViewF(); }},
        {"line", [](double) { return QRectF(10, 185, 300, 0.5); }, [](auto &m) { return news<F>(m).lineImageViewF(); }},
    });
}

// Three 98-point pictures 4 points apart start at 10, 112 and 214; the number label ends at w -
// 75, where the mark begins.
TEST(RowLayoutGeometry, PhotoSetRow)
{
    using F = AtlasNewsItemFrame;
    checkTable({
        {"title", [](double) { return QRectF(10, 10, 320, 20); }, [](auto &m) { return news<F>(m).titleLabelF(); }},
        {"one", [](double) { return QRectF(10, 35, 98, 70); }, [](auto &m) { return news<F>(m).atlasIconViewOneF(); }},
        {"two", [](double) { return QRectF(112, 35, 98, 70); }, [](auto &m) { return news<F>(m).atlasIconViewTwoF(); }},
        {"three", [](double) { return QRectF(214, 35, 98, 70); }, [](auto &m) { return news<F>(m).atlasIconViewThreeF(); }},
        {"source", [](double) { return QRectF(10, 110, 80, 15); }, [](auto &m) { return news<F>(m).sourceLabelF(); }},
        {"number", [](double w) { return QRectF(w - 100, 110, 25, 15); }, [](auto &m) { return news<F>(m).atlasNumLabelF(); }},
        {"mark", [](double w) { return QRectF(w - 75, 110, 13, 11); }, [](auto &m) { return news<F>(m).atlasTagIconViewF(); }},
        {"count", [](double w) { return QRectF(w - 48 + kIw, 110, 40, 15); }, [](auto &m) { return news<F>(m).timeLabelF(); }},
        {"eye", [](double w) { return QRectF(w - 52, 113, kIw, kIh); }, [](auto &m) { return news<F>(m).yueImageViewF(); }},
        {"line", [](double) { return QRectF(10, 135, 300, 0.5); }, [](auto &m) { return news<F>(m).lineImageViewF(); }},
    });
}

// The title's width, w - 40, ends it at w - 30, where the tag begins.
TEST(RowLayoutGeometry, AdvertRow)
{
    using F = AdvertNewsItemFrame;
    checkTable({
        {"title", [](double w) { return QRectF(10, 10, w - 40, 20); }, [](auto &m) { return news<F>(m).titleLabelF(); }},
        {"tag", [](double w) { return QRectF(w - 30, 14, 20, 12); }, [](auto &m) { return news<F>(m).tagLabelF(); }},
        {"mark", [](double w) { return QRectF(w - 60, 14, 20, 20); }, [](auto &m) { return news<F>(m).qunliImgViewF(); }},
        {"picture", [](double) { return QRectF(10, 35, 300, 120); }, [](auto &m) { return news<F>(m).newsBigPictureViewF(); }},
        {"line", [](double) { return QRectF(10, 160, 300, 0.5); }, [](auto &m) { return news<F>(m).lineImageViewF(); }},
    });
}

// Without a picture the title moves to (10, 20) and takes the full 300 points.
TEST(RowLayoutGeometry, ComplaintRow)
{
    checkTable({
        {"icon", [](double) { return QRectF(10, 10, 90, 66); }, [](auto &m) { return complaint(m, 0).complainsIconViewF(); }},
        {"title pic", [](double) { return QRectF(110, 10, 202, 36); }, [](auto &m) { return complaint(m, 1).titleLabelF(); }},
        {"title", [](double) { return QRectF(10, 20, 300, 36); }, [](auto &m) { return complaint(m, 0).titleLabelF(); }},
        {"time", [](double w) { return QRectF(w - 55, 65, 80, 15); }, [](auto &m) { return complaint(m, 1).timeLabelF(); }},
        {"line", [](double) { return QRectF(10, 90, 300, 0.5); }, [](auto &m) { return complaint(m, 0).lineImageViewF(); }},
    });
    ComplainsItemFrame missing;
    // A null model is laid out as a complaint without a picture.
    missing.setComplainsItemModel(nullptr, metricsFor(320));
    EXPECT_EQ(missing.titleLabelF(), QRectF(10, 20, 300, 36));
}

// Every height is the line's y plus its 0.5 height: 90.5, 185.5, 135.5 and 160.5, whatever the
// width.
TEST(RowLayoutGeometry, HeightsAreFixedOnEveryWidth)
{
    for (double w : {320.0, 375.0, 414.0}) {
        const RowMetrics m = metricsFor(w);
        EXPECT_EQ(standard(m, true).cellHeight(), 90.5);
        EXPECT_EQ(standard(m, false).cellHeight(), 90.5);
        EXPECT_EQ(news<BigPictureNewsItemFrame>(m).cellHeight(), 185.5);
        EXPECT_EQ(news<AtlasNewsItemFrame>(m).cellHeight(), 135.5);
        EXPECT_EQ(news<AdvertNewsItemFrame>(m).cellHeight(), 160.5);
        EXPECT_EQ(complaint(m, 1).cellHeight(), 90.5);
        EXPECT_EQ(complaint(m, 0).cellHeight(), 90.5);
    }
}

// Changing the detail kind leaves the rectangles as they were; DetailKind::Flagged reads back as
// 5.
TEST(RowLayoutGeometry, SettingTheDetailKindKeepsTheRectangles)
{
    IndexNewsItemFrame f = standard(metricsFor(320), true);
    const QRectF before = f.timeLabelF();
    f.setNewsItemType(DetailKind::Flagged);
    EXPECT_EQ(f.timeLabelF(), before);
    EXPECT_EQ(f.newsItemType(), 5);
}

TEST(RowLayoutGeometry, ViewIconSizeIsTheShippedPicture)
{
    const QSizeF s = RowMetrics::viewIconSize();
    EXPECT_EQ(s, QSizeF(12, 8));
}

namespace {

enum class Layout { Standard, Big, Atlas, Advert };

struct RuleCase
{
    const char *name;
    RowLayoutPage page;
    std::function<void(IndexNewsItemModel &)> edit;
    Layout layout;
    std::optional<qint32> kind; // none for advert rows
};

// The three subclasses are tried in turn; any other frame counts as standard.
Layout layoutOf(const BaseNewsItemFrame &f)
{
    if (dynamic_cast<const BigPictureNewsItemFrame *>(&f))
        return Layout::Big;
    if (dynamic_cast<const AtlasNewsItemFrame *>(&f))
        return Layout::Atlas;
    if (dynamic_cast<const AdvertNewsItemFrame *>(&f))
        return Layout::Advert;
    return Layout::Standard;
}

// Advert frames, and any frame not of these three classes, give no kind.
std::optional<qint32> kindOf(const BaseNewsItemFrame &f)
{
    if (auto *s = dynamic_cast<const IndexNewsItemFrame *>(&f))
        return s->newsItemType();
    if (auto *b = dynamic_cast<const BigPictureNewsItemFrame *>(&f))
        return b->newsItemType();
    if (auto *a = dynamic_cast<const AtlasNewsItemFrame *>(&f))
        return a->newsItemType();
    return std::nullopt;
}

// atlas sets IsAtlas to the given string; flag3 sets flag to 3.
auto atlas(const char *v) { return [v](IndexNewsItemModel &i) { i.IsAtlas = QString::fromLatin1(v); }; }
auto flag3 = [](IndexNewsItemModel &i) { i.flag = 3; };

}

TEST(RowLayoutRule, PicksTheLayoutAndDetailKindPerPage)
{
    const QString local = QStringLiteral("2373");
    const QString other = QStringLiteral("19");
    // Flag 3 gives kind 5 in any column but the one these cases call local, where it gives 4, as
    // does a big picture there; a photo set there stays 0. Topic pages start from 1. The feed,
    // topics and push history give a standard row for IsAtlas "7". Push history and search compare
    // the item's ClassID, and search results never give 4.
    const std::vector<RuleCase> cases = {
        // news list
        {"plain", RowLayoutPage::newsList(other), {}, Layout::Standard, 0},
        {"big beats atlas", RowLayoutPage::newsList(other), [](auto &i) { i.IsBigPic = 1; i.IsAtlas = QStringLiteral("1"); }, Layout::Big, 0},
        {"atlas", RowLayoutPage::newsList(other), atlas("1"), Layout::Atlas, 0},
        {"advert", RowLayoutPage::newsList(other), atlas("7"), Layout::Advert, std::nullopt},
        {"flag 3", RowLayoutPage::newsList(other), flag3, Layout::Standard, 5},
        {"local flag 3", RowLayoutPage::newsList(local), flag3, Layout::Standard, 4},
        {"local big", RowLayoutPage::newsList(local), [](auto &i) { i.IsBigPic = 1; }, Layout::Big, 4},
        {"local atlas", RowLayoutPage::newsList(local), atlas("1"), Layout::Atlas, 0},
        {"no column", RowLayoutPage::newsList(std::nullopt), {}, Layout::Standard, 0},
        {"topic kind 2 is standard", RowLayoutPage::newsList(other), atlas("2"), Layout::Standard, 0},
        // single column and leaders' news behave as the news list
        {"single advert", RowLayoutPage::singleColumn(other), atlas("7"), Layout::Advert, std::nullopt},
        {"single local", RowLayoutPage::singleColumn(local), {}, Layout::Standard, 4},
        {"leaders advert", RowLayoutPage::leaderNews(other), atlas("7"), Layout::Advert, std::nullopt},
        // subscription feed: no adverts
        {"feed advert", RowLayoutPage::subscriptionFeed(other), atlas("7"), Layout::Standard, 0},
        {"feed local", RowLayoutPage::subscriptionFeed(local), flag3, Layout::Standard, 4},
        // topic pages: base kind 1
        {"topic plain", RowLayoutPage::topic(other), {}, Layout::Standard, 1},
        {"topic flag 3", RowLayoutPage::topic(other), flag3, Layout::Standard, 5},
        {"topic atlas", RowLayoutPage::topic(other), atlas("1"), Layout::Atlas, 1},
        {"topic advert", RowLayoutPage::topic(other), atlas("7"), Layout::Standard, 1},
        // push history compares the item's own column
        {"push local item", RowLayoutPage::pushHistory(), [](auto &i) { i.ClassID = QStringLiteral("2373"); i.flag = 3; }, Layout::Standard, 4},
        {"push other item", RowLayoutPage::pushHistory(), [](auto &i) { i.ClassID = QStringLiteral("19"); i.flag = 3; }, Layout::Standard, 5},
        {"push advert", RowLayoutPage::pushHistory(), atlas("7"), Layout::Standard, 0},
        // search results never give 4
        {"search local", RowLayoutPage::searchResults(), [](auto &i) { i.ClassID = QStringLiteral("2373"); }, Layout::Standard, 0},
        {"search flag 3", RowLayoutPage::searchResults(), flag3, Layout::Standard, 5},
        {"search advert", RowLayoutPage::searchResults(), atlas("7"), Layout::Advert, std::nullopt},
    };
    for (const RuleCase &c : cases) {
        // The width does not change the chosen layout or kind.
        const auto frame = RowLayoutRule::layoutForItem(item(c.edit), c.page, metricsFor(375));
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(layoutOf(*frame), c.layout) << c.name;
        EXPECT_EQ(kindOf(*frame), c.kind) << c.name;
    }
}

TEST(RowLayoutRule, ListKeepsOrderAndComputesEachItem)
{
    // Three otherwise empty items: big picture, advert and tagged standard.
    QList<IndexNewsItemModel> items(3);
    items[0].IsBigPic = 1;
    items[1].IsAtlas = QStringLiteral("7");
    items[2].biaoqian = QStringLiteral("热");
    const auto frames = RowLayoutRule::layoutsForItems(items, RowLayoutPage::newsList(QStringLiteral("1")), metricsFor(320));
    ASSERT_EQ(frames.size(), 3);
    // Frames come back in the items' order, each with its own kind's height and positions.
    EXPECT_EQ(frames[0]->cellHeight(), 185.5);
    EXPECT_EQ(frames[1]->cellHeight(), 160.5);
    auto *standardRow = dynamic_cast<IndexNewsItemFrame *>(frames[2].get());
    ASSERT_TRUE(standardRow);
    EXPECT_EQ(standardRow->tagLabelF().x(), 290);
    // The frame keeps the model it was built from, with its fields.
    EXPECT_EQ(standardRow->newsItemModel()->biaoqian, QStringLiteral("热"));
}
