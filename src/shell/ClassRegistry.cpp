/*
 * Keeps one process-wide map from class name to factory. The map is built on first use inside a
 * function, so Registration objects in other files' static initialisers find it ready whatever
 * order the files start in.
 */
#include "shell/ClassRegistry.h"

#include <QHash>

namespace {
QHash<QString, ClassRegistry::Factory> &factories()
{
    static QHash<QString, ClassRegistry::Factory> map; // filled during static initialisation
    return map;
}
}

void ClassRegistry::add(const QString &className, Factory factory) { factories().insert(className, std::move(factory)); }

void ClassRegistry::remove(const QString &className) { factories().remove(className); }

bool ClassRegistry::contains(const QString &className) { return factories().contains(className); }

ViewController *ClassRegistry::create(const QString &className)
{
    const auto it = factories().constFind(className);
    // constFind does not insert, so asking for an unknown name leaves the map as it was.
    return it == factories().constEnd() ? nullptr : (*it)();
}

QStringList ClassRegistry::classNames()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}

QString ClassRegistry::classNameOf(const QObject *object)
{
    // metaObject gives the most-derived class's name, the same name Registration uses as the key.
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}
