#pragma once

#include "net/models/ColumnItem.h"

#include <QString>

#include <optional>

// The small store reads the article pages depend on, behind an interface so the page builder
// stays a pure function in tests.
class DetailLookups
{
public:
    virtual ~DetailLookups() = default;

    // The subscription tree's row of the column, if it has one.
    virtual std::optional<ColumnItem> column(const std::optional<QString> &classId) const = 0;
    // Whether the reader has liked the article, board item or photo post.
    virtual bool isNewsDetailZan(const std::optional<QString> &id, const std::optional<QString> &classId) const = 0;
    virtual bool isPoliticsZan(const std::optional<QString> &id, const std::optional<QString> &isNews) const = 0;
    virtual bool isPhotographZan(const std::optional<QString> &id, const std::optional<QString> &classId) const = 0;

    // The app's stores.
    static const DetailLookups &stores();
};
