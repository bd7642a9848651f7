/*
 * Tracks one process-wide keyboard-mode flag and keeps each control's activation callback through
 * KeptCallback under a fixed name.
 */
#include "platform/core/KeyboardMode.h"

#include "platform/core/KeptCallback.h"

namespace {

bool g_inHand = false;

// The name the activation is kept under on its control.
const QString activationName() { return QStringLiteral("qiyuKeyActivate"); }

}

namespace KeyboardMode {

bool on() { return g_inHand; }

bool inLeaving(const QObject *widget)
{
    // Walks up from the object through its parents, so anything inside a widget flagged with
    // LeavingProperty counts as leaving.
    for (; widget; widget = widget->parent())
        if (widget->property(LeavingProperty).toBool())
            return true;
    return false;
}

void set(bool inHand) { g_inHand = inHand; }

void setActivate(QObject *control, std::function<void()> activate)
{
    KeptCallback::set(control, activationName(), std::move(activate));
}

const std::function<void()> *activationOf(const QObject *control)
{
    return KeptCallback::of(control, activationName());
}

}
