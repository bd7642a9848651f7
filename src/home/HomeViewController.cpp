#include "home/HomeViewController.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "DBHelper/DBUtils.h"
#include "home/HomePictures.h"
#include "home/NewsVController.h"
#include "net/DictionaryToModelParse.h"
#include "net/HttpTransport.h"
#include "net/NetRequestUtils.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/AccessibleHint.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ShownText.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "ui/EaseBlankPageView.h"
#include "ui/LandscapeTableView.h"
#include "ui/SegmentTableView.h"
#include "ui/ViewCommon.h"
#include "utils/ApplicationUtils.h"

#include <QEvent>
#include <QJsonDocument>
#include <QUrlQuery>

static const ClassRegistry::Registration<HomeViewController> registrationHomeViewController;

namespace {

const QColor kBarColor(248, 248, 248);
// Location runs at most once per process across all homes; resetLocatingForTests clears the flag.
bool g_locatedThisRun = false;

Preferences &prefs() { return Preferences::instance(); }
QString pref(const char *key) { return prefs().string(QString::fromLatin1(key)); }
void setPref(const char *key, const QString &value) { prefs().setString(QString::fromLatin1(key), value); }
// An unset optional reads as an empty string.
QString text(const std::optional<QString> &value) { return value.value_or(QString()); }

QStringList titlesOf(const QList<NewsColumn> &columns)
{
    QStringList titles;
    for (const NewsColumn &c : columns)
        titles << ShownText::bounded(c.title);
    return titles;
}

Button *barButton(QWidget *parent, const QString &picture, const QColor &background, int x)
{
    auto *button = new Button(parent);
    const QPixmap image = HomePictures::named(picture);
    button->setImage(image);
    button->setBackgroundColor(background);
    // The button sits at x on the bar's top edge, sized to its picture's point size.
    button->setGeometry(QRect(QPoint(x, HomeViewController::BarTop), Images::pointSize(image)));
    return button;
}

}

HomeViewController::HomeViewController(QObject *parent) : ViewController(parent) {}

HomeViewController::~HomeViewController() = default;

void HomeViewController::resetLocatingForTests() { g_locatedThisRun = false; }

// --- Rules ------------------------------------------------------------------------------------

ViewController *HomeViewController::pageForColumn(const NewsColumn &column)
{
    // Picks the registered page class by classid; unlisted ids get NewsVController. Pages for 2408
    // and 2736 get no properties. The others get classid, cloumnName and lunboid through
    // setProperty, which makes dynamic properties for names the class does not declare.
    const QString classid = text(column.classid);
    QString className = QStringLiteral("NewsVController");
    bool listProperties = true;
    if (classid == QLatin1String("2")) {
        className = QStringLiteral("DingyueNewsController");
    } else if (classid == QLatin1String("2408")) {
        className = QStringLiteral("TipOffViewController");
        listProperties = false;
    } else if (classid == QLatin1String("2736")) {
        className = QStringLiteral("PhotographIndexController");
        listProperties = false;
    } else if (classid == QLatin1String("2637")) {
        className = QStringLiteral("XZViewController");
    }
    // create can return null for an unregistered name; makePages puts a blank page there instead.
    ViewController *page = ClassRegistry::create(className);
    if (page && listProperties) {
        page->setProperty("classid", classid);
        page->setProperty("cloumnName", text(column.title));
        // "(null)" is how the column table stores an unset id.
        const QString focus = text(column.foucusId);
        page->setProperty("lunboid", focus == QLatin1String("(null)") ? QString() : focus);
    }
    return page;
}

HomeViewController::CityDecision HomeViewController::decideCity(const Placemark &place, const QString &storedLocality,
                                                                const QStringList &shownTitles)
{
    CityDecision d;
    // One locality string is replaced by a shorter form; every other locality passes through as it
    // is.
    d.city = place.locality == QStringLiteral("溪南自治州") ? QStringLiteral("溪南") : place.locality;
    // Whether the administrative area names the province decides if a switch can be offered at
    // all.
    const bool inProvince = place.administrativeArea.contains(QStringLiteral("岑州"));
    // On the first location ever, the found city becomes the locality, and a switch is offered
    // only inside the province.
    if (storedLocality.isEmpty()) {
        d.locality = d.city;
        d.cityChannge = inProvince ? QStringLiteral("channge") : QStringLiteral("notchannge");
        return d;
    }
    d.cityChannge = QStringLiteral("channge");
    // With a stored locality, no switch is offered outside the province or for the same city;
    // locality stays unset, so didLocate keeps the stored one.
    if (!inProvince || d.city == storedLocality) {
        d.cityChannge = QStringLiteral("notchannge");
        return d;
    }
    // A city whose name contains a shown tab title already has its column, so no switch is
    // offered. Empty titles are skipped because every string contains the empty string.
    for (const QString &title : shownTitles)
        if (!title.isEmpty() && d.city.contains(title))
            d.cityChannge = QStringLiteral("notchannge");
    return d;
}

