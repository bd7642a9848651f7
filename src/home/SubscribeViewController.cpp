/*
 * Runs the subscription centre. The left table lists the parent columns of the stored tree, and
 * the right table lists the children of the chosen parent, with a toggle button for each ordinary
 * child. loadDataSource() starts loadAllColumnData(), and so does a return from a page that set
 * the reload flag. It posts the request on the network pool, puts back stored flags for a reader
 * who is not signed in, and then calls readTree() on the main thread. readTree() rereads the
 * database, clamps the chosen parent and refreshes both tables. A button tap writes the new flag
 * first, redraws, then reports the change to the server.
 */
#include "home/SubscribeViewController.h"

#include "DBHelper/DBUtils.h"
#include "home/ColumnSubscribeReport.h"
#include "home/HomePictures.h"
#include "home/SubscribeCell.h"
#include "net/DictionaryToModelParse.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "utils/ApplicationUtils.h"
#include "utils/UserMgrInfo.h"

#include <QHash>

// Lets ClassRegistry create this screen by its class name, the same way selectChild creates the
// screens it opens.
static const ClassRegistry::Registration<SubscribeViewController> registrationSubscribeViewController;

namespace {

// Absent text reads as empty, so callers compare and parse without checking the optional.
QString subText(const std::optional<QString> &t) { return t.value_or(QString()); }

// True only when the text's leading integer is 1; e.g. "1" counts, "0" and "2" do not.
bool subReadsOne(const std::optional<QString> &t) { return TextNumbers::leadingInt(subText(t)) == 1; }

// The shared slider's navigation controller, or null when there is no slider; callers then fall
// back to this screen's own.
NavigationController *subRootNavigation()
{
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    return slider ? slider->navigationController() : nullptr;
}

// The subscription flags of every column in the stored tree, by column id.
QHash<QString, QString> storedSubscriptions()
{
    // A repeated class id keeps the flag met last: a child overwrites a parent or an earlier child
    // with the same id.
    QHash<QString, QString> flags;
    for (const ColumnModel &group : DBUtils::sharedManager()->getAllColumnItemFromDB()) {
        if (group.columnItem.classid)
            flags.insert(*group.columnItem.classid, subText(group.columnItem.defults));
        for (const ColumnItem &child : group.childColumnsItem)
            if (child.classid)
                flags.insert(*child.classid, subText(child.defults));
    }
    return flags;
}

}

SubscribeViewController::SubscribeViewController(QObject *parent) : JovNavigationController(parent) {}

SubscribeViewController::~SubscribeViewController() = default;

// The flag's leading integer picks the kind: 1 is a default column, 2 a link, anything else (a
// missing flag, 0, 3) an ordinary column.
SubscribeViewController::Kind SubscribeViewController::kindOf(const ColumnItem &child)
{
    switch (TextNumbers::leadingInt(subText(child.flag))) {
    case 1:
        return Kind::Default;
    case 2:
        return Kind::Link;
    default:
        return Kind::Ordinary;
    }
}

QString SubscribeViewController::buttonPicture(const ColumnItem &child)
{
    // A default child always shows the selected picture, and a link shows none, so cellForRow adds
    // no button for it.
    switch (kindOf(child)) {
    case Kind::Default:
        return QStringLiteral("dingyueSelected");
    case Kind::Link:
        return QString();
    case Kind::Ordinary:
        break;
    }
    // For an ordinary child, the subscribed picture shows when defults reads 1 and the add picture
    // otherwise.
    return subReadsOne(child.defults) ? QStringLiteral("dingyueseled") : QStringLiteral("dingyueAdd");
}

// --- View -------------------------------------------------------------------------------------

