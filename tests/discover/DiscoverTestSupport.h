#pragma once
// The discover area's fixture: the whole shell against the stand-in server, with helpers to reach
// the tabs as a reader does.

#include "platform/core/Dispatch.h"
#include "platform/ui/NavigationController.h"
#include "server/StandInServer.h"
#include "support/AppTest.h"
#include "ui/HudOverlay.h"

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
    }

    template <class Screen>
    Screen *tab(int index)
    {
        tabs()->selectedIndex(index);
        auto *nav = qobject_cast<NavigationController *>(tabs()->viewControllers().value(index));
        return nav ? qobject_cast<Screen *>(nav->viewControllers().value(0)) : nullptr;
    }
    ViewController *top() const { return slider()->navigationController()->topViewController(); }
    static QString overlayText(QWidget *view)
    {
        const QList<HudOverlay *> shown = HudOverlay::overlaysOn(view);
        return shown.isEmpty() ? QString() : shown.last()->text();
    }
};
