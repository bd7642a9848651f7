// Compiled with -fno-rtti (tests/CMakeLists.txt): the class's virtual table names no type.
#include "WithoutTypeInfo.h"

#include <QEvent>
#include <QObject>

namespace {

class Untyped : public QObject
{
public:
    Untyped(QObject *parent, int *seen) : QObject(parent), m_seen(seen) {}

protected:
    bool event(QEvent *event) override
    {
        ++*m_seen;
        return QObject::event(event);
    }

private:
    int *m_seen;
};

}

QObject *makeObjectWithoutTypeInfo(QObject *parent, int *eventsSeen) { return new Untyped(parent, eventsSeen); }
