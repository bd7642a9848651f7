/*
 * Opens a registered screen by class name over the built main screen. openNow checks the registry,
 * the window's root and the container's navigation controller, then either pushes the screen or
 * presents it from the side-menu container. openWhenReady retries openNow on a timer until it
 * succeeds or the tries run out.
 */
#include "shell/DeveloperEntry.h"

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Scheduler.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"
#include "shell/RvNavigationController.h"

namespace DeveloperEntry {

namespace {
constexpr int kDevRetryMs = 250;
// With 120 retries 250 ms apart, openWhenReady makes up to 121 attempts over 30 s.
constexpr int kDevTries = 120;

struct DevPresented {
    QLatin1StringView className;
    bool inNavigation; // wrapped in a navigation controller of its own
};
// The column editor comes up from the home's add button; the personal centre, the settings, and
// the discover tab present the others.
constexpr DevPresented kDevPresented[] = {
    {QLatin1StringView("ColumnViewController"), false},   {QLatin1StringView("ZorvzixunShoucang"), true},
    {QLatin1StringView("ZorvGRZXMimaxiugai"), true},      {QLatin1StringView("ZorvSZAboutUs"), true},
    {QLatin1StringView("YYTJViewController"), true},      {QLatin1StringView("BusinessViewController"), true},
};

const DevPresented *devPresented(const QString &className)
{
    for (const DevPresented &p : kDevPresented)
        if (className == p.className)
            return &p;
    return nullptr;
}

void devTry(const QString &className, int left)
{
    // The attempt comes before the count check, so a count of 0 still makes one last try.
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
    // Until setupMainviewController runs, the root is the advert screen, so this check fails and
    // the retry loop waits.
    if (!qobject_cast<RvNavigationController *>(AppWindow::instance()->rootViewController()))
        return false;
    QHSliderViewController *slider = QHSliderViewController::sharedSliderController();
    NavigationController *nav = slider->navigationController();
    if (!nav)
        return false;
    ViewController *screen = ClassRegistry::create(className);
    if (!screen)
        return false;
    if (const DevPresented *presented = devPresented(className)) {
        // A screen on the presented list comes up from the container, wrapped in a new navigation
        // controller when marked so; every other screen is pushed on the container's navigation
        // controller.
        slider->presentViewController(presented->inNavigation ? new NavigationController(screen) : screen, true);
        return true;
    }
    nav->pushViewController(screen, true);
    return true;
}

bool isPresented(const QString &className) { return devPresented(className) != nullptr; }

void openWhenReady(const QString &className) { devTry(className, kDevTries); }

}
