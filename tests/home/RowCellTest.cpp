/*
 * Tests the row cells, each filled from a layout frame built from a model with
 * RowMetrics::current() and then checked through its subviews' text, geometry, pictures and
 * visibility. Every picture request goes through RowPictures; SetUp installs FakePictures there,
 * which records each request and runs its completion only when a test calls finish, so the tests
 * choose when and in what order loads end. Impression reports reach the test server under
 * /track/imp and are read back by reportedAds after Dispatch::drain. UserMgrInfo's advSend flag
 * starts false in every test; tests that raise it check which single report it lets through.
 */
#include "home/AdvertNewsTableViewCell.h"
#include "home/AtlasNewsTableViewCell.h"
#include "home/BigPictureNewsTableViewCell.h"
#include "home/ComplainsNewsTableViewCell.h"
#include "home/GeneralNewsTableViewCell.h"
#include "home/GeneralNoTagNewsTableViewCell.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "home/RowPictures.h"
#include "PaintedText.h"
#include "platform/core/Dispatch.h"
#include "platform/widgets/FittedLabel.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "utils/UserMgrInfo.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Loads that finish only when the test says so, in the order it chooses.
class FakePictures : public RowPictures
{
public:
    // One recorded show call; latest is cleared once a later show targets the same view, so only
    // the newest load of a view can be finished.
    struct Load
    {
        // QPointer so a view destroyed during the test compares as null instead of dangling.
        QPointer<ImageView> view;
        QString url;
        Done done;
        bool latest = true;
    };

    // Marks every earlier load of this view as stale before recording the new one, and sets the
    // placeholder at once, as a real load would before its download ends.
    void show(ImageView *view, const QString &url, const QPixmap &placeholder, Done done) override
    {
        for (Load &l : loads)
            if (l.view == view)
                l.latest = false;
        view->setImage(placeholder);
        loads.push_back({view, url, std::move(done), true});
    }

    QString urlOf(const ImageView *view) const
    {
        for (auto it = loads.rbegin(); it != loads.rend(); ++it)
            if (it->view == view)
                return it->url;
        return QStringLiteral("<none>");
    }

    // Ends the latest load of the view, as a download that ended would.
    void finish(const ImageView *view)
    {
        // Only the view's latest load with a pending completion runs; std::exchange empties done
        // before it is called, so finishing the same view twice runs it only once.
        for (Load &l : loads)
            if (l.view == view && l.latest && l.done) {
                const Done done = std::exchange(l.done, {});
                done();
            }
    }

    std::vector<Load> loads;
};

// Defaults give every item an ID, a title, a kind, both picture URLs and a count of "35"; edit
// runs after them, so a test overrides only the fields it names.
std::shared_ptr<IndexNewsItemModel> newsItem(const std::function<void(IndexNewsItemModel &)> &edit = {})
{
    auto item = std::make_shared<IndexNewsItemModel>();
    item->ID = QStringLiteral("1");
    item->title = QStringLiteral("汐城港区新泊位投入运营");
    item->ClassCn = QStringLiteral("要闻");
    item->ypic = QStringLiteral("http://pic.example/y.jpg");
    item->BigPic = QStringLiteral("http://pic.example/big.jpg");
    item->show = QStringLiteral("35");
    if (edit)
        edit(*item);
    return item;
}

// Builds a frame of the given class for the current screen metrics, the same way the cells'
// callers do.
template <class Frame>
std::shared_ptr<Frame> frameFor(const std::shared_ptr<IndexNewsItemModel> &item)
{
    auto frame = std::make_shared<Frame>();
    frame->setNewsItemModel(item, RowMetrics::current());
    return frame;
}

