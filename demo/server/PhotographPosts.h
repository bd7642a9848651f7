#pragma once

#include <QString>

class DemoContent;

// The photo community's posts as other operations see them.
namespace PhotographPosts {

// The likes readers gave the post `id` since the server started.
int recordedLikes(const DemoContent &content, const QString &id);

}
