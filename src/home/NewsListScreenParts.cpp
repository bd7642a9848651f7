/*
 * Builds the shared pieces of the self-drawn list screens. Each helper creates widgets as children
 * of the bar or root it is given, so the parent owns them. A screen adds the arrow and the
 * hairline to its bar, puts the table under it, and detaches the table on teardown so the table no
 * longer calls back into a screen that is going away.
 */
#include "home/NewsListScreenParts.h"

#include "home/TopicPictures.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/ViewController.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"

#include <cmath>

namespace NewsListScreenParts {

Button *addBackArrow(QWidget *bar)
{
    const QPixmap back = TopicPictures::named(QStringLiteral("icon_a15"));
    auto *button = new Button(bar);
    button->setImage(back);
    // The button's height follows the arrow picture's point size. It starts 30 below the bar's
    // top.
    button->setGeometry(0, 30, 45, Images::pointSize(back).height());
    HitArea::extend(button); // the arrow is lower than a finger
    DesktopInput::markBack(button);
    return button;
}

void addBarLine(QWidget *bar, int barHeight)
{
    auto *line = new ImageView(TopicPictures::named(QStringLiteral("topline")), bar);
    // The hairline takes the bar's last pixel row and spans the bar's width as it is at this call.
    line->setGeometry(0, barHeight - 1, bar->width(), 1);
}

TableView *addListTable(QWidget *root, int barHeight, TableViewDataSource *source, TableViewDelegate *delegate)
{
    auto *table = new TableView(TableView::Style::Plain, root);
    // The table fills `root` from `barHeight` down, so its size comes from root's size at this
    // call.
    table->setGeometry(0, barHeight, root->width(), root->height() - barHeight);
    table->setBackgroundColor(Qt::white);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setDataSource(source);
    table->setDelegate(delegate);
    return table;
}

void detachTable(TableView *table)
{
    // A null table is ignored.
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

// Rounds half away from zero, so a standard row of 90.5 gets a height of 91.
int rowHeight(const std::shared_ptr<BaseNewsItemFrame> &layout) { return int(std::lround(layout->cellHeight())); }

void pushRowScreen(ViewController *from, ViewController *screen)
{
    if (!screen)
        return;
    // Ownership of `screen` passes here. With no navigation to take it, the screen is deleted
    // later instead of being shown.
    if (NavigationController *nav = from->navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

}
