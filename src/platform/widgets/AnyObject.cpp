#include "platform/widgets/AnyObject.h"

#include <QWidget>

#if defined(__clang__) || defined(__GNUC__)
#define ANY_OBJECT_UNCHECKED __attribute__((no_sanitize("vptr")))
#else
#define ANY_OBJECT_UNCHECKED
#endif

namespace {

// QObject keeps its flags in its private data, reached here through the protected member (a
// pointer to it taken in a class of its own), so that no member of the object is called.
struct Flags : QObject
{
    ANY_OBJECT_UNCHECKED static const QObjectData *of(const QObject *object)
    {
        return (object->*(&Flags::d_ptr)).data();
    }
};

}

namespace AnyObject {

ANY_OBJECT_UNCHECKED bool isWidget(const QObject *object) { return object && Flags::of(object)->isWidget; }

ANY_OBJECT_UNCHECKED bool isWindow(const QObject *object) { return object && Flags::of(object)->isWindow; }

ANY_OBJECT_UNCHECKED QWidget *widget(QObject *object)
{
    // QObject is QWidget's first base: the same address, no adjustment to check.
    return isWidget(object) ? static_cast<QWidget *>(object) : nullptr;
}

}