// Builds a title of a known character count; count 0 gives an empty string.
QString repeated(const QString &unit, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

class RowCellTest : public ServerTest
{
protected:
    // FakePictures must be installed before any cell is created, since cells ask RowPictures for
    // their pictures as soon as they are filled.
    void SetUp() override
    {
        ServerTest::SetUp();
        RowPictures::setCurrent(&pictures);
        UserMgrInfo::instance()->advSend = false;
    }
    void TearDown() override
    {
        // Uninstalls the pictures member before it is destroyed with the fixture, and drains
        // queued work so nothing from this test reaches the next.
        RowPictures::setCurrent(nullptr);
        UserMgrInfo::instance()->advSend = false;
        Dispatch::drain();
        ServerTest::TearDown();
    }

    // The name travels in the ad query item, so reportedAds can tell which row each report came
    // from.
    QString tracker(const QString &name) { return server().baseUrl() + QStringLiteral("/track/imp?ad=") + name; }
    std::vector<QString> reportedAds()
    {
        // Runs work queued on Dispatch first, so reports sent from it are in the server's request
        // log before it is read.
        Dispatch::drain();
        std::vector<QString> ads;
        for (const auto &r : server().requestsTo(QStringLiteral("/track/imp")))
            ads.push_back(r.queryItems.value(QStringLiteral("ad")));
        return ads;
    }

    FakePictures pictures;
};

}

TEST_F(RowCellTest, TitlesAreCutByCharacterCount)
{
    const QString twenty = repeated(QStringLiteral("栖"), 20);
    const QString seventeen = repeated(QStringLiteral("屿"), 17);
    struct Case { QString title; int limit; QString shown; };
    const Case cases[] = {
        {twenty, 20, twenty},
        {twenty + QStringLiteral("港"), 20, twenty + QStringLiteral("...")},
        {seventeen, 17, seventeen},
        {seventeen + QStringLiteral("港"), 17, seventeen + QStringLiteral("...")},
        {QString(), 20, QString()},
    };
    BigPictureNewsTableViewCell big;
    AtlasNewsTableViewCell atlas;
    AdvertNewsTableViewCell advert;
    for (const Case &c : cases) {
        const auto item = newsItem([&](auto &i) { i.title = c.title; });
        // The limit picks which cells get the case, so the empty title is checked on the
        // big-picture and photo-set cells only.
        if (c.limit == 20) {
            big.setBigPictureItemFrame(frameFor<BigPictureNewsItemFrame>(item));
            EXPECT_EQ(big.titleLabel()->text(), c.shown);
            atlas.setAtlasNewsItemFrame(frameFor<AtlasNewsItemFrame>(item));
            EXPECT_EQ(atlas.titleLabel()->text(), c.shown);
        } else {
            advert.setAdvertItemFrame(frameFor<AdvertNewsItemFrame>(item));
            EXPECT_EQ(advert.titleLabel()->text(), c.shown);
            EXPECT_EQ(advert.titleLabel()->text().size(), c.title.size() > 17 ? 20 : c.title.size());
        }
    }
    // The advert tag text does not depend on the title.
    EXPECT_EQ(advert.tagLabel()->text(), QStringLiteral("推广"));
}

// The count label comes from tnum (12), not from how many pictures the item carries.
TEST_F(RowCellTest, PhotoSetThumbnailsAndCount)
{
    const auto withPictures = [](int n) {
        return newsItem([n](auto &i) {
            i.tnum = 12;
            for (int k = 0; k < n; ++k) {
                IndexAtlasItemModel p;
                p.ImageUrl = QStringLiteral("http://pic.example/%1.jpg").arg(k);
                i.tuji.append(p);
            }
        });
    };
    AtlasNewsTableViewCell cell;
    cell.setAtlasNewsItemFrame(frameFor<AtlasNewsItemFrame>(withPictures(2)));
    EXPECT_EQ(pictures.urlOf(cell.atlasIconViewOne()), QStringLiteral("http://pic.example/0.jpg"));
    EXPECT_EQ(pictures.urlOf(cell.atlasIconViewTwo()), QStringLiteral("http://pic.example/1.jpg"));
    // With only two pictures the third thumbnail is shown with an empty URL and keeps the list
    // placeholder.
    EXPECT_EQ(pictures.urlOf(cell.atlasIconViewThree()), QString());
    EXPECT_EQ(cell.atlasIconViewThree()->image().toImage(), Images::named(QStringLiteral("liebiaoplaceholder")).toImage());
    EXPECT_EQ(cell.atlasNumLabel()->text(), QStringLiteral("12张"));

    // With five pictures only the first three are used; the third lands at the photo-set frame's
    // third rectangle.
    cell.setAtlasNewsItemFrame(frameFor<AtlasNewsItemFrame>(withPictures(5)));
    EXPECT_EQ(pictures.urlOf(cell.atlasIconViewThree()), QStringLiteral("http://pic.example/2.jpg"));
    EXPECT_EQ(cell.atlasIconViewThree()->geometry(), QRect(214, 35, 98, 70));
}

