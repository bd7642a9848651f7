/*
 * Turns item models into row layouts for a given list page. Each RowLayoutPage preset fixes three
 * things: whether advert rows are allowed, the base detail kind, and where the column compared
 * with the local-news column comes from. layoutForItem tests big picture, then photo set, then
 * advert, and builds a standard frame otherwise. Standard and big-picture frames get their detail
 * kind from articleKind.
 */
#include "home/RowLayoutRule.h"

#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"

RowLayoutPage RowLayoutPage::newsList(const std::optional<QString> &columnId)
{
    return {true, DetailKind::Ordinary, LocalColumn::Page, columnId};
}

RowLayoutPage RowLayoutPage::singleColumn(const std::optional<QString> &columnId)
{
    return {true, DetailKind::Ordinary, LocalColumn::Page, columnId};
}

RowLayoutPage RowLayoutPage::subscriptionFeed(const std::optional<QString> &columnId)
{
    return {false, DetailKind::Ordinary, LocalColumn::Page, columnId};
}

RowLayoutPage RowLayoutPage::topic(const std::optional<QString> &columnId)
{
    return {false, DetailKind::Topic, LocalColumn::Page, columnId};
}

RowLayoutPage RowLayoutPage::pushHistory()
{
    // With no page column, each item's ClassID is compared instead.
    return {false, DetailKind::Ordinary, LocalColumn::Item, std::nullopt};
}

RowLayoutPage RowLayoutPage::leaderNews(const std::optional<QString> &columnId)
{
    return {true, DetailKind::Ordinary, LocalColumn::Page, columnId};
}

RowLayoutPage RowLayoutPage::searchResults()
{
    // Search results never count as local news.
    return {true, DetailKind::Ordinary, LocalColumn::Never, std::nullopt};
}

namespace RowLayoutRule {

namespace {

// Detail kind of a standard or big-picture row.
qint32 articleKind(const IndexNewsItemModel *item, const RowLayoutPage &page)
{
    std::optional<QString> compared;
    switch (page.localColumn) {
    case RowLayoutPage::LocalColumn::Page:
        compared = page.columnId;
        break;
    case RowLayoutPage::LocalColumn::Item:
        if (item)
            compared = item->ClassID;
        break;
    case RowLayoutPage::LocalColumn::Never:
        break;
    }
    // The local column wins over flag 3: a flag-3 item in the local column still gives LocalNews.
    if (compared && *compared == localNewsColumn())
        return DetailKind::LocalNews;
    if (item && item->flag == 3)
        return DetailKind::Flagged;
    return page.baseKind;
}

}

std::shared_ptr<BaseNewsItemFrame> layoutForItem(const std::shared_ptr<IndexNewsItemModel> &item,
                                                 const RowLayoutPage &page, const RowMetrics &metrics)
{
    // A null item has kind 0 and ends up in a standard frame.
    const qint64 kind = item ? item->kind() : 0;
    if (item && item->isBigPicRow()) {
        auto frame = std::make_shared<BigPictureNewsItemFrame>();
        frame->setNewsItemModel(item, metrics);
        frame->setNewsItemType(articleKind(item.get(), page));
        return frame;
    }
    if (kind == IndexNewsItemModel::PhotoSet) {
        auto frame = std::make_shared<AtlasNewsItemFrame>();
        frame->setNewsItemModel(item, metrics);
        // Photo sets take the page's base kind directly, ignoring column and flag.
        frame->setNewsItemType(page.baseKind);
        return frame;
    }
    // On pages without advert rows, advert items fall through to a standard frame.
    if (kind == IndexNewsItemModel::Advert && page.advertRows) {
        auto frame = std::make_shared<AdvertNewsItemFrame>();
        frame->setNewsItemModel(item, metrics);
        return frame;
    }
    auto frame = std::make_shared<IndexNewsItemFrame>();
    frame->setNewsItemModel(item, metrics);
    frame->setNewsItemType(articleKind(item.get(), page));
    return frame;
}

QList<std::shared_ptr<BaseNewsItemFrame>> layoutsForItems(const QList<IndexNewsItemModel> &items,
                                                          const RowLayoutPage &page, const RowMetrics &metrics)
{
    QList<std::shared_ptr<BaseNewsItemFrame>> out;
    out.reserve(items.size());
    for (const IndexNewsItemModel &item : items)
        out.append(layoutForItem(std::make_shared<IndexNewsItemModel>(item), page, metrics));
    return out;
}

}
