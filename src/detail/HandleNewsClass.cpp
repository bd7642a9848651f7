/*
 * Turns a tapped list row into a SkipRoute and then into a new screen. The route holds the
 * screen's class name, the properties to set on it, an analytics event, an ad click tracker and a
 * flag for the board notification. rowOf sorts a row by its frame class, and one of four KindTable
 * settings then picks the screen from the item's IsAtlas kind. follow carries out a route's side
 * effects before making the screen, so a route can report a click while opening nothing.
 * screenClassFor uses the news tables only and sends nothing.
 */
#include "detail/HandleNewsClass.h"

#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/ComplainsItemFrame.h"
#include "home/IndexNewsItemFrame.h"
#include "platform/core/Analytics.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextNumbers.h"
#include "platform/core/WebAddress.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"
#include "viewers/UqPhotoPagesController.h"

#include <QObject>

namespace {

// follow passes these names to ClassRegistry::create; kPhotoPages is also matched by name so that
// screen can be built from the list item instead.
const QString kGeneral = QStringLiteral("GeneralNewsDetailsController");
const QString kRedStar = QStringLiteral("VadOvovNewsDetailsController");
const QString kColumn = QStringLiteral("ColumnNewsDetailsController");
const QString kPhotoPages = QStringLiteral("UqPhotoPagesController");
const QString kTopic = QStringLiteral("TopicListViewController");
const QString kWeb = QStringLiteral("ZaravevViewController");
const QString kVote = QStringLiteral("InteractionViewController");
const QString kLive = QStringLiteral("PhotoLiveViewController");
const QString kComplaint = QStringLiteral("ComplainsNewsDetailsController");
const QString kPhotograph = QStringLiteral("PhotographNewsDetailsController");
// Compared with an item's ParentID; a match sends a news-list article to the red-star screen
// instead of the general one.
const QString kRedStarColumn = QStringLiteral("2847");

// A layout told apart by class, in the order standard, big picture, photo set, complaint, advert.
struct Row {
    enum Kind { Other, Standard, BigPicture, PhotoSet, Complaint, Advert } kind = Other;
    // Every kind except Complaint fills item; Complaint fills only complaint; Other fills neither.
    std::shared_ptr<IndexNewsItemModel> item;
    std::shared_ptr<ComplainsItemModel> complaint;
    qint32 newsItemType = 0;
};

// The first dynamic_cast that succeeds decides the kind. Advert rows carry newsItemType 0, and a
// frame of any other class gives an Other row, which opens nothing.
Row rowOf(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    BaseNewsItemFrame *base = layout.get();
    if (auto *f = dynamic_cast<IndexNewsItemFrame *>(base))
        return {Row::Standard, f->newsItemModel(), nullptr, f->newsItemType()};
    if (auto *f = dynamic_cast<BigPictureNewsItemFrame *>(base))
        return {Row::BigPicture, f->newsItemModel(), nullptr, f->newsItemType()};
    if (auto *f = dynamic_cast<AtlasNewsItemFrame *>(base))
        return {Row::PhotoSet, f->newsItemModel(), nullptr, f->newsItemType()};
    if (auto *f = dynamic_cast<ComplainsItemFrame *>(base))
        return {Row::Complaint, nullptr, f->complainsItemModel(), f->newsItemType()};
    if (auto *f = dynamic_cast<AdvertNewsItemFrame *>(base))
        return {Row::Advert, f->newsItemModel(), nullptr, 0};
    return {};
}

QString routeText(const std::optional<QString> &value) { return value.value_or(QString()); }
// Reads the leading integer of the text, so a value such as "1abc" still counts as 1.
qint64 number(const std::optional<QString> &value) { return TextNumbers::leadingInt(routeText(value)); }

SkipRoute route(const QString &className, QVariantMap properties, const QString &event = QString())
{
    SkipRoute r;
    r.className = className;
    r.properties = std::move(properties);
    r.analyticsEvent = event;
    return r;
}

// The keys match the article screen's Q_PROPERTY names, because follow writes each key through
// setProperty.
QVariantMap articleIds(const IndexNewsItemModel &item, qint32 newsItemType)
{
    return {{"newsid", routeText(item.ID)}, {"classid", routeText(item.ClassID)}, {"newsItemType", newsItemType}};
}

// The item's address comes from the list reply; one that is no web page opens nothing.
SkipRoute webRoute(const std::optional<QString> &title, const std::optional<QString> &url)
{
    // An empty route: follow makes no screen from it, though a click tracker attached later is
    // still sent.
    if (!WebAddress::isOpenable(routeText(url)))
        return {};
    return route(kWeb, {{"titleName", routeText(title)}, {"urllink", routeText(url)}});
}

SkipRoute liveRoute(const IndexNewsItemModel &item, const QString &event = QString())
{
    return route(kLive, {{"_classid", routeText(item.ClassID)}, {"_newsid", routeText(item.ID)}}, event);
}

// How one of the four article-row tables differs from the others.
struct KindTable {
    // When set, an IsDirect of 1 opens the live screen whatever the IsAtlas kind is.
    bool readsIsDirect;
    enum Article { RedStarOrGeneral, Column, General } article;
    bool sendsEvents;
    bool opensBoard; // kind 11: the board notification
};

// The news tables send events and can raise the board notification; the column tables never open
// the red-star screen, and column standard rows send no events.
constexpr KindTable kNewsStandard{true, KindTable::RedStarOrGeneral, true, true};
constexpr KindTable kNewsBigPicture{false, KindTable::RedStarOrGeneral, true, true};
constexpr KindTable kColumnStandard{true, KindTable::Column, false, false};
constexpr KindTable kColumnBigPicture{false, KindTable::General, true, false};

SkipRoute byKind(const IndexNewsItemModel &item, qint32 newsItemType, const KindTable &table)
{
    // Because this check comes first, a live item in a standard row opens without the "ClickLive"
    // event that the LiveRoom kind would send.
    if (table.readsIsDirect && number(item.IsDirect) == 1)
        return liveRoute(item);
    const auto event = [&](const char *name) { return table.sendsEvents ? QString::fromLatin1(name) : QString(); };
    switch (number(item.IsAtlas)) {
    case IndexNewsItemModel::Article: {
        QString screen = table.article == KindTable::Column ? kColumn : kGeneral;
        // Only the news tables do this; column standard rows always open kColumn, even when
        // ParentID matches.
        if (table.article == KindTable::RedStarOrGeneral && routeText(item.ParentID) == kRedStarColumn)
            screen = kRedStar;
        return route(screen, articleIds(item, newsItemType));
    }
    case IndexNewsItemModel::Topic:
        return route(kTopic, {{"titlename", routeText(item.title)}, {"tid", routeText(item.ID)}}, event("ClickSpecial"));
    case IndexNewsItemModel::WebPage:
    case IndexNewsItemModel::Advert:
        return webRoute(item.title, item.Url);
    case IndexNewsItemModel::Vote:
        return route(kVote, {{"newsid", routeText(item.ID)}, {"classid", routeText(item.ClassID)}, {"shareurl", routeText(item.Url)}});
    case IndexNewsItemModel::LiveRoom:
        return liveRoute(item, event("ClickLive"));
    case IndexNewsItemModel::AffairsClick:
        if (table.opensBoard) {
            // This route names no class, so follow sends the event and posts
            // skipPoliticsNotification, then returns nullptr.
            SkipRoute r = route(QString(), {}, QStringLiteral("ClickPolitics"));
            r.postsSkipPolitics = true;
            return r;
        }
        return {};
    default:
        return {}; // photo sets (1) come as photo-set rows
    }
}

SkipRoute photoPagesRoute(IndexNewsItemModel item, QVariantMap properties)
{
    // The list item goes with the route so follow can pass it to UqPhotoPagesController's
    // constructor.
    SkipRoute r = route(kPhotoPages, std::move(properties));
    r.listItem = std::move(item);
    return r;
}

// A board item carries its kind when the row knows it, so that its likes and favourites are
// kept under the key the board's own lists use.
SkipRoute complaintRoute(const ComplainsItemModel &item)
{
    QVariantMap properties{{"newsid", routeText(item.ID)}};
    // When the row does not know the kind, the isNews property is left out instead of being set to
    // a guess.
    if (item.isNews)
        properties.insert(QStringLiteral("isNews"), *item.isNews);
    return route(kComplaint, std::move(properties));
}

SkipRoute rowRoute(const std::shared_ptr<BaseNewsItemFrame> &layout, const KindTable &standard,
                   const KindTable &bigPicture)
{
    const Row row = rowOf(layout);
    // Complaint rows are handled before the item check because they carry a ComplainsItemModel and
    // no list item.
    if (row.kind == Row::Complaint)
        return row.complaint ? complaintRoute(*row.complaint) : SkipRoute{};
    // A row without a list item opens nothing (and has no click report to send).
    if (!row.item)
        return {};
    const IndexNewsItemModel &item = *row.item;
    SkipRoute r;
    switch (row.kind) {
    case Row::Standard:
        r = byKind(item, row.newsItemType, standard);
        break;
    case Row::BigPicture:
        r = byKind(item, row.newsItemType, bigPicture);
        break;
    case Row::PhotoSet:
        r = photoPagesRoute(item, articleIds(item, row.newsItemType));
        break;
    case Row::Advert:
        // An advert with an empty Url gets a default route here, but its click tracker is still
        // attached below.
        if (!routeText(item.Url).isEmpty())
            r = webRoute(item.title, item.Url);
        break;
    case Row::Complaint:
    case Row::Other:
        return {};
    }
    // Attached after the route is chosen, so the tracker goes along even with a route that opens
    // nothing.
    if (item.hasClkTracker())
        r.clickTracker = *item.clktracker;
    return r;
}

} // namespace

