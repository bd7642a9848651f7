#pragma once
// The news item a row of a news list shows, whatever the row's layout: a standard row, a big
// picture, a photo set or an advert; none for a row of another kind (a board item). Header only,
// for the test folders that link the screens.
#include "home/AdvertNewsItemFrame.h"
#include "home/AtlasNewsItemFrame.h"
#include "home/BigPictureNewsItemFrame.h"
#include "home/IndexNewsItemFrame.h"

#include <memory>

inline std::shared_ptr<IndexNewsItemModel> newsItemOfRow(const BaseNewsItemFrame *layout)
{
    if (auto *f = dynamic_cast<const IndexNewsItemFrame *>(layout))
        return f->newsItemModel();
    if (auto *f = dynamic_cast<const BigPictureNewsItemFrame *>(layout))
        return f->newsItemModel();
    if (auto *f = dynamic_cast<const AtlasNewsItemFrame *>(layout))
        return f->newsItemModel();
    if (auto *f = dynamic_cast<const AdvertNewsItemFrame *>(layout))
        return f->newsItemModel();
    return nullptr;
}