void SubscribeViewController::createViews()
{
    JovNavigationController::createViews();
    QWidget *root = view();
    fillBackground(root, Qt::white);
    setNavTitle(QStringLiteral("栏目订阅"));
    setTitleStyle(Fonts::system(18), QColor(231, 0, 18));
    setLeftBtnImage(HomePictures::named(QStringLiteral("icon_a15")));
    DesktopInput::markBack(leftBtn());

    // Both tables start below the bar, and h is what remains of the root's height.
    const int top = barHeight();
    const int w = root->width();
    const int h = root->height() - top;

    // The right table lies under the left one, which covers its first 10 points.
    m_rightTable = new TableView(TableView::Style::Plain, root);
    m_rightTable->setGeometry(LeftWidth - 10, top, w - (LeftWidth - 10), h);
    m_rightTable->setBackgroundColor(Qt::white);
    m_rightTable->setSeparatorStyle(TableView::SeparatorStyle::None);
    // Both tables share this controller as data source and delegate; each callback tells them
    // apart by comparing the table with m_leftTable.
    m_rightTable->setDataSource(this);
    m_rightTable->setDelegate(this);

    // Created after the right table, so as a later sibling it is stacked above it and covers the
    // 10-point overlap.
    m_leftTable = new TableView(TableView::Style::Plain, root);
    m_leftTable->setGeometry(0, top, LeftWidth, h);
    m_leftTable->setBackgroundColor(QColor(246, 246, 246));
    m_leftTable->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_leftTable->setDataSource(this);
    m_leftTable->setDelegate(this);

    // The shared navigation bar stays hidden on this screen, and leftAction hides it again before
    // popping.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void SubscribeViewController::destroyViews()
{
    // The tables' back pointers are cleared before the base class tears the views down, so neither
    // table calls into this controller during teardown.
    if (m_leftTable) {
        m_leftTable->setDataSource(nullptr);
        m_leftTable->setDelegate(nullptr);
    }
    if (m_rightTable) {
        m_rightTable->setDataSource(nullptr);
        m_rightTable->setDelegate(nullptr);
    }
    JovNavigationController::destroyViews();
}

void SubscribeViewController::toast(const QString &text) { ApplicationUtils::showToast(view(), text); }

// --- Loading ----------------------------------------------------------------------------------

void SubscribeViewController::loadDataSource()
{
    // A fresh load starts with an empty right table and the first parent chosen; readTree fills
    // both once the reply has been handled.
    m_rightTableRows = 0;
    m_leftTableClickIndex = 0;
    loadAllColumnData();
}

void SubscribeViewController::viewWillAppear(bool animated)
{
    // The reload runs only once the views exist, because readTree reloads both tables.
    JovNavigationController::viewWillAppear(animated);
    // Back from a single-column page that changed a subscription: the tree again, same parent.
    if (isViewLoaded() && UserMgrInfo::take(UserMgrInfo::instance()->allColumnReload))
        loadAllColumnData();
}

void SubscribeViewController::loadAllColumnData()
{
    // An empty token marks a reader who is not signed in, and below it decides whether the stored
    // flags are kept.
    const QString token = Preferences::instance().string(QStringLiteral("token"));
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("get_dingyue_class")},
        {QStringLiteral("version"), AppConfig::instance().contentVersion()},
        {QStringLiteral("oauth_token"), token},
    };
    const QString url = AppConfig::instance().contentScriptUrl();
    // Each request bumps the generation, and a reply is applied only if no later request started
    // meanwhile, so a slow older reply cannot replace a newer tree.
    const quint64 generation = ++m_generation;
    // The reply can arrive after the screen is gone; the QPointer then reads null and the
    // main-thread step does nothing.
    QPointer<SubscribeViewController> self(this);
    Dispatch::network([self, url, form, token, generation] {
        // A reader who is not signed in never told the server of a change: the server's flags
        // would silently undo them, so the stored ones stay.
        const QHash<QString, QString> kept = token.isEmpty() ? storedSubscriptions() : QHash<QString, QString>();
        const QList<ColumnModel> mapped =
            DictionaryToModelParse::DictToModel_AllColumnsData(NetRequestUtils::requestReplyByPost(url, form));
        // Nothing is put back for a signed-in reader, whose kept map is empty, or when the reply
        // parsed to no groups.
        if (!mapped.isEmpty() && !kept.isEmpty()) {
            DBUtils *db = DBUtils::sharedManager();
            for (const ColumnModel &group : mapped) {
                // Each parent item is checked together with its children, with the parent first.
                QList<ColumnItem> items = group.childColumnsItem;
                items.prepend(group.columnItem);
                for (const ColumnItem &item : items) {
                    const auto local = kept.constFind(subText(item.classid));
                    // Skips columns the store never had and those whose server flag already
                    // matches; e.g. a stored "1" against a server "0" writes the subscribed state
                    // back.
                    if (local == kept.constEnd() || *local == subText(item.defults))
                        continue;
                    // A stored flag reading 1 restores the subscription; anything else cancels it.
                    db->updateSingleColumnItemState(item, TextNumbers::leadingInt(*local) == 1
                                                              ? QStringLiteral("dingyue")
                                                              : QStringLiteral("cancledingyue"));
                }
            }
        }
        // readTree takes the tree from the database, not from this reply, so any write above is
        // already visible to it.
        Dispatch::main([self, generation] {
            if (self && generation == self->m_generation)
                self->readTree();
        });
    });
}

