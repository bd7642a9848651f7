// The discover tab's tiles as a screen reader reads them: buttons named by the name under their
// picture, whose press opens the tile as a tap does; made again, they are read the same.
#include "discover/DiscoverScrollCell.h"
#include "support/UiTest.h"

#include <QAccessible>

namespace {

class DiscoverTilesReadAloud : public UiTest
{
};

TEST_F(DiscoverTilesReadAloud, TilesAreButtonsNamedByTheirNames)
{
    AppWindow *window = activeWindow();
    auto *cell = new DiscoverScrollCell(375, window);
    cell->setGeometry(0, 0, 375, 100);
    cell->show();
    QList<DiscoverItem> items;
    for (const char16_t *title : {u"城市服务", u"公交查询", u"天气"}) {
        DiscoverItem item;
        item.title = QString::fromUtf16(title);
        items << item;
    }
    for (int round = 0; round < 2; ++round) { // the second time over tiles made anew
        SCOPED_TRACE(round);
        cell->setContentView(items);
        ASSERT_EQ(cell->icons().size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(cell->icons().at(i));
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->role(), QAccessible::Button) << i;
            EXPECT_EQ(tile->text(QAccessible::Name), items.at(i).title.value()) << i;
            int tapped = 0;
            QObject::connect(cell->icons().at(i), &NewShow::tapped, [&] { ++tapped; });
            ASSERT_TRUE(tile->actionInterface());
            tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(tapped, 1) << i;
        }
    }
}

}
