/*
 * Shows the province map as a city chooser. cityTable pairs the city list with fixed button
 * origins, and createViews draws the map with one button per city, highlights the kept city or the
 * capital, and shows a one-time guide. A tap stores the city in a subcenter column row, the
 * preferences and the user info, then posts a column reload and pops to the root. The right action
 * clears the kept choice. The guide goes on a tap, on its timer, or when the views are destroyed.
 */
#include "home/CzMapViewController.h"

#include "platform/desktop/Accessible.h"
#include "platform/widgets/Images.h"

#include "DBHelper/DBUtils.h"
#include "home/HomePictures.h"
#include "home/MapButton.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Analytics.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/ImageView.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"
#include "utils/UserMgrInfo.h"

#include <iterator>

static const ClassRegistry::Registration<CzMapViewController> registrationCzMapViewController;

namespace {

// Button origins on the map, in the order of the province's city table.
constexpr QPointF kOrigins[] = {
    {51, 12},  {126, 12}, {211, 12}, {0.5, 57}, {0.5, 115}, {0.5, 143}, {0.5, 194},
    {63, 245}, {63, 283}, {161, 313}, {220, 284}, {248, 193}, {248, 143}, {248, 100},
};

// The preference keys that rightAction removes; chooseCity writes the same three.
const QStringList kCityKeys{QStringLiteral("realClassid"), QStringLiteral("realFocusid"), QStringLiteral("cityName")};

}

QList<CzMapViewController::MapCity> CzMapViewController::cityTable()
{
    ApplicationUtils utils;
    const QList<CzCity> &cities = utils.cityArray();
    QList<MapCity> table;
    // The table is as long as the shorter list: cities beyond the fourteen origins get no button,
    // and spare origins go unused.
    for (qsizetype i = 0; i < cities.size() && i < qsizetype(std::size(kOrigins)); ++i)
        table.append({cities.at(i), kOrigins[i]});
    return table;
}

CzMapViewController::CzMapViewController(QObject *parent) : JovNavigationController(parent) {}

void CzMapViewController::createViews()
{
    JovNavigationController::createViews();
    QWidget *root = view();
    const QList<MapCity> table = cityTable();
    m_cityArray.clear();
    for (const MapCity &entry : table)
        m_cityArray.append(entry.city);

    const QPixmap picture = HomePictures::named(QStringLiteral("czmap"));
    auto *map = new ImageView(picture, root);
    const int barBottom = barHeight();
    // Centred across, and lowered by half the bar's height below the bar.
    const QSize size = Images::pointSize(picture);
    // Integer halving: a 64-point bar puts the map's top at 64 + 32 = 96.
    map->setGeometry((root->width() - size.width()) / 2, barBottom + barBottom / 2, size.width(), size.height());
    m_map = map;
    for (qsizetype tag = 0; tag < table.size(); ++tag) {
        const QPointF o = table.at(tag).origin;
        // Origins are relative to the map, since each button is its child. They are rounded to
        // whole points, so an x of 0.5 becomes 1.
        auto *button = new MapButton(QRect(qRound(o.x()), qRound(o.y()), MapButton::Width, MapButton::Height), map);
        button->setTitle(table.at(tag).city.cityName);
        // The tag is the button's index both in the table and in m_cityArray; btnClikc reads it
        // back.
        button->setProperty("tag", int(tag));
        connect(button, &Button::clicked, this, [this, button] { btnClikc(button); });
        // Close together: each takes the biggest place that leaves its neighbours theirs.
        HitArea::extend(button);
    }

    setNavTitle(QStringLiteral("选择市州"));
    setTitleStyle(Fonts::boldSystem(18), QColor(231, 0, 18));
    setLeftBtnImage(HomePictures::named(QStringLiteral("icon_a15")));
    DesktopInput::markBack(leftBtn());

    const QString chosen = Preferences::instance().string(QStringLiteral("realClassid"));
    // The capital is the fallback. Only tags below CapitalTag are checked against the kept newsID,
    // so a match at or past CapitalTag, or no match at all, highlights CapitalTag.
    int highlight = CapitalTag;
    for (qsizetype tag = 0; tag < CapitalTag && tag < m_cityArray.size(); ++tag)
        if (m_cityArray.at(tag).newsID == chosen) {
            highlight = int(tag);
            break;
        }
    // QList::value gives null for a tag with no button, and then nothing is highlighted.
    if (MapButton *button = cityButtons().value(highlight))
        button->setHighlightState();

    // The flag is set before the guide is built, so the guide shows only on the first visit.
    if (!Preferences::instance().boolean(QStringLiteral("ismapFirstLogin"))) {
        Preferences::instance().setString(QStringLiteral("ismapFirstLogin"), QStringLiteral("1"));
        // The guide is part of this screen, over its map: it slides with it and goes with it.
        const QPixmap guide = HomePictures::named(QStringLiteral("cenzhoumap"));
        const QSize size = guide.deviceIndependentSize().toSize();
        auto *button = new Button(root);
        button->setImage(guide);
        Accessible::setName(button, QStringLiteral("点击地图上的城市查看当地新闻")); // the words it draws
        // Anchored 40 points in from the right edge and 60 down from the top.
        button->setGeometry(QRect(QPoint(root->width() - size.width() - 40, 60), size));
        connect(button, &Button::clicked, this, &CzMapViewController::removeFromWindow);
        button->show();
        button->raise();
        m_guideView = button;
        // The tap and the timer both call removeFromWindow. It checks m_guideView, so the later
        // call does nothing.
        Scheduler::current().schedule(GuideMs, button, [this] { removeFromWindow(); });
    }
}

