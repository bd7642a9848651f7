#include "platform/core/AccessibleHint.h"

#include "platform/core/KeptCallback.h"
#include "platform/core/ShownText.h"

#include <QVariant>

namespace {

// The name the press is kept under on its widget.
const QString pressName() { return QStringLiteral("qiyuAccessiblePress"); }

}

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

void assignRole(QObject *widget, QAccessible::Role role)
{
    setRole(widget, role);
    if (QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void setName(QObject *widget, const QString &name)
{
    // A widget's accessibleName property is QWidget::setAccessibleName, which tells the readers.
    if (widget)
        widget->setProperty("accessibleName", ShownText::bounded(name));
}

void setBusy(QObject *widget, bool busy)
{
    if (!widget)
        return;
    const bool before = widget->property(BusyProperty).toBool();
    widget->setProperty(BusyProperty, busy);
    if (before != busy) {
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void setPress(QObject *widget, std::function<void()> press)
{
    KeptCallback::set(widget, pressName(), std::move(press));
}

const std::function<void()> *pressOf(const QObject *widget)
{
    return KeptCallback::of(widget, pressName());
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
