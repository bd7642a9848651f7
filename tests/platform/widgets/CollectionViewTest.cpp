/*
 * Feeds a two-section data source to a CollectionView laid out by a FlowLayout, then checks the
 * frames the layout works out, that scrolling keeps the cell widgets close to the number visible,
 * and that a tap reaches didSelectItem with the tapped index path.
 */
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/Label.h"
#include "support/UiTest.h"

namespace {

// The column editor's grid: four items a row, headers over both sections.
class Columns : public CollectionViewDataSource
{
public:
    int counts[2] = {6, 40};
    std::vector<IndexPath> taps;
    int numberOfSections(CollectionView *) override { return 2; }
    int numberOfItems(CollectionView *, int s) override { return counts[s]; }
    CollectionViewCell *cellForItem(CollectionView *view, const IndexPath &ip) override
    {
        // The view has no free cell until some have scrolled away, so the first cells are made
        // here under the same identifier.
        CollectionViewCell *cell = view->dequeueReusableCell("column");
        if (!cell)
            cell = new CollectionViewCell("column");
        cell->setObjectName(QStringLiteral("%1-%2").arg(ip.section).arg(ip.row));
        return cell;
    }
    QWidget *viewForHeader(CollectionView *, int s) override { return new Label(s ? "点击添加" : "我的栏目"); }
    void didSelectItem(CollectionView *, const IndexPath &ip) override { taps.push_back(ip); }
};

using CollectionViewTest = UiTest;

TEST_F(CollectionViewTest, FlowLayoutPlacesFourItemsARowAndReusesCells)
{
    auto *layout = new FlowLayout;
    // (375 - 50) / 4 = 81 wide; the expected frames show a 10-point gap, since item 3 starts at 10
    // + 3 × (81 + 10) = 283.
    layout->itemSize = QSize((375 - 50) / 4, 30);
    layout->sectionInset = QMargins(10, 10, 10, 10);
    layout->headerSize = [](int s) { return QSize(375, s ? 30 : 40); };
    Columns columns;
    auto *grid = new CollectionView(layout, shownWindow());
    grid->setGeometry(0, 64, 375, 300);
    grid->setDataSource(&columns);
    grid->show();
    grid->reloadData();

    EXPECT_EQ(layout->frameForHeader(0), QRect(0, 0, 375, 40));
    EXPECT_EQ(layout->frameForItem({0, 0}), QRect(10, 50, 81, 30));
    EXPECT_EQ(layout->frameForItem({0, 3}), QRect(283, 50, 81, 30));
    EXPECT_EQ(layout->frameForItem({0, 4}), QRect(10, 90, 81, 30));
    // Section 0: 40 + 10 + two lines (70) + 10 = 130; section 1 header then items.
    EXPECT_EQ(layout->frameForHeader(1), QRect(0, 130, 375, 30));
    EXPECT_EQ(layout->frameForItem({1, 0}).top(), 170);
    // Section 1's 40 items make 10 rows: 10 rows of 30, 9 gaps of 10, then a bottom inset of 10,
    // starting from 170.
    EXPECT_EQ(grid->contentSize().height(), 170 + 10 * 30 + 9 * 10 + 10);

    // These offsets scroll down and back up; if cells scrolled away were not reused, new ones
    // would pile up past the visible count plus two.
    for (int y : {300, 270, 90, 20}) {
        grid->setContentOffset(QPoint(0, y));
        EXPECT_LE(int(grid->contentWidget()->findChildren<CollectionViewCell *>().size()),
                  int(grid->visibleCells().size()) + 2)
            << y;
    }

    grid->setContentOffset(QPoint(0, 0));
    // The offset is back at 0, so the frame's centre in content coordinates falls on item 5.
    Finger(grid).tap(layout->frameForItem({0, 5}).center(), grid->contentWidget());
    ASSERT_EQ(columns.taps.size(), 1u);
    EXPECT_EQ(columns.taps[0], (IndexPath{0, 5}));
}

} // namespace
