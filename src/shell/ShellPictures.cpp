/*
 * Looks up shell pictures by name, registering the compiled-in picture resource only once, on
 * first use.
 */
#include "shell/ShellPictures.h"

#include "platform/widgets/Images.h"

static void registerShellPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(shell_pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace ShellPictures {
QPixmap named(const QString &name)
{
    registerShellPictures();
    return Images::named(name);
}
}
