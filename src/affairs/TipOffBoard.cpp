/*
 * Holds the helpers the board's screens share. They open a screen, build a detail screen from an
 * item, make the type chooser by its registered name, place the publish button, and turn items
 * into row layouts and cells. itemFrames and rowCell work as a pair: the layout's hasPictures
 * decides which of the two cell kinds rowCell takes.
 */
#include "affairs/TipOffBoard.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "affairs/TipOffNoImageTableViewCell.h"
#include "affairs/TipOffPictures.h"
#include "affairs/TipOffTableViewCell.h"
#include "detail/ComplainsNewsDetailsController.h"
#include "platform/controllers/NavigationController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"

namespace TipOffBoard {

void push(ViewController *screen, ViewController *from)
{
    if (!screen)
        return;
    // The side-menu container's navigation controller is tried first; `from`'s own is the
    // fallback.
    NavigationController *nav = QHSliderViewController::sharedSliderController()->navigationController();
    if (!nav && from)
        nav = from->navigationController();
    if (nav) {
        nav->pushViewController(screen, true);
        return;
    }
    // With no navigation controller the screen is never shown, so it is disposed of and deleted
    // later.
    screen->dispose();
    screen->deleteLater();
}

ViewController *detailScreen(const PoliticsItem &item, const QString &clickFrom)
{
    auto *detail = new ComplainsNewsDetailsController;
    // A missing id or isNews becomes an empty string.
    detail->newsid = item.id.value_or(QString());
    detail->isNews = item.isNews.value_or(QString());
    // An empty clickFrom leaves the detail screen's own value in place.
    if (!clickFrom.isEmpty())
        detail->clickFrom = clickFrom;
    return detail;
}

ViewController *typeChooser()
{
    // The chooser is looked up by registered class name rather than built directly.
    return ClassRegistry::create(QStringLiteral("TipTypeViewController"));
}

Button *publishButton(QWidget *parent, int aboveBottom)
{
    const QPixmap picture = TipOffPictures::named(QStringLiteral("but_a3"));
    auto *button = new Button(parent);
    button->setImage(picture);
    Accessible::setName(button, QStringLiteral("问政")); // the word its picture shows
    const QSize size = Images::pointSize(picture);
    // With a 60 by 60 picture on a 320 by 568 screen and aboveBottom 100, the button sits at (236,
    // 468).
    button->setGeometry(Screen::width() - size.width() - 24, Screen::height() - aboveBottom, size.width(), size.height());
    button->raise();
    button->show();
    return button;
}

QList<std::shared_ptr<TipOffItemFrame>> itemFrames(const QList<PoliticsItem> &items)
{
    // Metrics read pictures, so they are gathered once for the whole list rather than once per
    // item.
    const TipOffItemFrame::Metrics metrics = TipOffItemFrame::Metrics::current();
    QList<std::shared_ptr<TipOffItemFrame>> frames;
    frames.reserve(items.size());
    for (const PoliticsItem &item : items) {
        auto frame = std::make_shared<TipOffItemFrame>();
        frame->setPoliticsItemModel(std::make_shared<PoliticsItem>(item), metrics);
        frames << frame;
    }
    return frames;
}

TableViewCell *rowCell(TableView *table, const std::shared_ptr<TipOffItemFrame> &frame)
{
    TipOffRowCell *cell = nullptr;
    // A null frame takes the row without a picture.
    if (frame && frame->hasPictures())
        cell = TipOffTableViewCell::cellWithTableView(table);
    else
        cell = TipOffNoImageTableViewCell::cellWithTableView(table);
    cell->setNewsItemFrame(frame);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    return cell;
}

}
