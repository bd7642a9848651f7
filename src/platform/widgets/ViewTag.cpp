/*
 * Keeps an integer tag on a widget as a dynamic property and searches a widget tree for it.
 */
#include "platform/widgets/ViewTag.h"

#include <QVariant>
#include <QWidget>

namespace ViewTag {
namespace {
constexpr const char *Key = "qiyu_tag";
}

void set(QWidget *widget, int tag)
{
    if (widget)
        widget->setProperty(Key, tag);
}

int of(const QWidget *widget)
{
    // A null widget or a missing property gives 0, so searching for 0 also matches untagged
    // widgets.
    return widget ? widget->property(Key).toInt() : 0;
}

QWidget *find(QWidget *root, int tag)
{
    if (!root)
        return nullptr;
    if (of(root) == tag)
        return root;
    // Only QWidget children are searched; other child objects are skipped.
    for (QObject *child : root->children()) {
        if (auto *w = qobject_cast<QWidget *>(child))
            if (QWidget *hit = find(w, tag))
                return hit;
    }
    return nullptr;
}
}
