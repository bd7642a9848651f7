/*
 * Gives keyboard focus back to where it was before an overlay showed, and moves focus into an
 * overlay on request. keep() attaches a keeper that is parented to the overlay, so the keeper is
 * destroyed with it. On Show, the keeper's event filter remembers the focused widget if it is
 * outside the overlay. On Hide, if focus is still inside the overlay, it hands focus back to that
 * widget or else clears it. enter() focuses a visible overlay or a usable child of it, and
 * enterForScreenReader() does so only while an accessibility client is active.
 */
#include "platform/ui/OverlayFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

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
            // A focus already inside the overlay is not remembered, so hiding never tries to hand
            // focus back into the overlay itself.
            m_before = focus && !holdsFocus(focus) ? focus : nullptr;
        } else if (event->type() == QEvent::Hide) {
            handBack();
        }
        // Always returns false, so the overlay still receives its own Show and Hide events.
        return false;
    }

private:
    bool holdsFocus(const QWidget *focus) const { return focus == m_overlay || m_overlay->isAncestorOf(focus); }

    // Runs while the overlay hides, before Qt would move a focus inside it on to the next widget.
    void handBack()
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !holdsFocus(focus))
            return;
        QWidget *before = m_before;
        m_before = nullptr;
        // The remembered widget must still exist (the QPointer goes null when it is deleted), be
        // in the overlay's window, and be visible and enabled. setFocus can still be refused,
        // which is why hasFocus is checked afterwards.
        if (before && before->window() == m_overlay->window() && before->isVisible() && before->isEnabled()) {
            before->setFocus(Qt::OtherFocusReason);
            if (before->hasFocus())
                return;
        }
        // If no earlier widget takes focus, focus is cleared rather than left on a widget that is
        // being hidden.
        focus->clearFocus();
    }

    QWidget *m_overlay;
    QPointer<QWidget> m_before;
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
    // Falls back to the overlay itself when target is null, hidden or disabled.
    QWidget *into = target && target->isVisible() && target->isEnabled() ? target : overlay;
    into->setFocus(Qt::PopupFocusReason);
}

void enterForScreenReader(QWidget *overlay, QWidget *target)
{
    if (QAccessible::isActive())
        enter(overlay, target);
}

}