bool HomeViewController::isNewerVersion(const QString &storeVersion, const QString &ownVersion)
{
    // Compares the parts between the dots numerically, from the left. The store version must be
    // non-empty and every part must parse as an integer, or the result is false. Missing parts
    // count as 0: "1.2" equals "1.2.0", "1.10" beats "1.9", and "2.0" beats "1.9.9" on its first
    // part.
    const QStringList store = storeVersion.trimmed().split(QLatin1Char('.'));
    const QStringList own = ownVersion.trimmed().split(QLatin1Char('.'));
    bool ok = !storeVersion.trimmed().isEmpty();
    for (const QString &part : store) {
        bool digits = false;
        part.toLongLong(&digits);
        ok = ok && digits;
    }
    if (!ok)
        return false;
    for (qsizetype i = 0; i < qMax(store.size(), own.size()); ++i) {
        const qint64 s = store.value(i).toLongLong();
        const qint64 o = own.value(i).toLongLong();
        if (s != o)
            return s > o;
    }
    return false;
}

// --- Column load ------------------------------------------------------------------------------

HomeViewController::ColumnLists HomeViewController::loadNewsColumnListData()
{
    // Blocking; startColumnLoad runs it on the network pool. When connected it posts
    // get_dingyue_list with the content version, and fetched records whether the reply parsed. The
    // lists themselves are always read from the database afterwards, whether or not the request
    // succeeded.
    ColumnLists lists;
    if (NetRequestUtils::isConnectionAvailable()) {
        const QVariantMap form{{QStringLiteral("action"), QStringLiteral("get_dingyue_list")},
                               {QStringLiteral("version"), AppConfig::instance().contentVersion()}};
        // A failed reply (an error status included) leaves the stored columns as they are.
        lists.fetched = DictionaryToModelParse::DictToModel_NewsColumnsData(
            NetRequestUtils::requestReplyByPost(AppConfig::instance().contentScriptUrl(), form));
    }
    lists.allColumn = DBUtils::getNewsColumnLists();
    for (const NewsColumn &column : std::as_const(lists.allColumn))
        (text(column.subscribe) == QLatin1String("1") ? lists.dingyueItems : lists.NodingyueItems).append(column);
    return lists;
}

// --- Lifecycle --------------------------------------------------------------------------------

void HomeViewController::loadView()
{
    auto *root = new QWidget;
    fillBackground(root, kBarColor);
    root->resize(Screen::width(), Screen::height());
    setView(root);
}

void HomeViewController::viewDidLoad()
{
    // Both flags start false on every load; m_location turns true only while a location is
    // pending.
    m_location = false;
    m_showCityAlert = false;
    // The launch push opens once the main screen stands, through the shell's router.
    Scheduler::current().schedule(0, this, [] {
        AppDelegate *delegate = AppDelegate::ShareDelegate();
        if (!delegate)
            return;
        const QVariantMap payload = delegate->takePushDict(); // opened once, by the first home
        if (!payload.isEmpty())
            delegate->PushToDetailPushPage(payload);
    });

    LocationProvider &locator = LocationProvider::current();
    // Only the first home loaded in a run locates, and only with location services on.
    if (!g_locatedThisRun && locator.servicesEnabled()) {
        g_locatedThisRun = true;
        m_location = true;
        locator.locate(this, [this](const std::optional<Placemark> &place) { didLocate(place); });
    }

    // The flag is stored before the hint shows, so later loads skip the hint.
    if (!prefs().boolean(QStringLiteral("isNewsFirstLogin"))) {
        setPref("isNewsFirstLogin", QStringLiteral("1"));
        showFirstRunHint();
    }

    NotificationCenter &center = NotificationCenter::instance();
    // Column edits elsewhere rebuild the tabs and pages from the database, and a change notice
    // selects a column by its ClassID.
    center.addObserver(QStringLiteral("NoticeReloadColumnName"), this, [this](const Notification &) { rebuildColumns(); });
    center.addObserver(QStringLiteral("NotificationAddLanmu"), this, [this](const Notification &) { rebuildColumns(); });
    center.addObserver(QStringLiteral("NotificationChangeLanmu"), this, [this](const Notification &n) {
        selectColumn(n.userInfo.value(QStringLiteral("ClassID")).toString());
    });

    startColumnLoad(true);
    checkStoreVersion();
}