// Nothing of a row is drawn over its texts, in the narrow and the wide window: the photo-set mark
// keeps clear of the picture count, and the advert title of the Part's length shows whole, clear
// of the square and the tag beside it.
TEST_F(RowCellTest, MarksAndSquaresKeepClearOfTheTexts)
{
    const QString seventeen = QStringLiteral("鹭洲晨刊数字版：本月全部栏目免费阅");
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        // Counts of one, two and three digits widen the label text; the check leaves at least two
        // clear pixel columns between its last painted column and the mark.
        for (const int count : {3, 12, 128}) {
            SCOPED_TRACE(count);
            AtlasNewsTableViewCell atlas;
            atlas.setAtlasNewsItemFrame(frameFor<AtlasNewsItemFrame>(newsItem([count](auto &i) { i.tnum = count; })));
            const QRect text = paintedTextRect(atlas.atlasNumLabel());
            EXPECT_LE(text.right() + 2, atlas.atlasTagIconView()->geometry().left() - 1) << ::testing::PrintToString(text);
            EXPECT_TRUE(showsWholeText(atlas.atlasNumLabel()));
        }
        // A title of exactly 17 characters, one of 18 that is cut to 17 plus "...", and a short
        // one.
        for (const QString &title : {seventeen, seventeen + QStringLiteral("读"), QStringLiteral("数字版免费")}) {
            SCOPED_TRACE(title.toStdString());
            AdvertNewsTableViewCell advert;
            advert.setAdvertItemFrame(frameFor<AdvertNewsItemFrame>(newsItem([&](auto &i) {
                i.title = title;
                i.IsAtlas = QStringLiteral("7");
            })));
            const QRect text = paintedTextRect(advert.titleLabel());
            EXPECT_FALSE(text.intersects(advert.qunyiView()->geometry())) << ::testing::PrintToString(text);
            EXPECT_FALSE(text.intersects(advert.tagLabel()->geometry())) << ::testing::PrintToString(text);
            EXPECT_TRUE(showsWholeText(advert.titleLabel())) << advert.titleLabel()->displayedLines().join(u'|').toStdString();
            EXPECT_TRUE(showsWholeText(advert.tagLabel()));
            // Shrinking the tag's frame by one pixel on each side requires its painted text to
            // stay off the border.
            EXPECT_TRUE(advert.tagLabel()->geometry().adjusted(1, 0, -1, 0).contains(paintedTextRect(advert.tagLabel())));
            // The square shows the rule's picture over its whole place, as the rows' rules do.
            EXPECT_EQ(advert.qunyiView()->image().toImage(), Images::named(QStringLiteral("bor_a1")).toImage());
            EXPECT_EQ(advert.qunyiView()->contentMode(), ImageView::ContentMode::ScaleToFill);
            // Samples the centre and a pixel near the bottom-left corner against the source
            // picture's top-left colour, which holds only if ScaleToFill stretches it over the
            // whole view.
            const QImage square = advert.qunyiView()->grab().toImage();
            const QColor rule = Images::named(QStringLiteral("bor_a1")).toImage().pixelColor(0, 0);
            EXPECT_EQ(square.pixelColor(square.rect().center()), rule);
            EXPECT_EQ(square.pixelColor(1, square.height() - 2), rule);
        }
        // A tag's text keeps off its frame.
        GeneralNewsTableViewCell tagged;
        tagged.setNewsItemFrame(frameFor<IndexNewsItemFrame>(newsItem([](auto &i) {
            i.IsAtlas = QStringLiteral("0");
            i.biaoqian = QStringLiteral("独家");
        })));
        EXPECT_TRUE(showsWholeText(tagged.tagLabel()));
        EXPECT_TRUE(tagged.tagLabel()->geometry().adjusted(1, 0, -1, 0).contains(paintedTextRect(tagged.tagLabel())));
    }
    Screen::setSize(Screen::Default);
}

