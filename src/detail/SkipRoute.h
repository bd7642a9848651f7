#pragma once

#include "net/models/IndexNewsItemModel.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// Where a tapped list row leads, decided without making anything: the screen class and what is
// set on it by property name, plus what is sent on the way (the click report, an analytics event,
// the board notification). An empty class name opens nothing.
struct SkipRoute
{
    QString className;
    QVariantMap properties;
    // Photo-set viewers are made around the list item itself.
    std::optional<IndexNewsItemModel> listItem;
    QString analyticsEvent;
    bool postsSkipPolitics = false;
    QString clickTracker; // sent first when not empty

    bool opensScreen() const { return !className.isEmpty(); }
    bool operator==(const SkipRoute &) const = default;
};
