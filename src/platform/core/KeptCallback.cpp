#include "platform/core/KeptCallback.h"

namespace {

// The holder: a child of the object, so that the callback goes with it.
class Holder : public QObject
{
public:
    Holder(QObject *object, const QString &name, std::function<void()> callback)
        : QObject(object), callback(std::move(callback))
    {
        setObjectName(name);
    }
    std::function<void()> callback;
};

Holder *holderOf(const QObject *object, const QString &name)
{
    return object ? object->findChild<Holder *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

}

namespace KeptCallback {

void set(QObject *object, const QString &name, std::function<void()> callback)
{
    if (!object)
        return;
    delete holderOf(object, name);
    new Holder(object, name, std::move(callback));
}

const std::function<void()> *of(const QObject *object, const QString &name)
{
    Holder *holder = holderOf(object, name);
    return holder ? &holder->callback : nullptr;
}

}
