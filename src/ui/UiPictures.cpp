/*
 * Registers the shared views' compiled-in pictures once per process, then looks names up.
 */
#include "ui/UiPictures.h"

#include "platform/widgets/Images.h"

static void registerUiPictures()
{
    // A function-local static runs its initializer only once, even when several threads call at
    // the same time.
    static const bool done = [] {
        Q_INIT_RESOURCE(ui_pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace UiPictures {
QPixmap named(const QString &name)
{
    registerUiPictures();
    return Images::named(name);
}
}