void HomeViewController::startColumnLoad(bool firstOfRun)
{
    // m_loadingColumns makes reloadColumns do nothing until this result is applied. The QPointer
    // lets the main-thread step drop the result once the home is gone.
    m_loadingColumns = true;
    QPointer<HomeViewController> self(this);
    Dispatch::network([self, firstOfRun] {
        ColumnLists lists;
        // On first use without a connection the lists stay empty, so the failure page shows. The
        // used mark is written either way, so the next start reads the stored columns.
        if (firstOfRun && ApplicationUtils::ChekFirstUse()) {
            if (NetRequestUtils::isConnectionAvailable())
                lists = loadNewsColumnListData();
            ApplicationUtils::writeAppUseTypeDate(QStringLiteral("hasUsed"));
        } else {
            lists = loadNewsColumnListData();
        }
        Dispatch::main([self, lists] {
            if (!self)
                return;
            self->m_loadingColumns = false;
            self->buildBarAndPages(lists);
        });
    });
}

void HomeViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    // The home shows its own bar, so the navigation bar is hidden on every appearance.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void HomeViewController::teardown()
{
    // Observers are dropped, along with any hint overlay still shown.
    NotificationCenter::instance().removeObserver(this);
    removeFromWindow();
}

void HomeViewController::showFirstRunHint()
{
    // Over the home's own view, not the window: a screen pushed over the home is not dimmed,
    // and the hint is there again when the home shows again.
    QWidget *root = view();
    auto *overlay = new QWidget(root);
    overlay->setGeometry(root->rect());
    // The overlay is black at alpha 153, about 60 percent.
    fillBackground(overlay, QColor(0, 0, 0, 153));
    auto *hint = new Button(overlay);
    const QPixmap picture = HomePictures::named(QStringLiteral("tishisousuo"));
    hint->setImage(picture);
    Accessible::setName(hint, QStringLiteral("点这里搜索新闻，轻触关闭提示"));
    hint->setGeometry(QRect(QPoint(100, PagerTop), Images::pointSize(picture)));
    // Both the tap and the HintMs timer end in removeFromWindow, and the second call does nothing
    // because m_hintOverlay is null by then.
    connect(hint, &Button::clicked, this, &HomeViewController::removeFromWindow);
    overlay->show();
    overlay->raise();
    m_hintOverlay = overlay;
    root->installEventFilter(this); // the overlay keeps the home's size
    Scheduler::current().schedule(HintMs, this, [this] { removeFromWindow(); });
}

bool HomeViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only a resize of the overlay's parent is handled; every event still goes on to the base
    // filter.
    if (event->type() == QEvent::Resize && m_hintOverlay && watched == m_hintOverlay->parentWidget())
        m_hintOverlay->setGeometry(m_hintOverlay->parentWidget()->rect());
    return ViewController::eventFilter(watched, event);
}

void HomeViewController::removeFromWindow()
{
    if (!m_hintOverlay)
        return;
    m_hintOverlay->hide();
    // deleteLater, not delete, since this can run inside the hint button's own clicked signal.
    m_hintOverlay->deleteLater();
    m_hintOverlay = nullptr;
    // Lets the list pages stop keeping their search headers in sight now that the hint is gone.
    keepSearchFieldsInSight(false);
}

void HomeViewController::keepSearchFieldsInSight(bool keep)
{
    // Only NewsVController pages have a search header; other page kinds are skipped.
    for (ViewController *page : std::as_const(m_controllerArray))
        if (auto *list = qobject_cast<NewsVController *>(page))
            list->keepSearchHeaderInSight(keep);
}

// --- Bar and pages ----------------------------------------------------------------------------

