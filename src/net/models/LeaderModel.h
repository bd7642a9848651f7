#pragma once

#include "net/models/IndexNewsItemModel.h"

// One leader of the leaders' column: the card, the leader page's header, and the id that the
// biography is asked by.
struct LeaderModel
{
    static constexpr const char *kClassName = "LeaderModel";

    std::optional<QString> ID;
    std::optional<QString> Title;
    std::optional<QString> absContent; // summary under the name
    std::optional<QString> PicUrl;
    std::optional<QString> KeyWords;   // shown as the leader's name
    QList<IndexNewsItemModel> related; // latest related news

    bool operator==(const LeaderModel &) const = default;

    static const ModelFields<LeaderModel> &fields()
    {
        using M = LeaderModel;
        static const ModelFields<M> table{
            {"ID", &M::ID},           {"Title", &M::Title},       {"absContent", &M::absContent},
            {"PicUrl", &M::PicUrl},   {"KeyWords", &M::KeyWords}, {"related", &M::related},
        };
        return table;
    }
};