TEST_F(RowCellTest, ViewCountHidesAndShowsAgainOnReuse)
{
    GeneralNewsTableViewCell tagged;
    BigPictureNewsTableViewCell big;
    AtlasNewsTableViewCell atlas;
    // The same cells are refilled with each item, so the second fill shows that hidden views are
    // shown again on reuse.
    const auto fill = [&](const std::shared_ptr<IndexNewsItemModel> &item) {
        item->biaoqian = QStringLiteral("独家");
        tagged.setNewsItemFrame(frameFor<IndexNewsItemFrame>(item));
        big.setBigPictureItemFrame(frameFor<BigPictureNewsItemFrame>(item));
        atlas.setAtlasNewsItemFrame(frameFor<AtlasNewsItemFrame>(item));
    };
    const std::vector<std::pair<FittedLabel *, ImageView *>> counts = {
        {tagged.timeLabel(), tagged.yueImageView()}, {big.timeLabel(), big.yueImageView()},
        {atlas.timeLabel(), atlas.yueImageView()}};

    // An empty show hides both the count label and its icon in all three cells.
    fill(newsItem([](auto &i) { i.show = QString(); }));
    for (const auto &[label, icon] : counts) {
        EXPECT_TRUE(label->isHidden());
        EXPECT_TRUE(icon->isHidden());
    }
    fill(newsItem([](auto &i) { i.show = QStringLiteral("35"); }));
    for (const auto &[label, icon] : counts) {
        EXPECT_FALSE(label->isHidden());
        EXPECT_FALSE(icon->isHidden());
        EXPECT_EQ(label->text(), QStringLiteral("35"));
        EXPECT_EQ(icon->image().toImage(), Images::named(QStringLiteral("liulan")).toImage());
    }
    const double w = RowMetrics::current().screenWidth;
    // With a tag the count sits at w - 85 plus the icon width, y 65, as in the layout frame's
    // tagged case.
    EXPECT_EQ(tagged.timeLabel()->geometry().topLeft(), QPointF(w - 85 + RowMetrics::viewIconSize().width(), 65).toPoint());
    EXPECT_EQ(tagged.tagLabel()->text(), QStringLiteral("独家"));
    EXPECT_EQ(tagged.tagLabel()->borderWidth(), 0.5);
}

TEST_F(RowCellTest, NoTagRowShowsTheLogoInPlaceOfTheCount)
{
    const double w = RowMetrics::current().screenWidth;
    GeneralNoTagNewsTableViewCell cell;
    // iswpp "1" replaces the count icon with the logo at its own size at w - 52, y 68, and hides
    // the count.
    cell.setNewsItemFrame(frameFor<IndexNewsItemFrame>(newsItem([](auto &i) { i.iswpp = QStringLiteral("1"); })));
    const QPixmap logo = Images::named(QStringLiteral("logo"));
    EXPECT_EQ(cell.yueImageView()->geometry(), QRect(QPoint(int(w) - 52, 68), logo.deviceIndependentSize().toSize()));
    EXPECT_EQ(cell.yueImageView()->image().toImage(), logo.toImage());
    EXPECT_FALSE(cell.yueImageView()->isHidden());
    EXPECT_TRUE(cell.timeLabel()->isHidden());

    // Refilling with a default item brings the count back and the usual icon at the same place.
    cell.setNewsItemFrame(frameFor<IndexNewsItemFrame>(newsItem()));
    EXPECT_FALSE(cell.timeLabel()->isHidden());
    EXPECT_EQ(cell.yueImageView()->image().toImage(), Images::named(QStringLiteral("liulan")).toImage());
    EXPECT_EQ(cell.yueImageView()->geometry().topLeft(), QPoint(int(w) - 52, 68));
}

