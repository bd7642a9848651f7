#pragma once

#include "net/CommenReturnData.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The screens that post a comment to the forum's comment script. Each sends a slightly different
// form, and the servers accept each as it is, so the differences are kept per caller.
enum class CommentPoster {
    NewsDetail,        // the article screen and the red-star article screen
    ColumnNewsDetail,  // the article screen opened outside the column pages
    PhotographDetail,  // a photo-community post
    CommentList,       // the comment list of an item
    PhotoSetViewer,
    VotePage,
};

// What the reader posts on what.
struct CommentDraft
{
    std::optional<QString> tid;      // the news id
    std::optional<QString> classid;  // the column id
    std::optional<QString> content;
    bool topic = false;              // a topic article: `type` "1"
};

// One post to `zorv_commit.php` on the API host. The form also carries the signed-in reader's
// token (`oauth_token`), the device's vendor identifier, the city of the last place lookup
// (`locality`, else "栖屿") and version "3.9", all read when the form is built.
namespace CommentPost {

struct Variant
{
    const char *deviceField; // "deviceid" or "device_id"
    bool sendsMt;            // `mt` "1"
    bool sendsMissingEmpty;  // a missing id or text goes as "" rather than being left out
    bool sendsTokenAlways;   // `oauth_token` "" when signed out rather than left out
};

const Variant &variantOf(CommentPoster poster);
QVariantMap form(CommentPoster poster, const CommentDraft &draft);
QString url();
// Blocking: run it on the network pool. The reply's statecode and message, or nothing when no
// reply came.
std::optional<CommenReturnData> send(const QVariantMap &form);

}