QList<ViewController *> HomeViewController::makePages(const QList<NewsColumn> &shown)
{
    // Pages are adopted as child controllers in column order, so pager index i matches column i of
    // the list and tab i of m_titleArray.
    QList<ViewController *> pages;
    for (const NewsColumn &column : shown) {
        ViewController *page = pageForColumn(column);
        if (!page)
            page = new ViewController; // an unknown page kind still keeps bar and pager in step
        addChildViewController(page);
        pages.append(page);
    }
    return pages;
}

void HomeViewController::replacePages(const QList<ViewController *> &pages)
{
    // The pager takes the new pages before the old ones are detached and deleted later.
    const QList<ViewController *> old = m_controllerArray;
    m_controllerArray = pages;
    if (m_contentTable)
        m_contentTable->reloadTableWithArray(pages);
    for (ViewController *page : old) {
        page->removeFromParentViewController();
        page->deleteLater();
    }
}

void HomeViewController::makeBarButtons()
{
    // Runs once per home: buildBarAndPages calls it only while m_menuButton is unset.
    QWidget *root = view();
    const int w = root->width();
    const int menuWidth = Images::pointSize(HomePictures::named(QStringLiteral("icon_a14"))).width();
    const int addWidth = Images::pointSize(HomePictures::named(QStringLiteral("hx"))).width();
    const int shadeWidth = Images::pointSize(HomePictures::named(QStringLiteral("yinying"))).width();
    // The "+" opens the column editor (栏目订阅), the picture at the left the side menu; the shades
    // beside the strip do the same as the buttons they lie against.
    Button *add = barButton(root, QStringLiteral("hx"), kBarColor, w - addWidth);
    Accessible::setName(add, QStringLiteral("栏目订阅"));
    connect(add, &Button::clicked, this, &HomeViewController::clickAction);
    Button *rightShade = barButton(root, QStringLiteral("yinying"), Qt::transparent, w - addWidth - shadeWidth);
    rightShade->setObjectName(QStringLiteral("rightShade"));
    Accessible::setPartOf(rightShade, add); // read and focused once, as the "+"
    connect(rightShade, &Button::clicked, this, &HomeViewController::clickAction);
    Button *menu = barButton(root, QStringLiteral("icon_a14"), kBarColor, 0);
    m_menuButton = menu;
    menu->setObjectName(QStringLiteral("menu"));
    Accessible::setName(menu, QStringLiteral("菜单"));
    connect(menu, &Button::clicked, this, &HomeViewController::leftAction);
    Button *leftShade = barButton(root, QStringLiteral("leftyinying"), Qt::transparent, menuWidth);
    leftShade->setObjectName(QStringLiteral("leftShade"));
    Accessible::setPartOf(leftShade, menu); // read and focused once, as the menu
    connect(leftShade, &Button::clicked, this, &HomeViewController::leftAction);
    // These buttons are shown explicitly because children added to an already visible root stay
    // hidden otherwise.
    for (auto *button : root->findChildren<Button *>(Qt::FindDirectChildrenOnly))
        button->show();
}

void HomeViewController::buildBarAndPages(const ColumnLists &lists)
{
    // Applies each column load, the first or a retry, on the main thread. It replaces the three
    // lists, stores the first subscribed column's ids in preferences, and rebuilds both the tab
    // strip and the pager.
    m_allColumn = lists.allColumn;
    m_dingyueItems = lists.dingyueItems;
    m_NodingyueItems = lists.NodingyueItems;
    m_titleArray = titlesOf(m_dingyueItems);
    if (!m_dingyueItems.isEmpty()) {
        setPref("firstclassId", text(m_dingyueItems.first().classid));
        setPref("firstfoucusId", text(m_dingyueItems.first().foucusId));
    }
    const QList<ViewController *> pages = makePages(m_dingyueItems);

    QWidget *root = view();
    const int w = root->width();
    const int menuWidth = Images::pointSize(HomePictures::named(QStringLiteral("icon_a14"))).width();

    // The old strip is deleted and made again; delete on a null QPointer does nothing.
    delete m_segmentTable.data();
    // The strip starts 5 points left of the menu's right edge and is 2*menuWidth+5 narrower than
    // the root: a 375 root with a 44 menu gives x 39 and width 282.
    m_segmentTable = new SegmentTableView(QRect(menuWidth - 5, BarTop, w - 2 * menuWidth - 5, 44), m_titleArray, root);
    fillBackground(m_segmentTable, kBarColor);
    m_segmentTable->setClickDelegate(this);
    m_segmentTable->setVisible(!m_titleArray.isEmpty()); // no empty list of tabs for a reader
    if (m_menuButton)
        m_segmentTable->lower(); // columns after the error page: under the shades that stand
    else
        makeBarButtons();

    delete m_contentTable.data();
    m_controllerArray = pages;
    m_contentTable = new LandscapeTableView(QRect(0, PagerTop, w, root->height() - PagerTop), pages, root);
    m_contentTable->setSwipeDelegate(this);
    m_contentTable->show();
    // Selection goes back to the first tab, which alone answers scroll-to-top.
    m_currentIndex = 0;
    answerScrollsToTop(0);
    // The failure page shows only when the fetch failed and no subscribed column is stored; a
    // failed fetch with stored columns just shows them.
    showLoadFailure(!lists.fetched && m_dingyueItems.isEmpty());
    if (m_hintOverlay) {
        m_hintOverlay->raise(); // over the bar and the pager made just now
        keepSearchFieldsInSight(true); // the search field it points at
    }
}

