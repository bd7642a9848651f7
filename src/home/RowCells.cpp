/*
 * Chooses and fills a row cell by the runtime type of a layout. Layouts are tried in the order big
 * picture, atlas, complaint and advert, then standard, and the first match wins. Standard layouts
 * are split between tagged and untagged cells according to the TagRule.
 */
#include "home/RowCells.h"

#include "home/AdvertNewsTableViewCell.h"
#include "home/AtlasNewsTableViewCell.h"
#include "home/BigPictureNewsTableViewCell.h"
#include "home/ComplainsNewsTableViewCell.h"
#include "home/GeneralNewsTableViewCell.h"
#include "home/GeneralNoTagNewsTableViewCell.h"

namespace RowCells {

namespace {

bool hasText(const std::optional<QString> &text)
{
    // Both a missing value and an empty string count as no text.
    return text && !text->isEmpty();
}

}

TableViewCell *cellForLayout(TableView *table, const std::shared_ptr<BaseNewsItemFrame> &layout, TagRule tagRule)
{
    if (auto big = std::dynamic_pointer_cast<BigPictureNewsItemFrame>(layout)) {
        auto *cell = BigPictureNewsTableViewCell::cellWithTableView(table);
        cell->setBigPictureItemFrame(big);
        return cell;
    }
    if (auto atlas = std::dynamic_pointer_cast<AtlasNewsItemFrame>(layout)) {
        auto *cell = AtlasNewsTableViewCell::cellWithTableView(table);
        cell->setAtlasNewsItemFrame(atlas);
        return cell;
    }
    if (auto complaint = std::dynamic_pointer_cast<ComplainsItemFrame>(layout)) {
        // The complaint cell gets the frame twice: once when the cell is obtained, and again when
        // it is set.
        auto *cell = ComplainsNewsTableViewCell::cellWithTableView(table, *complaint);
        cell->setComplainsItemFrame(complaint);
        return cell;
    }
    if (auto advert = std::dynamic_pointer_cast<AdvertNewsItemFrame>(layout)) {
        auto *cell = AdvertNewsTableViewCell::cellWithTableView(table);
        cell->setAdvertItemFrame(advert);
        return cell;
    }
    auto standard = std::dynamic_pointer_cast<IndexNewsItemFrame>(layout);
    // A layout of none of these types gives a null cell.
    if (!standard)
        return nullptr;
    const auto &item = standard->newsItemModel();
    // For example, biaoqian set and IsAtlas empty gives the untagged cell under KindAndTag and the
    // tagged cell under TagOnly. A null item is always untagged.
    const bool tagged = item && hasText(item->biaoqian) && (tagRule == TagRule::TagOnly || hasText(item->IsAtlas));
    if (tagged) {
        auto *cell = GeneralNewsTableViewCell::cellWithTableView(table);
        cell->setNewsItemFrame(standard);
        return cell;
    }
    auto *cell = GeneralNoTagNewsTableViewCell::cellWithTableView(table);
    cell->setNewsItemFrame(standard);
    return cell;
}

}
