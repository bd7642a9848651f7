/*
 * Runs the board home page's table. On load it builds the table, a footer button to the full list
 * and the publish button, shows the stored index reply and starts a refresh. refresh fetches the
 * index on the network pool and hands the reply to the main thread, where a generation counter
 * drops answers that a newer refresh has overtaken. A good reply replaces the stored copy, becomes
 * the model and item frames, and reloads the table. Row count, cells, heights and taps all read
 * m_politicsModel and m_itemFrames, which showIndex sets together in both of its branches.
 */
#include "affairs/TipOffViewController.h"

#include "affairs/TipOffBoard.h"
#include "affairs/TipOffListViewController.h"
#include "DBHelper/PoliticsIndexDao.h"
#include "net/NetRequestUtils.h"
#include "net/PoliticsManager.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/RefreshHeader.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"

#include <QPointer>

#include <cmath>

static const ClassRegistry::Registration<TipOffViewController> registrationTipOffViewController;

TipOffViewController::TipOffViewController(QObject *parent) : ViewController(parent) {}

TipOffViewController::~TipOffViewController() = default;

TableView *TipOffViewController::table_view()
{
    // Asking for the view first makes sure viewDidLoad has made m_table before it is returned.
    view();
    return m_table;
}

QVariantMap TipOffViewController::indexForm()
{
    QVariantMap form = PoliticsManager::commonForm(QStringLiteral("index"));
    form.insert(QStringLiteral("oauth_token"), Preferences::instance().string(QStringLiteral("token")));
    return form;
}

std::optional<QJsonValue> TipOffViewController::loadPoliticsIndex()
{
    const std::optional<QJsonValue> reply =
        NetRequestUtils::requestServerByPost(AppConfig::instance().boardScriptUrl(), indexForm());
    const JsonView v(reply);
    // A failed request or a reply that JsonView reads as unsuccessful gives nothing, so callers
    // keep what they already show.
    if (!reply || !v.succeeded())
        return std::nullopt;
    // Only the data member is handed on; a reply without it gives an undefined QJsonValue, which
    // showIndex turns into no model.
    return reply->toObject().value(QStringLiteral("data"));
}

QList<std::shared_ptr<TipOffItemFrame>>
TipOffViewController::tipOffItemFramesWithTipOffItems(const QList<PoliticsItem> &items)
{
    return TipOffBoard::itemFrames(items);
}

// --- View -------------------------------------------------------------------------------------

void TipOffViewController::viewDidLoad()
{
    QWidget *root = view();
    const int w = root->width();

    m_table = new TableView(TableView::Style::Plain, root);
    // The table stops TableBottomGap above the view's bottom: on an 800-high view it is 687 high.
    m_table->setGeometry(0, 0, w, root->height() - TableBottomGap);
    m_table->setBackgroundColor(Qt::white);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    auto *footer = new QWidget;
    footer->resize(Screen::width(), FooterHeight);
    m_moreButton = new Button(footer);
    m_moreButton->setGeometry(0, 0, Screen::width(), FooterHeight);
    m_moreButton->setTitle(MoreTitle);
    m_moreButton->setTitleFont(Fonts::system(15));
    m_moreButton->setTitleColor(QColor(66, 131, 206));
    connect(m_moreButton, &Button::clicked, this, &TipOffViewController::showMoreList);
    QWidget *line = filledView(footer, QRect(0, 0, Screen::width(), 1), QColor(204, 204, 204));
    // The separator lies on the footer's last half point, 39.5 to 40 of its 40; toAlignedRect
    // rounds this out to y 39, height 1.
    line->setGeometry(QRectF(0, 39.5, Screen::width(), 0.5).toAlignedRect());
    m_table->setTableFooterView(footer);
    HitArea::extend(m_moreButton, m_table->contentWidget()); // 40 high: it takes the rest below the list

    // The header is attached to m_table, so the table must exist first.
    addHeader();

    m_tousuBtn = TipOffBoard::publishButton(root, PublishAboveBottom);
    connect(m_tousuBtn, &Button::clicked, this, &TipOffViewController::publicAcion);
}

