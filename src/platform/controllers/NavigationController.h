#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Animator.h"

class NavigationBar;

// A stack of screens: push slides the new screen in from the right over 0.3 s, pop slides the top
// one out to the right. Pushed controllers become children of the navigation controller; popped
// ones are released once their slide ends. Subclasses may replace the transitions by overriding
// push and pop and calling the base without animation.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int SlideMs = 300;

    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    ViewController *visibleViewController() const;

    virtual void pushViewController(ViewController *controller, bool animated);
    // Answers the controller that was on top; it stays valid until the event loop runs again.
    virtual ViewController *popViewControllerAnimated(bool animated);
    QList<ViewController *> popToRootViewControllerAnimated(bool animated);
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);
    void setViewControllers(const QList<ViewController *> &controllers);

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // A push or pop slide is running.
    bool isTransitioning() const { return Animator::isRunning(m_transition); }
    // Where the screens sit: below the bar when it shows, else the whole view.
    QRect contentRect() const;

signals:
    void didShowViewController(ViewController *controller);

protected:
    void loadView() override;
    QList<ViewController *> appearanceChildren() const override;
    void layoutScreens();

private:
    void settle();
    void refreshBar();
    bool isOnScreen() const;

    QList<QPointer<ViewController>> m_stack;
    NavigationBar *m_bar = nullptr;
    bool m_barHidden = false;
    Animator::Id m_transition = 0;
};