EaseBlankPageView *HomeViewController::loadFailurePage() const
{
    // Returns the blank page only while it has a parent and is not hidden; otherwise null.
    EaseBlankPageView *page = m_failureHost ? ViewCommon::blankPageView(m_failureHost) : nullptr;
    return page && page->parentWidget() && !page->isHidden() ? page : nullptr;
}

void HomeViewController::showLoadFailure(bool failed)
{
    if (!failed) {
        // Clearing also cancels any pending network-return watch.
        if (m_returnWatch)
            Scheduler::current().cancel(m_returnWatch);
        m_returnWatch = 0;
        delete m_failureHost.data(); // the page goes with it
        return;
    }
    // Where the pager lies: the menu and the "+" stay in reach.
    QWidget *root = view();
    // The host is made once and reused on later failures.
    if (!m_failureHost) {
        m_failureHost = new QWidget(root);
        m_failureHost->setObjectName(QStringLiteral("loadFailure"));
        m_failureHost->setGeometry(0, PagerTop, root->width(), root->height() - PagerTop);
    }
    m_failureHost->show();
    m_failureHost->raise();
    QPointer<HomeViewController> self(this);
    // Tapping the page retries through reloadColumns; the QPointer skips it once the home is gone.
    ViewCommon::configBlankPage(m_failureHost, 4, false, true, [self](QAbstractButton *) {
        if (self)
            self->reloadColumns();
    });
    // A notice: a screen reader says why the home is empty as the page comes.
    EaseBlankPageView *page = ViewCommon::blankPageView(m_failureHost);
    Accessible::setRole(page, QAccessible::Notification);
    // Line breaks in the tip become commas, so the name reads as one phrase.
    Accessible::setName(page, page->tipLabel()->text().replace(QLatin1Char('\n'), QStringLiteral("，")));
    if (page->isVisible())
        AccessibleHint::announce(page);
    // Only one return watch runs at a time; when the network comes back it calls reloadColumns,
    // which does nothing during a load.
    if (!m_returnWatch)
        m_returnWatch = Reachability::watchReturn(this, [this] { reloadColumns(); });
}

void HomeViewController::reloadColumns()
{
    // A retry during a running load is dropped.
    if (m_loadingColumns)
        return;
    if (m_failureHost)
        ViewCommon::configBlankPage(m_failureHost, 4, true, false); // away while asking
    startColumnLoad(false);
}

void HomeViewController::rebuildColumns()
{
    // Does nothing until the first column load has built the bar and pager.
    if (!m_segmentTable || !m_contentTable)
        return;
    // Every later read goes to the lists shown now.
    m_dingyueItems = DBUtils::getSubcenterNewsColumnLists();
    m_allColumn = DBUtils::getNewsColumnLists();
    m_NodingyueItems.clear();
    for (const NewsColumn &column : std::as_const(m_allColumn))
        if (text(column.subscribe) != QLatin1String("1"))
            m_NodingyueItems.append(column);
    m_titleArray = titlesOf(m_dingyueItems);
    m_segmentTable->reloadTableWithArray(m_titleArray);
    m_segmentTable->setVisible(!m_titleArray.isEmpty());
    replacePages(makePages(m_dingyueItems));
    // Columns being available hide the failure page; an empty list leaves the page as it was.
    if (!m_dingyueItems.isEmpty())
        showLoadFailure(false);
    keepSearchFieldsInSight(bool(m_hintOverlay));
    // A selection past the new end falls back to the first tab: index 5 with 3 columns becomes 0.
    if (m_currentIndex >= m_dingyueItems.size())
        m_currentIndex = 0;
    m_segmentTable->selectIndex(m_currentIndex);
    m_contentTable->selectIndex(m_currentIndex);
    answerScrollsToTop(m_currentIndex);
}

