#include "shell/DeveloperEntry.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/AppWindow.h"
#include "platform/ui/NavigationController.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "shell/RvNavigationController.h"

namespace DeveloperEntry {

namespace {
constexpr int kDevRetryMs = 250;
constexpr int kDevTries = 120;

void devTry(const QString &className, int left)
{
    if (openNow(className) || left <= 0)
        return;
    Scheduler::current().schedule(kDevRetryMs, AppWindow::instance(),
                                  [className, left] { devTry(className, left - 1); });
}
}

bool openNow(const QString &className)
{
    if (!ClassRegistry::contains(className))
        return false;
    if (!qobject_cast<RvNavigationController *>(AppWindow::instance()->rootViewController()))
        return false;
    NavigationController *nav = QHSliderViewController::sharedSliderController()->navigationController();
    if (!nav)
        return false;
    ViewController *screen = ClassRegistry::create(className);
    if (!screen)
        return false;
    nav->pushViewController(screen, true);
    return true;
}

void openWhenReady(const QString &className) { devTry(className, kDevTries); }

}
