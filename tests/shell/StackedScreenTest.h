#pragma once
// Web page screen tests whose screens are pushed on a navigation stack over a plain first screen,
// as the lists push them, with the first-open guide already seen.

#include "platform/controllers/NavigationController.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Screen.h"
#include "shell/WebPageTest.h"

class StackedScreenTest : public WebPageTest
{
protected:
    void SetUp() override
    {
        WebPageTest::SetUp();
        Preferences::instance().setString(QStringLiteral("isDetailFirstLogin"), QStringLiteral("1"));
        home = new ViewController;
        nav = new NavigationController(home);
        nav->view()->resize(Screen::size());
        nav->beginAppearanceTransition(true, false); // as the window shows it
        nav->endAppearanceTransition();
    }
    void TearDown() override
    {
        Reachability::setProbe({});
        nav->dispose();
        delete nav;
        WebPageTest::TearDown();
    }

    // The pages a fake view was given, empty loads left out.
    static QStringList builtPages(const WebView *view)
    {
        QStringList built;
        if (const auto *fake = qobject_cast<const FakeWebView *>(view))
            for (const QString &html : fake->loadedHtml())
                if (!html.isEmpty())
                    built << html;
        return built;
    }
    static QString lastPage(const WebView *view)
    {
        const QStringList built = builtPages(view);
        return built.isEmpty() ? QString() : built.last();
    }
    // The page engine finishes a load and the page holds the bridge (fake views only).
    static void finishPageLoad(WebView *view, const QUrl &base)
    {
        if (auto *fake = qobject_cast<FakeWebView *>(view)) {
            fake->startLoad();
            fake->finishLoad(base);
        }
    }

    ViewController *home = nullptr;
    NavigationController *nav = nullptr;
};