void TipOffViewController::addHeader()
{
    m_header = new RefreshHeader(m_table);
    connect(m_header, &RefreshHeader::refreshRequested, this, &TipOffViewController::refresh);
    // A stored reply fills the table at once, so the page is not blank while the first refresh
    // runs; reloadData runs either way.
    if (const std::optional<QJsonValue> stored = PoliticsIndexDao::getPoliticsIndex())
        showIndex(*stored);
    m_table->reloadData();
    m_header->beginRefreshing();
}

void TipOffViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    // The publish button is made on the root view rather than in the table, so it is shown and
    // hidden with the page's appearance.
    if (m_tousuBtn)
        m_tousuBtn->show();
}

void TipOffViewController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    if (m_tousuBtn)
        m_tousuBtn->hide();
}

void TipOffViewController::teardown()
{
    // Clearing data source and delegate stops the table calling back into this controller as it is
    // torn down.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

// --- Index ------------------------------------------------------------------------------------

void TipOffViewController::showIndex(const QJsonValue &data)
{
    // Anything but a JSON object, including the undefined value of a missing data key, clears both
    // model and frames, so the table shows no rows.
    if (!data.isObject()) {
        m_politicsModel.reset();
        m_itemFrames.clear();
        return;
    }
    m_politicsModel = ModelMapper::fromJson<PoliticsModel>(data);
    // Frames are built from the same list numberOfRows counts, so a row index addresses the same
    // item in both.
    m_itemFrames = tipOffItemFramesWithTipOffItems(m_politicsModel->two);
}

void TipOffViewController::refresh()
{
    view();
    // Each refresh takes a new generation; only the reply carrying the latest one is applied.
    const quint64 generation = ++m_generation;
    // The QPointer lets the main-thread step see that the controller was destroyed while the
    // request ran.
    QPointer<TipOffViewController> self(this);
    Dispatch::network([self, generation] {
        const std::optional<QJsonValue> data = loadPoliticsIndex();
        Dispatch::main([self, generation, data] {
            if (!self)
                return;
            if (generation != self->m_generation)
                return; // a newer refresh answers for the page
            // A failed request leaves the stored reply and the shown rows as they were.
            if (data) {
                PoliticsIndexDao::deletePoliticsIndex();
                PoliticsIndexDao::savePoliticsIndex(*data);
                self->showIndex(*data);
                self->m_table->reloadData();
            }
            // The header stops on success and failure alike, but not for a stale answer, whose
            // newer refresh will end it.
            self->m_header->endRefreshing();
        });
    });
}

void TipOffViewController::showMoreList()
{
    TipOffBoard::push(new TipOffListViewController, this);
}

void TipOffViewController::publicAcion()
{
    TipOffBoard::push(TipOffBoard::typeChooser(), this);
}

// --- Table ------------------------------------------------------------------------------------

int TipOffViewController::numberOfRows(TableView *, int)
{
    // Counts the model's list; cellForRow and heightForRow use value(), which gives a null frame
    // for an index past the frames' end.
    return m_politicsModel ? int(m_politicsModel->two.size()) : 0;
}

TableViewCell *TipOffViewController::cellForRow(TableView *table, const IndexPath &index)
{
    return TipOffBoard::rowCell(table, m_itemFrames.value(index.row));
}

int TipOffViewController::heightForRow(TableView *, const IndexPath &index)
{
    const auto frame = m_itemFrames.value(index.row);
    // Heights round to the nearest point, halves away from zero: a frame height of 87.5 gives 88;
    // a null frame gives 0.
    return frame ? int(std::lround(frame->cellHeight())) : 0;
}

void TipOffViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // Only a row inside the model's list opens a detail screen; the row is deselected in any case.
    if (m_politicsModel && index.row >= 0 && index.row < m_politicsModel->two.size())
        TipOffBoard::push(TipOffBoard::detailScreen(m_politicsModel->two.at(index.row)), this);
    table->deselectRow(index, true);
}
