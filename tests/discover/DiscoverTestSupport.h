#pragma once
// The discover area's fixture: the whole shell against the stand-in server, with helpers to reach
// the tabs as a reader does.

#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Preferences.h"
#include "server/StandInServer.h"
#include "support/AppTest.h"
#include "ui/HudOverlay.h"
#include "utils/ToastOverlay.h"

#include <QJsonArray>
#include <QJsonObject>

class DiscoverAreaTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppConfig::instance().reset();
        startServer();
        // The news home's first-run hint would lie over every screenshot.
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    }

    template <class Screen>
    Screen *tab(int index)
    {
        tabs()->selectedIndex(index);
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(index));
        return nav ? qobject_cast<Screen *>(nav->viewControllers().value(0)) : nullptr;
    }
    ViewController *top() const { return slider()->navigationController()->topViewController(); }
    // The text of the newest overlay or toast on the view.
    static QString overlayText(QWidget *view)
    {
        const QList<ToastOverlay *> toasts = view->findChildren<ToastOverlay *>();
        if (!toasts.isEmpty())
            return toasts.last()->text();
        const QList<HudOverlay *> shown = HudOverlay::overlaysOn(view);
        return shown.isEmpty() ? QString() : shown.last()->text();
    }
    // The last of the chain of presentations over the main screen, or null.
    ViewController *topPresented() const
    {
        ViewController *last = nullptr;
        for (ViewController *c = rootNav() ? rootNav()->presentedViewController() : nullptr; c; c = c->presentedViewController())
            last = c;
        return last;
    }
};
