#include "platform/core/KeyboardMode.h"

namespace {

bool g_inHand = false;

// The activation of a control, kept on it.
class Activation : public QObject
{
public:
    Activation(QObject *control, std::function<void()> activate) : QObject(control), activate(std::move(activate))
    {
        setObjectName(QStringLiteral("qiyuKeyActivate"));
    }
    std::function<void()> activate;
};

Activation *activationHolder(const QObject *control)
{
    return control ? control->findChild<Activation *>(QStringLiteral("qiyuKeyActivate"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

}

namespace KeyboardMode {

bool on() { return g_inHand; }

bool inLeaving(const QObject *widget)
{
    for (; widget; widget = widget->parent())
        if (widget->property(LeavingProperty).toBool())
            return true;
    return false;
}

void set(bool inHand) { g_inHand = inHand; }

void setActivate(QObject *control, std::function<void()> activate)
{
    if (!control)
        return;
    delete activationHolder(control);
    new Activation(control, std::move(activate));
}

const std::function<void()> *activationOf(const QObject *control)
{
    Activation *holder = activationHolder(control);
    return holder ? &holder->activate : nullptr;
}

}
