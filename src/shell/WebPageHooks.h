#pragma once

#include <QString>

#include <functional>

class ViewController;

// What the web page screens need from screens that live elsewhere: the sign-in screen (accounts
// area) and the main-screen build of start-up (the app delegate). Those areas install them when
// the app starts; tests install fakes. Without a hook the step is skipped.
namespace WebPageHooks {
using ScreenFactory = std::function<ViewController *()>;

// A new sign-in screen that dismisses itself when it closes, after a sign-in or a cancel.
void setSignInScreenFactory(ScreenFactory factory);
// Presents a new sign-in screen in a new navigation controller from `from`, animated. False when
// no sign-in screen could be made.
bool presentSignIn(ViewController *from);

// Builds the main screen (side menu, tabs) in the window.
void setMainScreenBuilder(std::function<void()> build);
void buildMainScreen();

// The app delegate's `backGEnter`: "1" once the app has come back from the background.
void setBackGEnterReader(std::function<QString()> read);
QString backGEnter();
}
