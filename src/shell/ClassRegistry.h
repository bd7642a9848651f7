#pragma once

#include "platform/controllers/ViewController.h"

#include <QString>
#include <QStringList>

#include <functional>

// Makes screens by class name. The side-menu container shows its content by class name, and the
// shell opens screens that live in the libraries above it (the tab roots, the screens a push or
// the menu opens), so each screen class adds itself here from its own source file:
//
//     static const ClassRegistry::Registration<TopicListViewController> registrationTopicListViewController;
//
// Screens opened by name take their settings as Qt properties (setProperty by name).
class ClassRegistry
{
public:
    using Factory = std::function<ViewController *()>;

    // A later entry for the same name replaces the earlier one (tests put stand-ins in).
    static void add(const QString &className, Factory factory);
    static void remove(const QString &className);
    static bool contains(const QString &className);
    // A new instance, or nullptr for a name nobody added.
    static ViewController *create(const QString &className);
    // Every name added, sorted.
    static QStringList classNames();
    // The class name an object was made under, as create() takes it.
    static QString classNameOf(const QObject *object);

    template<typename T>
    struct Registration
    {
        Registration()
        {
            ClassRegistry::add(QString::fromLatin1(T::staticMetaObject.className()), [] { return new T; });
        }
    };
};
