/*
 * Maps each optional text field of AdItem to its stored key through one table of member pointers.
 * The same table both encodes an item into a QVariantMap and rebuilds an item from one.
 */
#include "shell/AdItem.h"

#include <array>
#include <utility>

namespace {
using Field = std::optional<QString> AdItem::*;
const std::array<std::pair<const char *, Field>, 9> kFields{{
    {"imgUrl", &AdItem::imgUrl},
    {"adtype", &AdItem::adtype},
    {"movedirect", &AdItem::movedirect},
    {"pubtime", &AdItem::pubtime},
    {"webUrl", &AdItem::webUrl},
    {"adId", &AdItem::adId},
    {"banner", &AdItem::banner},
    {"title", &AdItem::title},
    {"imageUrl", &AdItem::imageUrl},
}};
}

QVariantMap AdItem::encodedItem() const
{
    QVariantMap out;
    for (const auto &[key, member] : kFields) {
        // Stops at the first empty field. With adtype missing, only imgUrl is written, even when
        // later fields hold values.
        if (!(this->*member))
            break;
        out.insert(QString::fromLatin1(key), *(this->*member));
    }
    return out;
}

AdItem AdItem::fromStored(const QVariantMap &stored)
{
    AdItem item;
    for (const auto &[key, member] : kFields) {
        const QVariant v = stored.value(QString::fromLatin1(key));
        // A missing or null key leaves the field empty. Any other value is taken as text.
        if (v.isValid() && !v.isNull())
            item.*member = v.toString();
    }
    return item;
}
