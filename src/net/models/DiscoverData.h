#pragma once

#include "net/models/DiscoverModel.h"

// The discover page: one block per slot, each absent when the server sent none.
struct DiscoverData
{
    std::optional<DiscoverModel> focusModel;   // the banner
    std::optional<DiscoverModel> scrollsModel; // the icon row
    std::optional<DiscoverModel> cardsModel;   // the picture cards

    bool operator==(const DiscoverData &) const = default;
};
