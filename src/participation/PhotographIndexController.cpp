/*
 * Shows the photo community's channels as one picture card per row, read first from the cached
 * index in PhotographDao and then replaced by a network refresh. The refresh runs
 * PhotographManager on the network pool and hands its list back to the main thread, where a
 * generation counter and a QPointer drop any reply that is stale or outlives the controller.
 * Tapping a card turns its type into a screen with screenForItem. That screen goes onto the shared
 * slider's navigation stack when there is one, otherwise onto the page's own.
 */
#include "participation/PhotographIndexController.h"

#include "DBHelper/PhotographDao.h"
#include "net/ModelMapper.h"
#include "net/PhotographManager.h"
#include "participation/PhotographPictures.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"

#include <QPointer>

// Registers the controller with ClassRegistry, the same registry this code uses to create other
// screens from their names.
static const ClassRegistry::Registration<PhotographIndexController> registrationPhotographIndexController;

namespace {

// Labels on the cards are white so they read over the dark shade; callers set the geometry.
Label *photoIndexLabel(QWidget *parent, const QString &text, const QFont &font)
{
    auto *l = new Label(text, parent);
    l->setFont(font);
    l->setTextColor(Qt::white);
    return l;
}

// A page of the home's pager has no stack of its own: what it opens goes onto the root stack.
NavigationController *photoIndexStack(ViewController *page)
{
    // With no shared slider, or a slider without a stack, the page's own stack is used, and that
    // may be null too.
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    if (NavigationController *nav = slider ? slider->navigationController() : nullptr)
        return nav;
    return page->navigationController();
}

}

PhotographIndexController::PhotographIndexController(QObject *parent) : ViewController(parent) {}

PhotographIndexController::~PhotographIndexController() = default;

TableView *PhotographIndexController::table_view()
{
    // view() is called first because m_table is only set in viewDidLoad.
    view();
    return m_table;
}

ViewController *PhotographIndexController::screenForItem(const PhotographItem &item)
{
    // Only a type that begins with a digit reaches leadingInt; an empty type or one starting with
    // a letter opens nothing.
    const QString type = item.type.value_or(QString());
    if (type.isEmpty() || !type.at(0).isDigit())
        return nullptr;
    switch (TextNumbers::leadingInt(type)) {
    case 0: {
        // Creation by name can fail; then no properties are set and the null is returned as is.
        ViewController *feed = ClassRegistry::create(QStringLiteral("PhotographListController"));
        if (feed) {
            feed->setProperty("classid", item.channel.value_or(QString()));
            feed->setProperty("titleName", item.Title.value_or(QString()));
        }
        return feed;
    }
    case 1: {
        const QString url = item.Url.value_or(QString());
        // A channel whose URL WebAddress will not open gets no web screen.
        if (!WebAddress::isOpenable(url))
            return nullptr;
        ViewController *web = ClassRegistry::create(QStringLiteral("ZaravevViewController"));
        if (web) {
            web->setProperty("titleName", item.Title.value_or(QString()));
            web->setProperty("urllink", url);
        }
        return web;
    }
    default:
        return nullptr;
    }
}

void PhotographIndexController::viewDidLoad()
{
    QWidget *root = view();
    fillBackground(root, QColor(248, 248, 248));
    m_table = new TableView(TableView::Style::Plain, root);
    // The height comes from the screen size less 113, not from the root's height.
    m_table->setGeometry(0, 0, root->width(), Screen::size().height() - 113);
    m_table->setBackgroundColor(QColor(248, 248, 248));
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_refreshHeader = new RefreshHeader(m_table);
    connect(m_refreshHeader, &RefreshHeader::refreshRequested, this, &PhotographIndexController::refresh);

    // When no index is cached the list stays empty and the table reloads with no rows.
    if (const auto cached = PhotographDao::getPhotographIndex())
        m_items = ModelMapper::listFromJson<PhotographItem>(*cached);
    m_table->reloadData();
    // The spinner starts only after the cached cards are on screen, so they show while the network
    // list is awaited.
    m_refreshHeader->beginRefreshing();
}

void PhotographIndexController::teardown()
{
    // Detaching the data source and delegate stops the table from calling back into a controller
    // being torn down.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void PhotographIndexController::refresh()
{
    view();
    // Each refresh bumps the generation, and only a reply carrying the current number is applied.
    // A late reply from an earlier refresh is dropped along with its endRefreshing, which leaves
    // the newer refresh to stop the spinner.
    const quint64 generation = ++m_generation;
    QPointer<PhotographIndexController> self(this);
    Dispatch::network([self, generation] {
        const auto items = PhotographManager().loadPhotographIndex();
        Dispatch::main([self, generation, items] {
            if (!self || generation != self->m_generation)
                return;
            self->m_refreshHeader->endRefreshing();
            if (!items)
                return; // the cards on screen stay, and so does the list behind them
            self->m_items = *items;
            self->m_table->reloadData();
        });
    });
}

int PhotographIndexController::numberOfRows(TableView *, int) { return int(m_items.size()); }

TableViewCell *PhotographIndexController::cellForRow(TableView *table, const IndexPath &index)
{
    // at() relies on the table only asking for rows below numberOfRows.
    const PhotographItem &item = m_items.at(index.row);
    const int w = table->width();
    auto *cell = new TableViewCell;
    cell->setObjectName(QStringLiteral("channelCard"));
    cell->setSeparatorInset(-1);
    cell->setBackgroundColor(QColor(248, 248, 248));
    QWidget *content = cell->contentView();
    auto *picture = new ImageView(content);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setContentMode(ImageView::ContentMode::AspectFill);
    picture->setGeometry(0, 0, w, PictureHeight);
    picture->setImageUrl(item.PicUrl.value_or(QString()), PhotographPictures::named(QStringLiteral("lunboplaceholder")));
    // The shade is created after the picture with the same rect, so it is drawn on top of it.
    auto *shade = new ImageView(PhotographPictures::named(QStringLiteral("mengImg")), content);
    shade->setObjectName(QStringLiteral("shade"));
    shade->setGeometry(0, 0, w, PictureHeight);
    // Title and summary sit at y 105 to 165, inside the 165-high picture and over the shade. The
    // card's extra 8 below the picture is the gap between cards.
    Label *title = photoIndexLabel(content, ShownText::bounded(item.Title), Fonts::system(16));
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(10, 105, w - 20, 20);
    Label *summary = photoIndexLabel(content, ShownText::bounded(item.absContent), Fonts::named(QStringLiteral("Arial"), 11));
    summary->setObjectName(QStringLiteral("summary"));
    summary->setNumberOfLines(2);
    summary->setLineBreakMode(Label::LineBreak::WordWrap);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary->setGeometry(10, 125, w - 20, 40);
    return cell;
}

void PhotographIndexController::didSelectRow(TableView *table, const IndexPath &index)
{
    table->deselectRow(index, false);
    // The list may have been replaced by a refresh since the tap, so the row is checked again.
    if (index.row < 0 || index.row >= m_items.size())
        return;
    ViewController *screen = screenForItem(m_items.at(index.row));
    if (!screen)
        return;
    // With no stack to take it, the screen is deleted later rather than left behind.
    if (NavigationController *nav = photoIndexStack(this))
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}
