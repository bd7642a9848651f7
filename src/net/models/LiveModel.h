#pragma once

#include <QList>
#include <QString>

#include <optional>

// A live room's replies. Every field holds the reply value as text (a number as its decimal
// text); a key the reply lacked or held null stays unset, so the screens can show their
// fallback texts.

// One host post of a live room.
struct LiveDataItem
{
    std::optional<QString> dataId; // "ID"; the newest post's id is the next `lastid`
    std::optional<QString> pubtime;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> Source;
    std::optional<QString> picurl;
    std::optional<QString> author;
    std::optional<QString> face;

    bool operator==(const LiveDataItem &) const = default;
};

// One line of a live room's audience chat.
struct LiveTalkItem
{
    std::optional<QString> tid; // "id"
    std::optional<QString> uid;
    std::optional<QString> username;
    std::optional<QString> avatar;
    std::optional<QString> ip;
    std::optional<QString> content;
    std::optional<QString> pubtime; // seconds since 1970

    bool operator==(const LiveTalkItem &) const = default;
};

// One live room: its own fields come from the root of the reply, the posts from `data.posts`.
struct LiveModel
{
    std::optional<QString> message;
    std::optional<QString> ptime; // seconds since 1970; the date every post shows
    // Newest first. Unset (not an empty list) when the reply had no posts.
    std::optional<QList<LiveDataItem>> dataList;
    std::optional<QString> author;
    std::optional<QString> title;
    std::optional<QString> absContent;
    std::optional<QString> avatar;
    std::optional<QString> videourl;
    std::optional<QString> isStore;
    std::optional<QString> status; // "0" not begun, "1" live, else ended
    std::optional<QString> shareurl; // "url"

    bool hasPosts() const { return dataList && !dataList->isEmpty(); }
};
