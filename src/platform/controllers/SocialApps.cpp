/*
 * Answers install checks through a replaceable function; while none is set, no app counts as
 * installed.
 */
#include "platform/controllers/SocialApps.h"

namespace SocialApps {
namespace {
std::function<bool(App)> &check()
{
    static std::function<bool(App)> c;
    return c;
}
}

bool isInstalled(App app) { return check() ? check()(app) : false; }

void setInstalledCheck(std::function<bool(App)> c) { check() = std::move(c); }

}
