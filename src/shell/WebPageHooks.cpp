/*
 * Holds each hook in a function-local static that is reached only through its accessor, so the
 * hook exists on first use whatever the start-up order. Each public call checks that its hook is
 * set before calling it. An unset hook makes it do nothing, return false, or return an empty
 * string.
 */
#include "shell/WebPageHooks.h"

#include "platform/controllers/NavigationController.h"

namespace WebPageHooks {
namespace {
ScreenFactory &signIn()
{
    static ScreenFactory f;
    return f;
}
std::function<void()> &mainScreen()
{
    static std::function<void()> f;
    return f;
}
std::function<QString()> &backGEnterReader()
{
    static std::function<QString()> f;
    return f;
}
}

void setSignInScreenFactory(ScreenFactory factory) { signIn() = std::move(factory); }

bool presentSignIn(ViewController *from)
{
    ViewController *screen = signIn() ? signIn()() : nullptr;
    if (!screen || !from)
        return false;
    from->presentViewController(new NavigationController(screen), true);
    return true;
}

void setMainScreenBuilder(std::function<void()> build) { mainScreen() = std::move(build); }

void buildMainScreen()
{
    if (mainScreen())
        mainScreen()();
}

void setBackGEnterReader(std::function<QString()> read) { backGEnterReader() = std::move(read); }

QString backGEnter() { return backGEnterReader() ? backGEnterReader()() : QString(); }

}
