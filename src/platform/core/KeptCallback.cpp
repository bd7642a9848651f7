/*
 * Stores a callback on a QObject as a named direct child, so Qt's parent-child deletion frees it
 * with the object. set() replaces the callback and of() finds it by name.
 */
#include "platform/core/KeptCallback.h"

namespace {

// The holder: a child of the object, so that the callback goes with it.
class KeptHolder : public QObject
{
public:
    KeptHolder(QObject *object, const QString &name, std::function<void()> callback)
        : QObject(object), callback(std::move(callback))
    {
        setObjectName(name);
    }
    std::function<void()> callback;
};

KeptHolder *holderOf(const QObject *object, const QString &name)
{
    return object ? object->findChild<KeptHolder *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

}

namespace KeptCallback {

void set(QObject *object, const QString &name, std::function<void()> callback)
{
    if (!object)
        return;
    // Deleting the earlier holder first keeps one child per name, so findChild cannot return a
    // stale callback.
    delete holderOf(object, name);
    new KeptHolder(object, name, std::move(callback));
}

const std::function<void()> *of(const QObject *object, const QString &name)
{
    KeptHolder *holder = holderOf(object, name);
    return holder ? &holder->callback : nullptr;
}

}