void SubscribeViewController::readTree()
{
    m_allColumnModel = DBUtils::sharedManager()->getAllColumnItemFromDB();
    // An empty tree leaves the tables as they were.
    if (m_allColumnModel.isEmpty())
        return;
    // The tree may have lost groups since the choice was made.
    if (m_leftTableClickIndex < 0 || m_leftTableClickIndex >= m_allColumnModel.size()) {
        // Falls back to the first parent and forgets the remembered row, which cellForRow sets
        // again when it next draws the chosen row.
        m_leftTableClickIndex = 0;
        m_path.reset();
    }
    // The header and footer belong only to the SubscribedGroup parent; if the chosen group is now
    // another one, they are removed.
    if (m_extrasShown
        && subText(m_allColumnModel.at(m_leftTableClickIndex).columnItem.title) != SubscribedGroup)
        showGroupExtras(false);
    m_leftTable->reloadData();
    showChildren();
}

void SubscribeViewController::showChildren()
{
    // An index past the tree gives an empty child list rather than failing.
    m_childColumnItem = m_leftTableClickIndex < m_allColumnModel.size()
                            ? m_allColumnModel.at(m_leftTableClickIndex).childColumnsItem
                            : QList<ColumnItem>();
    // m_rightTableRows caps numberOfRows, and loadDataSource zeroes it, so the right table stays
    // empty until a child list is set here.
    m_rightTableRows = int(m_childColumnItem.size());
    m_rightTable->reloadData();
}

void SubscribeViewController::showGroupExtras(bool shown)
{
    // The flag is recorded even without a right table, so readTree still knows the extras were
    // asked for.
    m_extrasShown = shown;
    if (!m_rightTable)
        return;
    if (!shown) {
        // The table deletes the views it is given up.
        m_rightTable->setTableHeaderView(nullptr);
        m_rightTable->setTableFooterView(nullptr);
        return;
    }
    const int w = m_rightTable->width();
    // m_headerView is a QPointer: once the table has deleted a header it gave up, it reads null
    // and a new header is built here.
    if (!m_headerView) {
        auto *header = new QWidget;
        header->resize(w, HeaderHeight);
        fillBackground(header, QColor(127, 127, 127));
        auto *label = new Label(header);
        label->setGeometry(10, 0, w - 10, HeaderHeight);
        label->setText(HeaderText);
        label->setTextColor(Qt::white);
        label->setFont(Fonts::system(16));
        label->setNumberOfLines(0);
        m_headerView = header;
        m_rightTable->setTableHeaderView(header);
    }
    if (!m_footerView) {
        auto *footer = new QWidget;
        // The footer is an empty spacer of FooterHeight below the last child row.
        footer->resize(w, FooterHeight);
        m_footerView = footer;
        m_rightTable->setTableFooterView(footer);
    }
}

// --- Taps -------------------------------------------------------------------------------------