void HomeViewController::selectColumn(const QString &classid)
{
    // Looks the classid up in the database's shown list. A match with no page at that index, or no
    // match, changes nothing.
    const QList<NewsColumn> shown = DBUtils::getSubcenterNewsColumnLists();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (text(shown.at(i).classid) != classid)
            continue;
        if (i >= m_controllerArray.size())
            return;
        m_currentIndex = int(i);
        if (m_segmentTable)
            m_segmentTable->selectIndex(m_currentIndex);
        if (m_contentTable)
            m_contentTable->selectIndex(m_currentIndex);
        answerScrollsToTop(m_currentIndex);
        return;
    }
}

void HomeViewController::barSelectedIndexChanged(int index)
{
    // A negative index means no selection and is ignored.
    if (index < 0)
        return;
    m_currentIndex = index;
    if (m_contentTable)
        m_contentTable->selectIndex(index);
    // Each selection may offer the city switch; see cityTest.
    cityTest(index);
}

void HomeViewController::contentSelectedIndexChanged(int index)
{
    if (index < 0)
        return;
    m_currentIndex = index;
    if (m_segmentTable)
        m_segmentTable->selectIndex(index);
    cityTest(index);
    answerScrollsToTop(index);
}

void HomeViewController::scrollOffsetChanged(QPoint offset)
{
    if (!m_contentTable || m_contentTable->width() <= 0)
        return;
    // The offset's y divided by the pager's width gives the page: y 750 on a 375-wide pager is
    // page 2, and partial swipes round down.
    answerScrollsToTop(offset.y() / m_contentTable->width());
}

void HomeViewController::answerScrollsToTop(int index)
{
    // Only the loaded list page at index takes scroll-to-top; an index out of range turns it off
    // for all pages.
    for (qsizetype i = 0; i < m_controllerArray.size(); ++i)
        if (auto *list = qobject_cast<NewsVController *>(m_controllerArray.at(i)))
            if (list->isViewLoaded())
                list->table_view()->setScrollsToTop(i == index);
}

void HomeViewController::clickAction()
{
    // Nothing opens when no editor class is registered under that name.
    ViewController *editor = ClassRegistry::create(QStringLiteral("ColumnViewController"));
    if (editor)
        presentViewController(editor, true);
}

void HomeViewController::leftAction()
{
    if (QHSliderViewController *slider = QHSliderViewController::sharedSliderController())
        slider->showLeftViewController();
}

// --- City switch ------------------------------------------------------------------------------

void HomeViewController::cityTest(int index)
{
    // The switch is offered at most once per home, only on column 2388, and only while cityChannge
    // is "channge" as decideCity left it.
    if (index < 0 || index >= m_dingyueItems.size())
        return;
    if (text(m_dingyueItems.at(index).classid) != QLatin1String("2388") || m_showCityAlert
        || pref("cityChannge") != QLatin1String("channge"))
        return;
    m_showCityAlert = true;
    auto *alert = new AlertView(QStringLiteral("城市切换"),
                                QStringLiteral("当前城市为%1，切换进行查看当前城市新闻!").arg(pref("city")),
                                QStringLiteral("忽略"), {QStringLiteral("切换")});
    alert->setTag(CityAlertTag);
    connect(alert, &AlertView::clicked, this, &HomeViewController::answerCityAlert);
    alert->show();
}

