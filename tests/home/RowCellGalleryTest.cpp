// Every row kind in a real table with pictures from the stand-in server, for a person to look at.
#include "home/BaseTableViewCell.h"
#include "home/ComplainsItemFrame.h"
#include "home/RowCells.h"
#include "home/RowLayoutRule.h"
#include "platform/widgets/ImageDownloader.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Serves as both data source and delegate, so the row count, each row's cell and each row's height
// all come from the same layouts list; the cell kind is left to RowCells::cellForLayout.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    QList<std::shared_ptr<BaseNewsItemFrame>> layouts;

    int numberOfRows(TableView *, int) override { return int(layouts.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override
    {
        return RowCells::cellForLayout(table, layouts[index.row]);
    }
    // Frame heights carry half points; qRound turns 90.5 into 91 and 185.5 into 186.
    int heightForRow(TableView *, const IndexPath &index) override { return qRound(layouts[index.row]->cellHeight()); }
};

class RowCellGallery : public ServerTest
{
protected:
    // Pictures come from the test server's /img/ path.
    QString picture(const char *name) { return server().baseUrl() + QStringLiteral("/img/") + QLatin1StringView(name); }
    // Every row kind in a table of the window's width; screenshots named with `suffix`.
    void showEveryRowKind(const QString &suffix);

    // ypic and BigPic name the same picture, so it loads whichever field a layout reads.
    IndexNewsItemModel item(const QString &title, const char *pic, const QString &show)
    {
        IndexNewsItemModel i;
        i.ID = QStringLiteral("1");
        i.IsAtlas = QStringLiteral("0");
        i.title = title;
        i.ClassCn = QStringLiteral("要闻");
        i.ypic = picture(pic);
        i.BigPic = picture(pic);
        i.show = show;
        return i;
    }
};

}

void RowCellGallery::showEveryRowKind(const QString &suffix)
{
    // Reset before each pass, since the test runs this once for each window width.
    ImageDownloader::instance().reset();
    QList<IndexNewsItemModel> items;
    IndexNewsItemModel tagged = item(QStringLiteral("汐城港区两个新泊位今日投入运营，年通过能力再添一成"), "harbor.jpg",
                                     QStringLiteral("1024"));
    tagged.biaoqian = QStringLiteral("独家");
    items << tagged;
    items << item(QStringLiteral("全省春耕进度过半，岚溪领先"), "hills.jpg", QStringLiteral("137"));
    IndexNewsItemModel big = item(QStringLiteral("汐城地铁二号线今天起开始空载试运行，全线往返行驶"), "tide.jpg",
                                  QStringLiteral("2310"));
    big.IsBigPic = 1;
    items << big;
    IndexNewsItemModel atlas = item(QStringLiteral("组图：枫渡跨海大桥完成荷载试验"), "bridge.jpg", QStringLiteral("174"));
    atlas.IsAtlas = QStringLiteral("1");
    atlas.tnum = 3;
    for (const char *name : {"bridge.jpg", "market.jpg", "hills.jpg"}) {
        IndexAtlasItemModel p;
        p.ImageUrl = picture(name);
        atlas.tuji.append(p);
    }
    items << atlas;
    // As long as an advert title is shown whole: 17 characters.
    IndexNewsItemModel advert = item(QStringLiteral("鹭洲晨刊数字版：本月全部栏目免费阅"), "festival.jpg", QString());
    advert.IsAtlas = QStringLiteral("7");
    items << advert;
    // iswpp "1" puts the logo in place of the count.
    IndexNewsItemModel wpp = item(QStringLiteral("汐城社区医院开设慢病门诊"), "lab.jpg", QStringLiteral("88"));
    wpp.iswpp = QStringLiteral("1");
    items << wpp;

    Rows rows;
    // One layout per item, in the items' order; the complaint rows below go after them.
    rows.layouts = RowLayoutRule::layoutsForItems(items, RowLayoutPage::newsList(QStringLiteral("2361")), RowMetrics::current());
    // A complaint with a picture and one without, giving the two complaint cell kinds checked at
    // the end.
    for (qint64 isPic : {1, 0}) {
        auto complaint = std::make_shared<ComplainsItemModel>();
        complaint->isPic = isPic;
        complaint->pic = picture("lantern.jpg");
        complaint->title = isPic ? QStringLiteral("老城区路灯多日不亮，夜间出行不便")
                                 : QStringLiteral("小区门口占道经营严重，早晚高峰车辆难以通行，希望有关部门管一管");
        complaint->publishTime = QStringLiteral("1716897600");
        auto frame = std::make_shared<ComplainsItemFrame>();
        frame->setComplainsItemModel(complaint, RowMetrics::current());
        frame->setNewsItemType(DetailKind::LocalNews);
        rows.layouts << frame;
    }

    TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    // The size was set by the caller through Screen::setSize.
    table.resize(Screen::size());
    table.reloadData();
    table.show();
    // Waits up to ten seconds for every picture download to end, then 50 ms so the views repaint
    // before the grab.
    ASSERT_TRUE(QTest::qWaitFor([] { return ImageDownloader::instance().downloadsInFlight() == 0; }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(table.grab().toImage().save(testOutputPath(QStringLiteral("list-rows%1.png").arg(suffix))));

    // The rest of the rows, scrolled into view.
    table.scrollToRow(IndexPath{0, int(rows.layouts.size()) - 1}, TableView::ScrollPosition::Bottom, false);
    ASSERT_TRUE(QTest::qWaitFor([] { return ImageDownloader::instance().downloadsInFlight() == 0; }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(table.grab().toImage().save(testOutputPath(QStringLiteral("list-rows-end%1.png").arg(suffix))));

    // Both complaint cells must be among the visible cells after the scroll.
    QStringList kinds;
    for (TableViewCell *cell : table.visibleCells())
        kinds << cell->reuseIdentifier();
    EXPECT_TRUE(kinds.contains(QStringLiteral("complainsCellImage")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("complainsCellNotImage")));
}

TEST_F(RowCellGallery, EveryRowKindInATable)
{
    // In the narrow window the layouts are drawn for and in the widest.
    for (const QSize size : {Screen::Small, Screen::Large}) {
        SCOPED_TRACE(size.width());
        Screen::setSize(size);
        showEveryRowKind(QStringLiteral("-%1").arg(size.width()));
    }
    // Restores the default size so later tests see the usual screen.
    Screen::setSize(Screen::Default);
}
