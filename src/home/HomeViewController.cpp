#include "home/HomeViewController.h"

#include "platform/core/Scheduler.h"
#include "shell/AppDelegate.h"
#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<HomeViewController> registration;

HomeViewController::HomeViewController(QObject *parent)
    : TitledScreen(QStringLiteral("栖屿"), LeftButton::Menu, parent)
{
}

void HomeViewController::viewDidLoad()
{
    TitledScreen::viewDidLoad();
    // The home loads while the main screen is being built; the push is opened from it after.
    Scheduler::current().schedule(0, this, [] {
        AppDelegate *delegate = AppDelegate::ShareDelegate();
        if (!delegate)
            return;
        const QVariantMap payload = delegate->takePushDict(); // opened once, by the first home
        if (!payload.isEmpty())
            delegate->PushToDetailPushPage(payload);
    });
}
