#pragma once
// What a reader can act on in a part of the window, as a finger finds it (header only: for the
// test folders that link the screens). A control is actionable when it shows (something of it in
// the window, inside what holds it), is enabled, lies under nothing that would take a press on it,
// and takes a tap of its own: a button, a text field, a slider, a marked control ("qiyu_control"),
// a row of a list that selects, an item of a grid, a page view, a list's load-more footer while it
// would load, or a widget with a tap recognizer of its own (the banner's pictures, a service tile).
// A backdrop (a dim layer whose tap closes what lies on it, "qiyuBackdrop") is none: Escape closes
// it. Walks of every screen ask this of each stop.
#include "platform/core/AccessibleHint.h"
#include "platform/desktop/Accessible.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/LoadMoreFooter.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// What shows of `w` in its window, clipped by everything that holds it.
inline QRect actionableSeenRect(const QWidget *w)
{
    const QWidget *window = w->window();
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

// A press somewhere on what shows of `w` reaches it (or what lies inside it).
inline bool actionableUncovered(const QWidget *w)
{
    QWidget *window = w->window();
    const QRect seen = actionableSeenRect(w);
    if (seen.isEmpty())
        return false;
    const QPoint c = seen.center();
    const int dx = qMax(0, seen.width() / 2 - 2), dy = qMax(0, seen.height() / 2 - 2);
    for (const QPoint at : {c, c + QPoint(-dx, -dy), c + QPoint(dx, -dy), c + QPoint(-dx, dy), c + QPoint(dx, dy)}) {
        const QWidget *under = window->childAt(at);
        if (under && (under == w || w->isAncestorOf(under)))
            return true;
        if (HitArea::reached(window, at) == w)
            return true;
    }
    return false;
}

// Whether `w` takes a tap of its own (shown or not).
inline bool takesTaps(const QWidget *w)
{
    if (w->property("qiyuBackdrop").toBool())
        return false;
    // A screen's title drawn as a button without action is read as the screen's heading.
    if (AccessibleHint::role(w) == QAccessible::Heading)
        return false;
    // Nor does a button that shows nothing (an empty slot of a bar): nothing there to see.
    if (auto *button = qobject_cast<const Button *>(w); button && button->drawsNothing())
        return false;
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const WebView *>(w)
        || w->property("qiyu_control").toBool())
        return true;
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (auto *footer = qobject_cast<const LoadMoreFooter *>(w))
        return footer->state() == LoadMoreFooter::State::Idle;
    if (qobject_cast<const TableViewCell *>(w)) {
        const QWidget *content = w->parentWidget();
        const auto *table = content ? qobject_cast<const TableView *>(content->parentWidget()) : nullptr;
        // A row that shows nothing (a spacer, a part still empty) is nothing to see either.
        const bool empty = Accessible::nameOf(const_cast<QWidget *>(w)).isEmpty()
                           && w->findChildren<QAbstractButton *>().isEmpty();
        return table && table->contentWidget() == content && table->allowsSelection() && !table->isPagingEnabled()
               && !empty;
    }
    if (qobject_cast<const CollectionViewCell *>(w)) {
        const QWidget *content = w->parentWidget();
        return content && qobject_cast<const CollectionView *>(content->parentWidget());
    }
    // A tap recognizer of its own; a list's or a grid's is its rows'.
    const QWidget *owner = w->parentWidget();
    const auto *scroll = owner ? qobject_cast<const ScrollView *>(owner) : nullptr;
    if (scroll && scroll->contentWidget() == w && (qobject_cast<const TableView *>(scroll) || qobject_cast<const CollectionView *>(scroll)))
        return false;
    for (const TapGestureRecognizer *tap : w->findChildren<TapGestureRecognizer *>(Qt::FindDirectChildrenOnly))
        if (tap->isEnabled())
            return true;
    return false;
}

// The actionable controls within `part` (itself included), in no particular order.
inline QList<QWidget *> actionableControls(QWidget *part)
{
    QList<QWidget *> found;
    QList<QWidget *> all = part->findChildren<QWidget *>();
    all.prepend(part);
    for (QWidget *w : std::as_const(all)) {
        if (!w->isWindow() && w->isVisible() && w->isEnabled() && takesTaps(w) && actionableUncovered(w))
            found << w;
    }
    return found;
}

// A name for a control in a failure's text: its class, its object name and its title.
inline QString actionableName(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u'#' + w->objectName();
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(b->text().left(12));
    const QRect r = actionableSeenRect(w);
    return name + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
