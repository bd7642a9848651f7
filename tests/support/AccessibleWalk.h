#pragma once
// The app as a screen reader reads it: the tree of accessible interfaces under a widget (what
// Qt hands the desktop's accessibility bus), only what shows, and the faults a reader meets in
// it: an actionable object without a role or a name, one control read twice, a list without
// items or with a row that is no item, a tab list without its one selected tab; and what the
// keyboard's stops say: a stop without a role or a name (a drawn filler that takes the focus), one
// hidden from the reader while it shows, a title drawn as a button that does nothing. Header only;
// for the screen tests.

#include "platform/core/AccessibleHint.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/GestureRecognizer.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace AccessibleWalk {

inline QWidget *widgetOf(QAccessibleInterface *iface)
{
    QObject *o = iface ? iface->object() : nullptr;
    return o && o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
}

// A widget the reader can act on: a button, a text input, a row, or a drawn view that takes taps.
inline bool isActionableWidget(const QWidget *w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w))
        return true;
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return !text->isReadOnly();
    // A list's taps are its rows' (the recognizer sits on the content the rows lie on).
    if (auto *scroll = qobject_cast<const ScrollView *>(w->parentWidget()); scroll && scroll->contentWidget() == w)
        return false;
    for (QObject *child : w->children())
        if (auto *tap = qobject_cast<TapGestureRecognizer *>(child); tap && tap->isEnabled() && tap->view() == w)
            return true;
    return false;
}

inline bool isActionable(QAccessibleInterface *iface)
{
    if (iface->state().disabled)
        return false;
    // What only shows text (a summary in a read-only box) is read, not acted on.
    if (iface->role() == QAccessible::EditableText && iface->state().readOnly)
        return false;
    switch (iface->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::Link:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::MenuItem:
        return true;
    default:
        break;
    }
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        if (names.contains(QAccessibleActionInterface::pressAction()) || names.contains(QAccessibleActionInterface::toggleAction()))
            return true;
    }
    return isActionableWidget(widgetOf(iface));
}

// Roles that say nothing of what an object is.
inline bool saysNothing(QAccessible::Role role)
{
    return role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane
           || role == QAccessible::Grouping || role == QAccessible::Border || role == QAccessible::Whitespace;
}

// Visits every object that shows under `root` (included), depth first, in the order a reader
// meets them. The page engine's own tree is visited too (it is the reader's as well).
inline void visit(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *, int depth)> &f,
                  int depth = 0)
{
    if (!root || !root->isValid() || root->state().invisible || depth > 200)
        return;
    f(root, depth);
    const int n = root->childCount();
    for (int i = 0; i < n; ++i)
        visit(root->child(i), f, depth + 1);
}

inline QString describe(QAccessibleInterface *iface)
{
    QWidget *w = widgetOf(iface);
    QString where;
    if (w) {
        where = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            where += u'#' + w->objectName();
        for (QWidget *p = w->parentWidget(); p && where.size() < 200; p = p->parentWidget())
            if (!QByteArray(p->metaObject()->className()).startsWith("Q"))
                where += QStringLiteral(" < ") + QString::fromLatin1(p->metaObject()->className());
        const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        where += QStringLiteral(" at %1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return QStringLiteral("[%1 \"%2\"] %3")
        .arg(QString::fromLatin1(qAccessibleRoleString(iface->role())), iface->text(QAccessible::Name), where);
}

// The row of a list `w` lies in, or nullptr.
inline const QWidget *rowOf(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const TableViewCell *>(w) || w->inherits("CollectionViewCell"))
            return w;
    return nullptr;
}

// One control read twice: two actionable objects of ours (widgets, not the page engine's) of one
// role and one name that overlap or touch within one row or outside any (rows side by side each
// hold their own "订阅"), as a picture button and the wider place to tap beside it would be read
// if both were in the tree.
inline QStringList doubled(QAccessibleInterface *root)
{
    struct Seen
    {
        QAccessible::Role role;
        QString name;
        QRect rect;
        const QWidget *row;
        QString what;
    };
    QList<Seen> seen;
    QStringList found;
    visit(root, [&](QAccessibleInterface *iface, int) {
        if (!widgetOf(iface) || !isActionable(iface) || iface->role() == QAccessible::ListItem
            || iface->role() == QAccessible::PageTab)
            return;
        const QString name = iface->text(QAccessible::Name).trimmed();
        const QRect rect = iface->rect();
        if (name.isEmpty() || rect.isEmpty())
            return;
        const QWidget *row = rowOf(widgetOf(iface));
        for (const Seen &other : std::as_const(seen))
            if (other.role == iface->role() && other.name == name && other.row == row
                && other.rect.adjusted(-1, -1, 1, 1).intersects(rect))
                found << QStringLiteral("one control read twice: %1 and %2").arg(other.what, describe(iface));
        seen << Seen{iface->role(), name, rect, row, describe(iface)};
    });
    return found;
}

// What a screen reader could not make sense of under `root`.
inline QStringList faults(QAccessibleInterface *root)
{
    QStringList found = doubled(root);
    visit(root, [&](QAccessibleInterface *iface, int) {
        if (isActionable(iface)) {
            if (saysNothing(iface->role()))
                found << QStringLiteral("actionable without a role: ") + describe(iface);
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                found << QStringLiteral("actionable without a name: ") + describe(iface);
        }
        // A row is a list item (a tab in a tab list); only a pager's pages are panels.
        if (qobject_cast<TableViewCell *>(widgetOf(iface)) && qobject_cast<TableView *>(widgetOf(iface)->parentWidget()
                                                                                       ? widgetOf(iface)->parentWidget()->parentWidget()
                                                                                       : nullptr)
            && iface->role() != QAccessible::ListItem
            && iface->role() != QAccessible::PageTab
            && !(iface->role() == QAccessible::Pane && iface->parent() && iface->parent()->role() == QAccessible::Pane))
            found << QStringLiteral("a row that is no list item: ") + describe(iface);
        // A list holds only its items (and section titles): no drawn control among its rows.
        if (iface->role() == QAccessible::List) {
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *child = iface->child(i);
                if (child && !child->state().invisible && child->role() != QAccessible::ListItem
                    && isActionable(child))
                    found << QStringLiteral("a control among a list's items: ") + describe(child);
            }
        }
        if (iface->role() == QAccessible::List) {
            int items = 0;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *child = iface->child(i);
                if (child && !child->state().invisible && child->role() == QAccessible::ListItem)
                    ++items;
            }
            if (items == 0)
                found << QStringLiteral("a list without items: ") + describe(iface);
        }
        if (iface->role() == QAccessible::PageTabList) {
            QStringList selected, all;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *child = iface->child(i);
                if (!child || child->state().invisible || child->role() != QAccessible::PageTab)
                    continue;
                all << child->text(QAccessible::Name) + (child->state().selected ? QStringLiteral("*") : QString());
                if (child->state().selected)
                    selected << child->text(QAccessible::Name);
            }
            if (all.isEmpty() || selected.size() != 1)
                found << QStringLiteral("a tab list whose tabs are [%1], not one of them selected: ").arg(all.join(u','))
                             + describe(iface);
        }
    });
    return found;
}

