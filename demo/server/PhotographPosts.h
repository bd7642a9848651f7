#pragma once

#include <QString>

class DemoContent;

// The photo community's posts as other operations see them.
namespace PhotographPosts {

// The likes readers gave the item `id` since the server started: a photo post, or an article,
// which the same action ("set_cenying_zan") likes.
int recordedLikes(const DemoContent &content, const QString &id);

}
