#include "ui/TouchTarget.h"

#include "platform/ui/Button.h"

namespace {

const char *const TargetName = "touchTarget";

// The widened place of a button, if it has one.
Button *targetOf(const Button *button)
{
    if (!button || !button->parentWidget())
        return nullptr;
    for (Button *b : button->parentWidget()->findChildren<Button *>(QString::fromLatin1(TargetName), Qt::FindDirectChildrenOnly))
        if (b->property("targetFor").value<QObject *>() == button)
            return b;
    return nullptr;
}

}

QRect TouchTarget::widen(Button *button)
{
    QWidget *parent = button ? button->parentWidget() : nullptr;
    if (!parent)
        return QRect();
    const QRect own = button->geometry();
    // Up and down: MinSide points about the button, moved off the parent's edges where it has the
    // room.
    const QRect room = parent->rect();
    const int height = qMin(MinSide, room.height());
    QRect area = own;
    const int minTop = qMax(room.top(), own.bottom() - height + 1);
    const int maxTop = qMin(room.bottom() - height + 1, own.top());
    if (height > own.height() && minTop <= maxTop) {
        const int top = qBound(minTop, own.center().y() - height / 2 + 1, maxTop);
        area.setTop(top);
        area.setBottom(top + height - 1);
    }
    // Across: the room between the nearest other buttons (and places already widened) on either
    // side, MinSide points of it about the button where there is that much.
    int lo = room.left(), hi = room.right();
    for (Button *other : parent->findChildren<Button *>(Qt::FindDirectChildrenOnly)) {
        if (other == button || !other->isVisibleTo(parent))
            continue;
        const QRect taken = other->geometry();
        if (taken.bottom() < area.top() || taken.top() > area.bottom())
            continue;
        if (taken.left() > own.right())
            hi = qMin(hi, taken.left() - 1);
        else if (taken.right() < own.left())
            lo = qMax(lo, taken.right() + 1);
    }
    const int width = qMin(MinSide, hi - lo + 1);
    if (width > own.width()) {
        const int left = qBound(qMax(lo, own.right() - width + 1), own.center().x() - width / 2 + 1,
                                qMin(hi - width + 1, own.left()));
        area.setLeft(left);
        area.setRight(left + width - 1);
    }
    if (area == own)
        return own;
    auto *target = new Button(parent);
    target->setObjectName(QString::fromLatin1(TargetName));
    target->setProperty("targetFor", QVariant::fromValue<QObject *>(button));
    target->setAdjustsImageWhenHighlighted(false);
    target->setGeometry(area);
    target->stackUnder(button);
    target->show();
    // A disabled button takes no tap from its place either (click() does nothing then).
    QObject::connect(target, &Button::clicked, button, [b = QPointer<Button>(button)] {
        if (b && !b->isHidden())
            b->click();
    });
    QObject::connect(button, &QObject::destroyed, target, &QObject::deleteLater);
    return area;
}

QRect TouchTarget::of(const Button *button)
{
    if (!button)
        return QRect();
    const Button *target = targetOf(button);
    return target ? target->geometry().united(button->geometry()) : button->geometry();
}

Button *TouchTarget::reached(QWidget *widget)
{
    auto *button = qobject_cast<Button *>(widget);
    if (!button)
        return nullptr;
    if (auto *owner = qobject_cast<Button *>(button->property("targetFor").value<QObject *>()))
        return owner;
    return button;
}