SkipRoute HandleNewsClass::skipRoute(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    return rowRoute(layout, kNewsStandard, kNewsBigPicture);
}

SkipRoute HandleNewsClass::columnSkipRoute(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    return rowRoute(layout, kColumnStandard, kColumnBigPicture);
}

SkipRoute HandleNewsClass::photographSkipRoute(const PhotographListItem &item)
{
    // Photograph items have their own switch: photo sets open the photo pages from a list item
    // built out of the item's fields, web and advert items open the web screen, and every other
    // kind opens kPhotograph.
    switch (number(item.IsAtlas)) {
    case IndexNewsItemModel::PhotoSet: {
        IndexNewsItemModel set;
        set.ID = item.ID;
        set.ClassID = item.ClassID;
        set.tuji = item.tuji;
        set.title = item.Title;
        set.Url = item.Url;
        return photoPagesRoute(std::move(set), {{"newsid", routeText(item.ID)}, {"classid", routeText(item.ClassID)}});
    }
    case IndexNewsItemModel::WebPage:
    case IndexNewsItemModel::Advert:
        return webRoute(item.Title, item.Url);
    default:
        return route(kPhotograph, {{"newsid", routeText(item.ID)}, {"classId", routeText(item.ClassID)}});
    }
}

ViewController *HandleNewsClass::follow(const SkipRoute &route)
{
    // The side effects run in this order and before the opensScreen check, so a route that opens
    // nothing can still report.
    if (!route.clickTracker.isEmpty())
        ApplicationUtils::requestAdServer(QString(), route.clickTracker);
    if (!route.analyticsEvent.isEmpty())
        Analytics::current().event(route.analyticsEvent);
    if (route.postsSkipPolitics)
        NotificationCenter::instance().post(skipPoliticsNotification(), notificationSender());
    if (!route.opensScreen())
        return nullptr;
    ViewController *screen = nullptr;
    // The className check alone is not enough; a photo-pages route without its list item goes
    // through the registry like any other class.
    if (route.className == kPhotoPages && route.listItem)
        screen = new UqPhotoPagesController(*route.listItem);
    else
        screen = ClassRegistry::create(route.className);
    if (!screen)
        return nullptr;
    // Keys become Latin-1 property names. A name the screen declares as a Q_PROPERTY writes that
    // member, as with newsid, and any other name is stored as a dynamic property.
    for (auto it = route.properties.cbegin(); it != route.properties.cend(); ++it)
        screen->setProperty(it.key().toLatin1().constData(), it.value());
    // The screen is returned without a parent, and this function keeps no reference to it.
    return screen;
}

ViewController *HandleNewsClass::getSkipClass(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    return follow(skipRoute(layout));
}

ViewController *HandleNewsClass::getColumnSkipClass(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    return follow(columnSkipRoute(layout));
}

ViewController *HandleNewsClass::getPhotographSkipClass(const PhotographListItem &item)
{
    return follow(photographSkipRoute(item));
}

QString HandleNewsClass::screenClassFor(const std::shared_ptr<BaseNewsItemFrame> &layout)
{
    // Only the class name is read, so no tracker, event or notification is sent. A route that
    // opens nothing gives an empty name.
    return skipRoute(layout).className;
}

const QObject *HandleNewsClass::notificationSender()
{
    // Built once on first use and kept for the whole run, so every post carries the same sender
    // address and listeners can match on it.
    static QObject sender;
    return &sender;
}
