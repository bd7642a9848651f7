#pragma once

#include "net/models/ImageNewsDetails.h"
#include "net/models/NewsItem.h"
#include "platform/core/JsonView.h"

// Readings shared by the reply mappings: lists of dictionaries and the older list items
// (`data`.`value`).
namespace OlderListItems {
// The elements of a reply list that are dictionaries; anything else carries no fields.
QList<JsonView> dictionaries(const JsonView &list);
// The items of `data`.`value`; none unless the reply passes the success test.
QList<JsonView> valueItems(const JsonView &reply);
// The kind name by the integer reading of "IsAtlas": "pic", "topic", "netchain", "advert",
// "comment", "interaction", else "news".
QString kindName(const JsonView &item);
// "pic" when "IsPic" reads 1, else the screen-sized picture of "jixing".
std::optional<QString> picture(const JsonView &item);
// The photo-set pictures of "tuji", only when "jixing" is a list.
QList<ImageNewsDetails> photoSet(const JsonView &item);
// The fields an older list item carries under the list keys.
NewsItem newsItem(const JsonView &item);
}