// A standard item with a tag but no kind gets the no-tag cell: no tag, the count at the layout's
// tag-row place and the icon where this cell always puts it.
TEST_F(RowCellTest, TaggedItemWithoutKindGetsTheNoTagCell)
{
    const double w = RowMetrics::current().screenWidth;
    const double iw = RowMetrics::viewIconSize().width();
    const auto item = newsItem([](auto &i) { i.biaoqian = QStringLiteral("独家"); });
    const auto layout = RowLayoutRule::layoutForItem(item, RowLayoutPage::newsList(QStringLiteral("1")), RowMetrics::current());
    // With the default rule a tagged standard item gets the no-tag cell, which keeps the layout's
    // tagged count position but puts its icon at w - 52.
    std::unique_ptr<TableViewCell> cell(RowCells::cellForLayout(nullptr, layout));
    auto *noTag = qobject_cast<GeneralNoTagNewsTableViewCell *>(cell.get());
    ASSERT_TRUE(noTag);
    EXPECT_EQ(noTag->timeLabel()->geometry().x(), qRound(w - 85 + iw));
    EXPECT_EQ(noTag->yueImageView()->geometry().x(), int(w) - 52);

    // TagRule::TagOnly chooses the tagged cell for the same layout.
    std::unique_ptr<TableViewCell> tagOnly(RowCells::cellForLayout(nullptr, layout, RowCells::TagRule::TagOnly));
    EXPECT_EQ(tagOnly->reuseIdentifier(), QStringLiteral("newsCell"));
}

