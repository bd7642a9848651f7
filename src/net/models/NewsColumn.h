#pragma once

#include "net/ModelMapper.h"

// One column of the column bar and one row of the column table.
struct NewsColumn
{
    static constexpr const char *kClassName = "NewsColumn";

    std::optional<QString> _id;       // row id; set on columns read back from the table
    std::optional<QString> classid;   // the column id, compared as text
    std::optional<QString> title;
    qint64 orders = 0;                // position in the bar, ascending
    std::optional<QString> flag;      // "1": a fixed column
    std::optional<QString> subscribe; // "1": shown in the bar, "0": offered in the editor
    std::optional<QString> foucusId;  // banner column id of the column's list page
    std::optional<QString> defaults;  // the server's "defult"; not stored
    std::optional<QString> version;   // the reply's version; not stored

    bool operator==(const NewsColumn &) const = default;

    static const ModelFields<NewsColumn> &fields()
    {
        using M = NewsColumn;
        static const ModelFields<M> table{
            {"_id", &M::_id}, {"classid", &M::classid}, {"title", &M::title}, {"orders", &M::orders},
            {"flag", &M::flag}, {"subscribe", &M::subscribe}, {"foucusId", &M::foucusId},
            {"defaults", &M::defaults}, {"version", &M::version},
        };
        return table;
    }
};
