#pragma once
// Listens as a screen reader does while it lives: the platform's accessibility is on and every
// update the app sends, after its own guard (as it would reach the bus), comes here with its
// object, the role and the name that object has at that moment and, for a change of text or
// value, the text it carries.
#include "platform/desktop/Accessible.h"

#include <QAccessible>
#include <QString>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

class ScreenReaderListener
{
public:
    struct Told
    {
        QAccessible::Event type;
        QObject *object;
        QAccessible::Role role;
        QString name;
        QString text;
    };

    ScreenReaderListener()
    {
        m_platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (m_platform) {
            m_wasActive = m_platform->isActive();
            m_platform->setActive(true);
        }
        current() = this;
        Accessible::sendUpdatesTo(&ScreenReaderListener::tell);
    }
    ~ScreenReaderListener()
    {
        Accessible::sendUpdatesTo(nullptr);
        current() = nullptr;
        if (m_platform)
            m_platform->setActive(m_wasActive);
    }
    ScreenReaderListener(const ScreenReaderListener &) = delete;
    ScreenReaderListener &operator=(const ScreenReaderListener &) = delete;

    // Whether a notification with these words was heard coming to show, or as an alert.
    bool heard(const QString &words) const
    {
        for (const Told &t : told)
            if ((t.type == QAccessible::ObjectShow || t.type == QAccessible::Alert) && t.role == QAccessible::Notification
                && t.name == words)
                return true;
        return false;
    }
    // How many times these words were said: as a notice that came (its Alert), or as the name of
    // what took the focus.
    int said(const QString &words) const
    {
        int times = 0;
        for (const Told &t : told)
            if (t.name == words
                && ((t.type == QAccessible::Alert && t.role == QAccessible::Notification) || t.type == QAccessible::Focus))
                ++times;
        return times;
    }
    bool hasPlatform() const { return m_platform != nullptr; }

    std::vector<Told> told;

private:
    static ScreenReaderListener *&current()
    {
        static ScreenReaderListener *listener = nullptr;
        return listener;
    }
    static void tell(QAccessibleEvent *event)
    {
        if (!current())
            return;
        QString text;
        switch (event->type()) {
        case QAccessible::TextInserted: text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted(); break;
        case QAccessible::TextRemoved: text = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved(); break;
        case QAccessible::TextUpdated:
            text = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved()
                   + static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
            break;
        case QAccessible::ValueChanged: text = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString(); break;
        default: break;
        }
        QAccessibleInterface *iface = event->accessibleInterface();
        current()->told.push_back({event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
                                   iface ? iface->text(QAccessible::Name) : QString(), text});
    }

    QPlatformAccessibility *m_platform = nullptr;
    bool m_wasActive = false;
};