TEST_F(RowCellTest, TheCellForALayout)
{
    struct Case { const char *name; std::shared_ptr<BaseNewsItemFrame> layout; const char *identifier; };
    const auto page = RowLayoutPage::newsList(QStringLiteral("1"));
    const auto m = RowMetrics::current();
    const auto complaint = [&](qint64 isPic) {
        auto c = std::make_shared<ComplainsItemModel>();
        c->isPic = isPic;
        c->title = QStringLiteral("老城区路灯多日不亮");
        auto f = std::make_shared<ComplainsItemFrame>();
        f->setComplainsItemModel(c, m);
        return f;
    };
    // The big case also carries a tag, showing that IsBigPic decides the cell before the tag does.
    const Case cases[] = {
        {"big", RowLayoutRule::layoutForItem(newsItem([](auto &i) { i.IsBigPic = 1; i.biaoqian = QStringLiteral("t"); }), page, m), "bigPictureNewsCell"},
        {"atlas", RowLayoutRule::layoutForItem(newsItem([](auto &i) { i.IsAtlas = QStringLiteral("1"); }), page, m), "atlasNewsCell"},
        {"advert", RowLayoutRule::layoutForItem(newsItem([](auto &i) { i.IsAtlas = QStringLiteral("7"); }), page, m), "advertPictureNewsCell"},
        {"tag", RowLayoutRule::layoutForItem(newsItem([](auto &i) { i.IsAtlas = QStringLiteral("0"); i.biaoqian = QStringLiteral("t"); }), page, m), "newsCell"},
        {"no tag", RowLayoutRule::layoutForItem(newsItem([](auto &i) { i.IsAtlas = QStringLiteral("0"); }), page, m), "newsCellNoTag"},
        {"complaint", complaint(1), "complainsCellImage"},
        {"complaint without picture", complaint(0), "complainsCellNotImage"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TableViewCell> cell(RowCells::cellForLayout(nullptr, c.layout));
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(cell->reuseIdentifier(), QString::fromLatin1(c.identifier)) << c.name;
        // Every cell kind turns off selection styling.
        EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
    }
}

TEST_F(RowCellTest, ComplaintRows)
{
    auto item = std::make_shared<ComplainsItemModel>();
    item->isPic = 0;
    item->pic = QStringLiteral("http://pic.example/c.jpg");
    item->title = QStringLiteral("老城区路灯多日不亮，夜间出行不便，希望尽快修复");
    item->publishTime = QStringLiteral("1700000000");
    auto frame = std::make_shared<ComplainsItemFrame>();
    frame->setComplainsItemModel(item, RowMetrics::current());

    // Without a picture the cell's title starts at (10, 20), the icon view gets an empty rectangle
    // and no picture is ever requested.
    std::unique_ptr<TableViewCell> cell(RowCells::cellForLayout(nullptr, frame));
    auto *plain = qobject_cast<ComplainsNewsTableViewCell *>(cell.get());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->reuseIdentifier(), QStringLiteral("complainsCellNotImage"));
    EXPECT_EQ(plain->titleLabel()->geometry().topLeft(), QPoint(10, 20));
    // The time text is formed from publishTime.
    EXPECT_EQ(plain->titleLabel()->lineSpacing(), 2);
    // Two spaced lines fit the title's 36 points even in the taller CJK faces.
    EXPECT_EQ(plain->titleLabel()->displayedLines().size(), 2);
    EXPECT_TRUE(plain->complainsIconView()->geometry().isEmpty());
    EXPECT_EQ(pictures.urlOf(plain->complainsIconView()), QStringLiteral("<none>"));
    EXPECT_TRUE(plain->timeLabel()->text().contains(u"月"));

    // The same model and frame are reused with isPic raised; setting the model again recomputes
    // the layout, so the new cell gets the picture cell's identifier and loads the picture.
    item->isPic = 1;
    frame->setComplainsItemModel(item, RowMetrics::current());
    std::unique_ptr<TableViewCell> withPicture(RowCells::cellForLayout(nullptr, frame));
    auto *pic = qobject_cast<ComplainsNewsTableViewCell *>(withPicture.get());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->reuseIdentifier(), QStringLiteral("complainsCellImage"));
    EXPECT_EQ(pictures.urlOf(pic->complainsIconView()), QStringLiteral("http://pic.example/c.jpg"));
    EXPECT_EQ(pic->complainsIconView()->geometry(), QRect(10, 10, 90, 66));
}

// A five-character tracker counts as none: the row shows ypic, finishing its load reports nothing
// and advSend stays raised.
TEST_F(RowCellTest, TrackerOfFiveCharactersIsNoTracker)
{
    UserMgrInfo::instance()->advSend = true;
    GeneralNoTagNewsTableViewCell cell;
    cell.setNewsItemFrame(frameFor<IndexNewsItemFrame>(newsItem([](auto &i) { i.imptracker = QStringLiteral("http:"); })));
    EXPECT_EQ(pictures.urlOf(cell.newsIconView()), QStringLiteral("http://pic.example/y.jpg"));
    pictures.finish(cell.newsIconView());
    EXPECT_TRUE(reportedAds().empty());
    EXPECT_TRUE(UserMgrInfo::instance()->advSend.load());

    // With a tracker the row shows the wide picture and reports once its picture has loaded.
    cell.setNewsItemFrame(frameFor<IndexNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("std"); })));
    // With a tracker the row loads BigPic instead, and nothing is reported until that load ends;
    // the report then clears advSend.
    EXPECT_EQ(pictures.urlOf(cell.newsIconView()), QStringLiteral("http://pic.example/big.jpg"));
    EXPECT_TRUE(reportedAds().empty());
    pictures.finish(cell.newsIconView());
    EXPECT_EQ(reportedAds(), std::vector<QString>{QStringLiteral("std")});
    EXPECT_FALSE(UserMgrInfo::instance()->advSend.load());
}