// Whether anything listens to `button`'s taps: its signals, or a press given to a reader.
struct ButtonListeners : QObject
{
    static bool heard(const QAbstractButton *button)
    {
        // The member is QObject's: reached through this class, it may be called on any object.
        const auto connected = &ButtonListeners::isSignalConnected;
        for (const QMetaMethod &signal :
             {QMetaMethod::fromSignal(&QAbstractButton::clicked), QMetaMethod::fromSignal(&QAbstractButton::pressed),
              QMetaMethod::fromSignal(&QAbstractButton::released), QMetaMethod::fromSignal(&QAbstractButton::toggled)})
            if ((button->*connected)(signal))
                return true;
        return AccessibleHint::pressOf(button) != nullptr
               || button->findChild<QObject *>(QStringLiteral("qiyuKeyMarks"), Qt::FindDirectChildrenOnly) != nullptr;
    }
};

// What a screen reader meets at each stop of the keyboard on `surface` (Tab and the reader's
// focus go the same way): every stop has a role that says what it is and a name of words, none that shows
// is hidden from the reader (a clear button laid over a form, an empty slot of a bar), and none is
// a button that nothing listens to (a screen's title drawn as a button). A page view's stop is
// the page engine's to name.
inline QStringList stopFaults(QWidget *surface)
{
    QStringList found;
    for (QWidget *stop : KeyFocus::chain(surface)) {
        if (stop->inherits("WebView"))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
        if (!iface) {
            found << QStringLiteral("a stop a reader cannot read: ") + QString::fromLatin1(stop->metaObject()->className());
            continue;
        }
        if (saysNothing(iface->role()))
            found << QStringLiteral("a stop without a role: ") + describe(iface);
        const QString name = iface->text(QAccessible::Name);
        if (name.trimmed().isEmpty())
            found << QStringLiteral("a stop without a name: ") + describe(iface);
        else if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            found << QStringLiteral("a stop whose name says nothing: ") + describe(iface);
        const QWidget *window = stop->window();
        const QRect at(stop->mapTo(window, QPoint(0, 0)), stop->size());
        if (iface->state().invisible && at.intersects(window->rect()))
            found << QStringLiteral("a stop hidden from the reader: ") + describe(iface);
        if (auto *button = qobject_cast<QAbstractButton *>(stop); button && !ButtonListeners::heard(button))
            found << QStringLiteral("a button that does nothing: ") + describe(iface);
    }
    return found;
}

// The tab lists that show under `root`, each as the name of its selected tab.
inline QStringList selectedTabs(QAccessibleInterface *root)
{
    QStringList tabs;
    visit(root, [&](QAccessibleInterface *iface, int) {
        if (iface->role() != QAccessible::PageTabList)
            return;
        QString chosen;
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface *child = iface->child(i); child && child->state().selected && !child->state().invisible)
                chosen = child->text(QAccessible::Name);
        tabs << chosen;
    });
    return tabs;
}

}