void SubscribeViewController::selectParent(int row)
{
    // Rows outside the tree are ignored and nothing is logged.
    if (row < 0 || row >= m_allColumnModel.size())
        return;
    Analytics::current().event(QStringLiteral("ClickSubSuperColumn"));
    m_leftTableClickIndex = row;
    m_path = row;
    m_leftTable->reloadData();
    showChildren();
    // The recommendation header and footer show only when the chosen parent's title equals
    // SubscribedGroup.
    showGroupExtras(subText(m_allColumnModel.at(row).columnItem.title) == SubscribedGroup);
}

void SubscribeViewController::selectChild(int row)
{
    if (row < 0 || row >= m_childColumnItem.size())
        return;
    const ColumnItem child = m_childColumnItem.at(row);
    Analytics::current().event(QStringLiteral("ClickSubChildColumn"), subText(child.title));
    // Opens the child on the slider's navigation controller when there is one, and otherwise on
    // this screen's own.
    NavigationController *nav = subRootNavigation();
    if (!nav)
        nav = navigationController();
    ViewController *screen = nullptr;
    // A link column opens the web screen with the column URL; every other kind opens the
    // single-column news screen.
    if (kindOf(child) == Kind::Link) {
        screen = ClassRegistry::create(QStringLiteral("ZaravevViewController"));
        if (screen)
            screen->setProperty("urllink", subText(child.url));
    } else {
        screen = ClassRegistry::create(QStringLiteral("DyNewsVController"));
        if (screen) {
            screen->setProperty("classid", subText(child.classid));
            screen->setProperty("headTitle", subText(child.title));
            screen->setProperty("flag", subText(child.flag));
            // A default column is passed on as subscribed ("1"), whatever its stored defults says.
            screen->setProperty("defaults", kindOf(child) == Kind::Default ? QStringLiteral("1") : subText(child.defults));
            screen->setProperty("desc", subText(child.desc));
            screen->setProperty("clickFrom", QStringLiteral("SubscribeViewController"));
        }
    }
    // An unknown class name gives no screen, and then nothing opens.
    if (!screen)
        return;
    // Without any navigation controller the unused screen is scheduled for deletion.
    if (nav)
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

void SubscribeViewController::onButtonClick(int row)
{
    if (row < 0 || row >= m_childColumnItem.size())
        return;
    const ColumnItem child = m_childColumnItem.at(row);
    // A default column cannot be unsubscribed, so the tap only shows a toast.
    if (kindOf(child) == Kind::Default) {
        toast(AlwaysSubscribedText);
        return;
    }
    // The new state is the opposite of the stored one: defults reading 1 means subscribed, so the
    // tap cancels.
    const bool wanted = !subReadsOne(child.defults);
    // The database write comes first; if it fails, nothing else changes and the server is not
    // told.
    if (!DBUtils::sharedManager()->updateSingleColumnItemState(
            child, wanted ? QStringLiteral("dingyue") : QStringLiteral("cancledingyue"))) {
        toast(NotStoredText);
        return;
    }
    toast(wanted ? SubscribedText : CancelledText);
    // Rereading makes the button pictures and the subscribed group match the database straight
    // away.
    readTree();
    QPointer<SubscribeViewController> self(this);
    // The server's answer comes later, so the callback checks the QPointer before showing a
    // refusal.
    ColumnSubscribeReport::send(subText(child.classid), wanted, ColumnSubscribeReport::CentreVersion, this,
                                [self](const ColumnSubscribeReport::Answer &answer) {
                                    // The local change stays; the reader learns the server did not take it.
                                    if (self && !answer.accepted)
                                        self->toast(ColumnSubscribeReport::refusalText(answer));
                                });
}

void SubscribeViewController::leftAction()
{
    // Pops from the same controller that selectChild pushes onto: the slider's when it exists.
    NavigationController *nav = subRootNavigation();
    if (!nav)
        nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}

void SubscribeViewController::rightAction()
{
    // Opens the search screen by its registered name on this screen's own navigation controller,
    // and deletes it if there is none.
    ViewController *search = ClassRegistry::create(QStringLiteral("SearchTableViewController"));
    if (!search)
        return;
    if (NavigationController *nav = navigationController())
        nav->pushViewController(search, true);
    else
        search->deleteLater();
}

Button *SubscribeViewController::buttonForRow(int row) const
{
    // Only rows the right table currently holds have a cell, and every child row is in section 0.
    TableViewCell *cell = m_rightTable ? m_rightTable->cellForRow({0, row}) : nullptr;
    // cellForRow adds at most one Button to a child row, so the first one found is its subscribe
    // button.
    return cell ? cell->findChild<Button *>() : nullptr;
}

// --- Tables -----------------------------------------------------------------------------------

int SubscribeViewController::numberOfRows(TableView *table, int)
{
    if (table == m_leftTable)
        return int(m_allColumnModel.size());
    // The right table shows no more rows than there are children, even if m_rightTableRows is
    // larger.
    return qMin(m_rightTableRows, int(m_childColumnItem.size()));
}

int SubscribeViewController::heightForRow(TableView *table, const IndexPath &)
{
    return table == m_leftTable ? LeftRowHeight : RightRowHeight;
}

TableViewCell *SubscribeViewController::cellForRow(TableView *table, const IndexPath &index)
{
    if (table == m_leftTable) {
        // Each call builds a new cell; no cell is reused.
        SubscribeCell *cell = SubscribeCell::cellWithTableView(table);
        cell->category()->setText(ShownText::bounded(m_allColumnModel.at(index.row).columnItem.title));
        // Sets the remembered row the first time the chosen row is drawn after m_path was cleared.
        if (index.row == m_leftTableClickIndex && !m_path)
            m_path = index.row;
        cell->setChosen(index.row == m_leftTableClickIndex);
        return cell;
    }
    // numberOfRows bounds index.row by the child list, so at() stays in range.
    const ColumnItem &child = m_childColumnItem.at(index.row);
    const int w = table->width();
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->resize(w, RightRowHeight);
    const QString picture = buttonPicture(child);
    if (!picture.isEmpty()) {
        auto *button = new Button(cell->contentView());
        // The button starts 80 points from the right edge and runs 20 past it, and its
        // left-aligned picture sits near x = w − 80.
        button->setGeometry(w - 80, 0, 100, RightRowHeight);
        button->setContentHorizontalAlignment(Button::HorizontalAlignment::Left);
        // An ordinary child starts with the add picture and gets the subscribed one as its
        // selected picture; setSelected then shows the stored flag. Other kinds keep their single
        // picture.
        button->setImage(HomePictures::named(kindOf(child) == Kind::Ordinary ? QStringLiteral("dingyueAdd") : picture));
        if (kindOf(child) == Kind::Ordinary) {
            button->setImage(HomePictures::named(QStringLiteral("dingyueseled")), Button::Selected);
            button->setSelected(subReadsOne(child.defults));
            Accessible::setToggle(button);
        }
        Accessible::setName(button, QStringLiteral("订阅"));
        button->setProperty("tag", index.row);
        const int row = index.row;
        // Queued: the toggle reloads the table, which deletes this button.
        connect(button, &Button::clicked, this, [this, row] { onButtonClick(row); }, Qt::QueuedConnection);
    }
    auto *line = new QWidget(cell->contentView());
    // The line starts at x 25, the title's left edge, and runs 25 points past the right edge.
    line->setGeometry(25, RightRowHeight - 1, w, 1);
    fillBackground(line, QColor(221, 221, 221));
    auto *title = new Label(cell->contentView());
    title->setTextFormat(Qt::PlainText);
    // Up to the button, not over it: a title there would take the taps meant for the button.
    title->setGeometry(25, 0, w - 80 - 25, RightRowHeight);
    title->setText(ShownText::bounded(child.title));
    return cell;
}

void SubscribeViewController::didSelectRow(TableView *table, const IndexPath &index)
{
    // A tap on the left table changes the chosen parent, and a tap on the right table opens the
    // child.
    if (table == m_leftTable)
        selectParent(index.row);
    else
        selectChild(index.row);
}
