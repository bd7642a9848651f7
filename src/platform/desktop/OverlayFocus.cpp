#include "platform/desktop/OverlayFocus.h"

#include "platform/core/KeyboardMode.h"
#include "platform/desktop/KeyFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

using KeyboardMode::LeavingProperty;

class OverlayFocusKeeper : public QObject
{
public:
    explicit OverlayFocusKeeper(QWidget *overlay) : QObject(overlay), m_overlay(overlay)
    {
        overlay->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_overlay)
            return false;
        if (event->type() == QEvent::Show) {
            QWidget *focus = QApplication::focusWidget();
            // Shown by the answer of an overlay on its way out (an alert that brings another):
            // what that one would have given the focus back to, since its own button goes.
            if (const OverlayFocusKeeper *answered = focus && !holdsFocus(focus) ? keeperLeaving(focus) : nullptr) {
                m_before = answered->m_before;
                m_memory = answered->m_memory;
                return false;
            }
            m_before = focus && !holdsFocus(focus) ? focus : nullptr;
            // A row by its place in its list as well: what the overlay answers may reload the
            // list under it (the column strip, as its alert comes), and its cell then shows
            // another row or none.
            m_memory = m_before ? KeyFocus::remember(m_before->window()) : KeyFocus::Memory{};
        } else if (event->type() == QEvent::Hide) {
            handBack();
        }
        return false;
    }

private:
    bool holdsFocus(const QWidget *focus) const { return focus == m_overlay || m_overlay->isAncestorOf(focus); }
    // The keeper of the overlay on its way out that holds `widget`, if any.
    static const OverlayFocusKeeper *keeperLeaving(const QWidget *widget)
    {
        for (; widget; widget = widget->parentWidget())
            if (widget->property(LeavingProperty).toBool())
                return widget->findChild<OverlayFocusKeeper *>(QString(), Qt::FindDirectChildrenOnly);
        return nullptr;
    }

    // Runs while the overlay hides, before Qt would move a focus inside it on to the next widget.
    void handBack()
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !holdsFocus(focus))
            return;
        QWidget *before = m_before;
        m_before = nullptr;
        const KeyFocus::Memory memory = std::exchange(m_memory, KeyFocus::Memory{});
        if (memory.table) {
            KeyFocus::giveBack(memory, m_overlay);
            QWidget *now = QApplication::focusWidget();
            if (now && !holdsFocus(now) && now != now->window())
                return;
        }
        if (before && before->window() == m_overlay->window() && before->isVisible() && before->isEnabled()) {
            before->setFocus(Qt::OtherFocusReason);
            if (before->hasFocus())
                return;
        }
        focus->clearFocus();
    }

    QWidget *m_overlay;
    QPointer<QWidget> m_before;
    KeyFocus::Memory m_memory;
};

}

namespace OverlayFocus {

void keep(QWidget *overlay)
{
    if (overlay)
        new OverlayFocusKeeper(overlay);
}

void enter(QWidget *overlay, QWidget *target)
{
    if (!overlay || !overlay->isVisible())
        return;
    QWidget *into = target && target->isVisible() && target->isEnabled() ? target : overlay;
    into->setFocus(Qt::PopupFocusReason);
}

void enterForScreenReader(QWidget *overlay, QWidget *target)
{
    if (QAccessible::isActive())
        enter(overlay, target);
}

void leaving(QWidget *overlay)
{
    if (overlay)
        overlay->setProperty(LeavingProperty, true);
}

bool isLeaving(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->property(LeavingProperty).toBool())
            return true;
    return false;
}

}
