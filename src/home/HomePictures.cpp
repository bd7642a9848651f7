/*
 * Registers the compiled-in home pictures once per process, through a static initialiser, before
 * every lookup.
 */
#include "home/HomePictures.h"

#include "platform/widgets/Images.h"

static void registerHomePictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(home_pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace HomePictures {
QPixmap named(const QString &name)
{
    registerHomePictures();
    return Images::named(name);
}
}
