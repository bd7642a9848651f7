#include "platform/desktop/ReadingOrder.h"

#include "platform/widgets/AnyObject.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// A widget's children in reading order, kept by a helper object of the widget's own: gone with
// the widget, and with it its entry.
class Kept : public QObject
{
public:
    explicit Kept(QWidget *owner);
    ~Kept() override;

    const QWidget *owner;
    // Guarded: a parent taking its children apart tells no one of each child that goes.
    QList<QPointer<QWidget>> order;
    bool valid = false;
};

QHash<const QWidget *, Kept *> &kept()
{
    static QHash<const QWidget *, Kept *> all;
    return all;
}

Kept::Kept(QWidget *owner) : QObject(owner), owner(owner)
{
    setObjectName(QStringLiteral("qiyuReadingOrder"));
    kept().insert(owner, this);
}

Kept::~Kept()
{
    auto it = kept().find(owner);
    if (it != kept().end() && it.value() == this)
        kept().erase(it);
}

void forget(const QObject *parent)
{
    if (!AnyObject::isWidget(parent))
        return;
    if (Kept *k = kept().value(static_cast<const QWidget *>(parent)))
        k->valid = false;
}

// Hears every change that can move a child in its parent's order. Only the parent's entry is
// touched (by its address), so a widget being made or taken apart is never read here; every object
// of the process passes, the page engine's among them, so its kind is asked through AnyObject.
class Changes : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            if (AnyObject::isWidget(static_cast<QChildEvent *>(event)->child()))
                forget(watched);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            if (AnyObject::isWidget(watched))
                forget(watched->parent());
            break;
        default:
            break;
        }
        return false;
    }
};

QList<QWidget *> work(const QWidget *parent)
{
    QList<QWidget *> list;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow())
            list << w;
    }
    std::stable_sort(list.begin(), list.end(), [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> ordered;
    for (qsizetype i = 0; i < list.size();) {
        const QRect first = list[i]->geometry();
        qsizetype end = i + 1;
        for (; end < list.size(); ++end) {
            const QRect r = list[end]->geometry();
            const int overlap = qMin(first.bottom(), r.bottom()) - r.top() + 1;
            if (overlap * 2 < qMin(first.height(), r.height()))
                break;
            // What lies wholly on another (a clear place behind a form's fields) is no line
            // mate of it: the one beneath reads first, on a line of its own, and what lies on
            // it in lines of their own.
            if (first != r && (first.contains(r) || r.contains(first)))
                break;
        }
        QList<QWidget *> line = list.mid(i, end - i);
        std::stable_sort(line.begin(), line.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        ordered << line;
        i = end;
    }
    return ordered;
}

}

namespace Reading {

QList<QWidget *> order(const QWidget *parent)
{
    if (!parent)
        return {};
    static Changes *changes = nullptr;
    if (!changes && QCoreApplication::instance()) {
        changes = new Changes(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(changes);
    }
    if (!changes) // no application: nothing would tell a change
        return work(parent);
    Kept *k = kept().value(parent);
    if (!k)
        k = new Kept(const_cast<QWidget *>(parent)); // (its coming is no widget's: the entry stays)
    const bool lost = std::any_of(k->order.cbegin(), k->order.cend(), [](const QPointer<QWidget> &w) { return w.isNull(); });
    if (!k->valid || lost) {
        const QList<QWidget *> now = work(parent);
        k->order = QList<QPointer<QWidget>>(now.cbegin(), now.cend());
        k->valid = true;
        return now;
    }
    QList<QWidget *> order;
    order.reserve(k->order.size());
    for (const QPointer<QWidget> &w : k->order)
        order << w.data();
    return order;
}

}
