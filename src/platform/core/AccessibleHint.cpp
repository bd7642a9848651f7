#include "platform/core/AccessibleHint.h"

#include <QVariant>

namespace AccessibleHint {

void setRole(QObject *object, QAccessible::Role role)
{
    if (object)
        object->setProperty(RoleProperty, int(role));
}

QAccessible::Role role(const QObject *object)
{
    const QVariant v = object ? object->property(RoleProperty) : QVariant();
    return v.isValid() ? QAccessible::Role(v.toInt()) : QAccessible::NoRole;
}

void announce(QObject *notice, bool shownBefore)
{
    if (!notice)
        return;
    setRole(notice, QAccessible::Notification);
    if (shownBefore) {
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    // Orca speaks a notification as it comes to show; the Alert event is the same news for the
    // bridges that listen for it.
    QAccessibleEvent event(notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

}