TEST_F(RowCellTest, OneImpressionPerRaising)
{
    UserMgrInfo::instance()->advSend = true;
    // advSend lets one report through: the first row whose picture finishes reports and clears it,
    // so later finishes send nothing.
    AdvertNewsTableViewCell first, second;
    first.setAdvertItemFrame(frameFor<AdvertNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("a"); })));
    second.setAdvertItemFrame(frameFor<AdvertNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("b"); })));
    EXPECT_EQ(pictures.urlOf(first.newsBigPictureView()), QStringLiteral("http://pic.example/big.jpg"));
    // The second row's picture finishes first: its report is the one sent.
    pictures.finish(second.newsBigPictureView());
    pictures.finish(first.newsBigPictureView());
    EXPECT_EQ(reportedAds(), std::vector<QString>{QStringLiteral("b")});

    // A later load raises the flag again: one more.
    UserMgrInfo::instance()->advSend = true;
    // Once the flag is raised again the first finish, here row c's, is the one reported.
    first.setAdvertItemFrame(frameFor<AdvertNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("c"); })));
    second.setAdvertItemFrame(frameFor<AdvertNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("d"); })));
    pictures.finish(first.newsBigPictureView());
    pictures.finish(second.newsBigPictureView());
    EXPECT_EQ(reportedAds(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("c")}));

    // A photo-set row reports when it is filled, big-picture rows when their picture is in.
    UserMgrInfo::instance()->advSend = true;
    // The big-picture row waits for its picture, but the photo-set row reports as soon as it is
    // filled, taking the flag; finishing e afterwards sends nothing.
    BigPictureNewsTableViewCell big;
    big.setBigPictureItemFrame(frameFor<BigPictureNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("e"); })));
    AtlasNewsTableViewCell atlas;
    atlas.setAtlasNewsItemFrame(frameFor<AtlasNewsItemFrame>(newsItem([&](auto &i) { i.imptracker = tracker("f"); })));
    pictures.finish(big.newsBigPictureView());
    EXPECT_EQ(reportedAds(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("f")}));
}

// Through the real downloader: the report waits for the load to end, comes even when the picture
// fails, and a row refilled before its picture came reports for its new item only.
TEST_F(RowCellTest, ReportFollowsTheRealDownloadOfTheLatestFilling)
{
    // Clears the installed pictures so the cell loads through the real downloader from the test
    // server.
    RowPictures::setCurrent(nullptr);
    UserMgrInfo::instance()->advSend = true;
    GeneralNoTagNewsTableViewCell cell;
    const auto missing = [&](const char *name) {
        return newsItem([&](auto &i) {
            i.imptracker = tracker(QString::fromLatin1(name));
            i.BigPic = server().baseUrl() + QStringLiteral("/img/no-such-") + QString::fromLatin1(name) + QStringLiteral(".jpg");
        });
    };
    // The pictures take a moment to fail, so that nothing can be reported before they do.
    for (const char *name : {"old", "new"})
        server().setBehaviour(QStringLiteral("/img/no-such-%1.jpg").arg(QLatin1String(name)), Behaviour::delay(500));
    // The second fill comes before the first picture has failed; only the latest fill may report.
    cell.setNewsItemFrame(frameFor<IndexNewsItemFrame>(missing("old")));
    cell.setNewsItemFrame(frameFor<IndexNewsItemFrame>(missing("new")));
    EXPECT_TRUE(reportedAds().empty());
    // Waits up to ten seconds for the first report, then 50 ms more so that a second, late report
    // would also be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reportedAds().empty(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(reportedAds(), std::vector<QString>{QStringLiteral("new")});
    // After the failed load the view keeps the list placeholder.
    EXPECT_EQ(cell.newsIconView()->image().toImage(), Images::named(QStringLiteral("liebiaoplaceholder")).toImage());
}
