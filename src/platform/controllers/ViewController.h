#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class NavigationController;
class TabBarController;
namespace KeyFocus {
struct Memory;
}
#include <QWidget>

#include "platform/controllers/InterfaceOrientation.h"

// What a screen shows in the navigation bar of its navigation controller: a title (or a widget in
// the title's place) and optional left and right widgets (owned by the item; the bar borrows them
// while the screen is on top).
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QWidget *leftWidget() const { return m_left; }
    void setLeftWidget(QWidget *widget);
    QWidget *rightWidget() const { return m_right; }
    void setRightWidget(QWidget *widget);
    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *widget);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    QString m_title;
    QPointer<QWidget> m_left, m_right, m_titleView;
    bool m_hidesBack = false;
};

// What a screen shows in the tab bar of its tab bar controller.
struct TabBarItem
{
    QString title;
    QPixmap image;
    QPixmap selectedImage;
    QString badgeValue;
};

// A screen: a controller that owns one root widget, made on first use by view() through
// loadView() and viewDidLoad(). Containers (navigation and tab bar controllers, the side menu)
// hold child controllers and tell them when they appear and disappear.
//
// Ownership: child controllers and presented controllers are QObject children. Release a
// controller with deleteLater() (what the containers do) or call dispose() before deleting it,
// so that teardown() still sees the whole object; a parent disposes its children first.
class ViewController : public QObject
{
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    static constexpr int PresentMs = 300;

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The root widget, loaded on first call.
    QWidget *view();
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    NavigationItem *navigationItem();
    TabBarItem &tabBarItem() { return m_tabBarItem; }

    ViewController *parentViewController() const { return m_parent; }
    QList<ViewController *> childViewControllers() const;
    void addChildViewController(ViewController *child);
    void removeFromParentViewController();
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    // Full-window modal presentation over the window that holds this screen; slides up from the
    // bottom when animated. The presented controller is owned by the presenting one and deleted
    // when dismissed.
    void presentViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presented, or, when it presented nothing, the presentation it is
    // part of.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const;

    // The orientations the screen shows in (portrait by default). Presented over the app's
    // window, a screen turns the window to one of them, and its dismissal turns the window back
    // to suit the screen it uncovers.
    virtual InterfaceOrientations supportedOrientations() const { return InterfaceOrientation::Portrait; }

    // Appearance, as containers drive it: will-appear/will-disappear, then did-appear/did-
    // disappear. Repeated calls in the same direction are ignored. Forwarded to the children that
    // appearanceChildren() names.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    Appearance appearance() const { return m_appearance; }
    // The screen that covered this one goes (`leaving`, its view, about to hide): the control
    // that opened it takes the focus back now, before the focus could fall to the window as the
    // view hides (a screen reader would say the window first).
    void takeFocusBackFrom(QWidget *leaving);

    // The title a screen reader says as the screen opens: its own, or the one its bar shows.
    QString spokenTitle();

    // Runs teardown() once; safe to call more than once.
    void dispose();

signals:
    void titleChanged(const QString &title);

protected:
    // Makes the root widget; the default is a plain white widget of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    // Last step before the controller goes; the whole object is still there.
    virtual void teardown() {}
    // The children that appear and disappear with this controller (default: all of them).
    virtual QList<ViewController *> appearanceChildren() const;

    void setView(QWidget *view);
    bool event(QEvent *event) override;

private:
    ViewController *rootAncestor();
    // Opened over another screen: atop a stack of more than one, or presented.
    bool opensAsScreen() const;
    void finishPresentation(ViewController *presented);

    QPointer<QWidget> m_view;
    bool m_loading = false;
    bool m_disposed = false;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    TabBarItem m_tabBarItem;
    QPointer<ViewController> m_parent;
    QList<QPointer<ViewController>> m_children;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAnimated = false;
    // The keyboard's focus within the screen when it was covered, given back when it shows again.
    std::shared_ptr<KeyFocus::Memory> m_focusWhenCovered;
};