void CzMapViewController::destroyViews()
{
    // The guide is removed before the base class tears down the views.
    removeFromWindow();
    JovNavigationController::destroyViews();
}

QList<MapButton *> CzMapViewController::cityButtons() const
{
    // Only the map's direct MapButton children count, in the order they were created, so a list
    // index matches the button's tag.
    return m_map ? m_map->findChildren<MapButton *>(Qt::FindDirectChildrenOnly) : QList<MapButton *>();
}

int CzMapViewController::highlightedTag() const
{
    // Returns the index of the first highlighted button, or -1 if none is highlighted or the map
    // is gone.
    const QList<MapButton *> buttons = cityButtons();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isHighlightState())
            return int(i);
    return -1;
}

void CzMapViewController::btnClikc(MapButton *button) { chooseCity(button->property("tag").toInt()); }

void CzMapViewController::chooseCity(int tag)
{
    // Tags outside the city list are ignored.
    if (tag < 0 || tag >= m_cityArray.size())
        return;
    const CzCity city = m_cityArray.at(tag);
    UserMgrInfo::instance()->reloadTableData = true;
    UserMgrInfo::instance()->cityModel = city;

    // Only the first column whose classid's leading number lies in 2388..2401 inclusive is
    // rewritten. The loop works on a copy, so the change reaches the table only through
    // updateNewsColumnItemAllContent.
    for (NewsColumn column : DBUtils::getSubcenterNewsColumnLists()) {
        const qint64 id = TextNumbers::leadingInt(column.classid.value_or(QString()));
        if (id < 2388 || id > 2401)
            continue;
        // Afterwards the row's classid is the city's newsID, so a later choice finds this row only
        // if that id also falls in the range.
        column.classid = city.newsID;
        column.title = city.cityName;
        column.flag = QStringLiteral("1");
        column.subscribe = QStringLiteral("1");
        column.foucusId = city.focusID;
        DBUtils::updateNewsColumnItemAllContent(column);
        break;
    }
    Preferences &prefs = Preferences::instance();
    prefs.setString(QStringLiteral("realClassid"), city.newsID);
    prefs.setString(QStringLiteral("realFocusid"), city.focusID);
    prefs.setString(QStringLiteral("cityName"), city.cityName);
    Analytics::current().event(QStringLiteral("CityChange"), city.cityName);
    // Listeners are told only after the preferences hold the new city.
    NotificationCenter::instance().post(QStringLiteral("NoticeReloadColumnName"), this);
    if (NavigationController *nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void CzMapViewController::leftAction()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void CzMapViewController::rightAction()
{
    // The column row keeps the last city; only the kept choice goes.
    Preferences::instance().removeKeys(kCityKeys);
    // Posted without a sender, unlike the post in chooseCity.
    NotificationCenter::instance().post(QStringLiteral("NoticeReloadColumnName"));
    UserMgrInfo::instance()->reloadTableData = true;
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void CzMapViewController::removeFromWindow()
{
    // The guide is hidden at once and deleted later, because this can run inside the guide's own
    // click.
    if (m_guideView) {
        m_guideView->hide();
        m_guideView->deleteLater();
    }
    m_guideView = nullptr;
}
