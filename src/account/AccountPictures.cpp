/*
 * Registers the account picture resources once, through a static initialized on first call, before
 * each name is looked up through Images.
 */
#include "account/AccountPictures.h"

#include "platform/widgets/Images.h"

static void registerAccountPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(account_pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace AccountPictures {
QPixmap named(const QString &name)
{
    registerAccountPictures();
    return Images::named(name);
}
}
