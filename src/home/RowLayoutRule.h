#pragma once

#include "home/BaseNewsItemFrame.h"
#include "home/RowMetrics.h"
#include "net/models/IndexNewsItemModel.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// How a list turns its items into row layouts. Each kind of page fixes three things: whether it
// shows advert rows, its base detail kind, and which column id decides the local-news kind 4.
struct RowLayoutPage
{
    enum class LocalColumn {
        Page,  // the page's own column id
        Item,  // each item's own ClassID
        Never, // rows never get the local-news kind
    };

    bool advertRows = false;
    qint32 baseKind = 0;
    LocalColumn localColumn = LocalColumn::Page;
    std::optional<QString> columnId;

    static RowLayoutPage newsList(const std::optional<QString> &columnId);
    static RowLayoutPage singleColumn(const std::optional<QString> &columnId);
    static RowLayoutPage subscriptionFeed(const std::optional<QString> &columnId);
    static RowLayoutPage topic(const std::optional<QString> &columnId);
    static RowLayoutPage pushHistory();
    static RowLayoutPage leaderNews(const std::optional<QString> &columnId);
    static RowLayoutPage searchResults();
};

// Detail kinds that a tap hands on to the detail screens.
namespace DetailKind {
constexpr qint32 Ordinary = 0;
constexpr qint32 Topic = 1;
constexpr qint32 Banner = 2;
constexpr qint32 LocalNews = 4; // rows under the chosen city's column, and complaint rows
constexpr qint32 Flagged = 5;   // items whose flag is 3
}

namespace RowLayoutRule {

// The local-news column whose rows open with detail kind 4.
inline QString localNewsColumn() { return QStringLiteral("2373"); }

// The layout for one item: big picture, photo set, advert (pages with advert rows only) or
// standard, with its detail kind set.
std::shared_ptr<BaseNewsItemFrame> layoutForItem(const std::shared_ptr<IndexNewsItemModel> &item,
                                                 const RowLayoutPage &page, const RowMetrics &metrics);
// One layout per item, in list order.
QList<std::shared_ptr<BaseNewsItemFrame>> layoutsForItems(const QList<IndexNewsItemModel> &items,
                                                          const RowLayoutPage &page, const RowMetrics &metrics);

}