void HomeViewController::answerCityAlert(int buttonIndex)
{
    // The offer can come from an earlier run's location, before this run has located anything.
    const QString city = m_city.isEmpty() ? pref("city") : m_city;
    // Either answer stores the city as the locality and turns the offer off until a new location
    // turns it back on.
    setPref("cityChannge", QStringLiteral("notchannge"));
    setPref("locality", city);
    // Index 1 is the switch button; any other answer stops after storing.
    if (buttonIndex != 1)
        return;
    ApplicationUtils utils;
    // The city record is found by the locality just stored; an unknown city ends here.
    const std::optional<CzCity> chosen = utils.getCityModeByName(pref("locality"));
    if (!chosen)
        return;
    // Every list page for column 2388 gets the chosen city's ids stored and reloads with that
    // city.
    for (ViewController *page : std::as_const(m_controllerArray)) {
        auto *list = qobject_cast<NewsVController *>(page);
        if (!list || list->classid != QLatin1String("2388"))
            continue;
        setPref("realClassid", chosen->newsID);
        setPref("realFocusid", chosen->focusID);
        setPref("cityName", chosen->cityName);
        list->reloadTableData(chosen);
    }
}

void HomeViewController::didLocate(const std::optional<Placemark> &place)
{
    // A failed location leaves m_location true and stores nothing.
    if (!place)
        return;
    m_location = false;
    m_city = place->locality;
    setPref("country", place->country);
    setPref("province", place->administrativeArea);
    setPref("city", place->locality);
    setPref("thoroughfare", place->thoroughfare);
    setPref("subLocality", place->subLocality);
    setPref("subThoroughfare", place->subThoroughfare);
    // The coordinates are stored as text through %f, with six decimal places.
    setPref("curLatitude", QString::asprintf("%f", place->latitude));
    setPref("curLongitude", QString::asprintf("%f", place->longitude));
    // pref("locality") is still the value from before this fix, and m_titleArray holds the tab
    // titles shown now.
    const CityDecision d = decideCity(*place, pref("locality"), m_titleArray);
    m_city = d.city;
    if (d.locality)
        setPref("locality", *d.locality);
    setPref("cityChannge", d.cityChannge);
}

// --- Store version ----------------------------------------------------------------------------

void HomeViewController::checkStoreVersion()
{
    const QString lookup = AppConfig::instance().value(QStringLiteral("STORE_LOOKUP_URL"));
    // No lookup URL configured means no check.
    if (lookup.isEmpty())
        return;
    QUrl url(lookup);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("id"), AppConfig::instance().value(QStringLiteral("STORE_APP_ID")));
    url.setQuery(query);
    QPointer<HomeViewController> self(this);
    Dispatch::network([self, url] {
        HttpRequest request;
        request.url = url.toString(QUrl::FullyEncoded);
        request.method = "GET";
        const HttpResponse response = HttpTransport::perform(request);
        // A transport failure or a status other than 200 ends silently; only a good body goes on
        // to the main thread.
        if (!response.ok || response.status != 200)
            return;
        const QByteArray body = response.body;
        Dispatch::main([self, body] {
            if (self)
                self->checkUpdataFinish(body);
        });
    });
}

void HomeViewController::checkUpdataFinish(const QByteArray &body)
{
    const JsonView reply(QJsonDocument::fromJson(body).object());
    if (reply.integer(QStringLiteral("resultCount")) == 0)
        return;
    const JsonView results = reply[QStringLiteral("results")];
    if (results.count() == 0)
        return;
    // The last entry of results supplies the store version.
    const QString storeVersion = results.at(results.count() - 1).text(QStringLiteral("version"));
    // The alert shows only for a store version that is fully numeric and strictly newer than
    // APP_VERSION.
    if (!isNewerVersion(storeVersion, AppConfig::instance().value(QStringLiteral("APP_VERSION"))))
        return;
    auto *alert = new AlertView(
        QStringLiteral("新版本"),
        QStringLiteral("栖屿每次迭代更新只为给您带来更惊艳的感觉，这次我们优化了功能、修复了BUG、提升了用户体验。亲，想体验更完美的客户端，升个级呗！"),
        QStringLiteral("以后再说"), {QStringLiteral("立即更新")});
    alert->setTag(VersionAlertTag);
    // Index 1 is the update button; it opens STORE_PAGE_URL only when one is configured.
    connect(alert, &AlertView::clicked, this, [](int index) {
        const QString page = AppConfig::instance().value(QStringLiteral("STORE_PAGE_URL"));
        if (index == 1 && !page.isEmpty())
            UrlOpener::open(QUrl(page));
    });
    alert->show();
}
