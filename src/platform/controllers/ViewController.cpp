#include "platform/controllers/ViewController.h"

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/ContainerView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/controllers/TabBarController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Screen.h"

#include <QEvent>
#include <QWidget>

#include <utility>

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{
}

NavigationItem::~NavigationItem()
{
    delete m_left.data();
    delete m_right.data();
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void NavigationItem::setLeftWidget(QWidget *widget)
{
    if (m_left != widget)
        delete m_left.data();
    m_left = widget;
    emit changed();
}

void NavigationItem::setRightWidget(QWidget *widget)
{
    if (m_right != widget)
        delete m_right.data();
    m_right = widget;
    emit changed();
}

void NavigationItem::setTitleView(QWidget *widget)
{
    if (m_titleView != widget)
        delete m_titleView.data();
    m_titleView = widget;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBack = hides;
    emit changed();
}

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Children still are whole objects here; let them tear down before QObject deletes them.
    const QList<QPointer<ViewController>> children = m_children;
    for (const auto &c : children)
        if (c)
            c->dispose();
    if (m_presented)
        m_presented->dispose();
    delete m_view.data();
}

bool ViewController::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete)
        dispose();
    return QObject::event(event);
}

void ViewController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The whole tree goes down while every view in it is still there: a grandchild's view sits
    // inside its ancestors' views, which an ancestor's destructor deletes before its QObject
    // children (and their children) are destroyed.
    const QList<QPointer<ViewController>> children = m_children; // a teardown may leave its parent
    for (const auto &c : children)
        if (c)
            c->dispose();
    if (m_presented)
        m_presented->dispose();
    teardown();
}

QWidget *ViewController::view()
{
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            ViewController::loadView();
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    setView(new ContainerView);
}

void ViewController::setView(QWidget *view)
{
    if (m_view == view)
        return;
    delete m_view.data();
    m_view = view;
}

void ViewController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
    // A title that comes once the screen is open: the screen is read by it, said at once while it
    // has the focus.
    if (m_appearance == Appearance::Appeared && m_view && opensAsScreen())
        KeyFocus::nameScreen(m_view, spokenTitle());
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> list;
    for (const auto &c : m_children)
        if (c)
            list << c.data();
    return list;
}

void ViewController::addChildViewController(ViewController *child)
{
    if (!child || child == this || child->m_parent == this)
        return;
    child->removeFromParentViewController();
    child->m_parent = this;
    child->setParent(this);
    m_children << child;
}

void ViewController::removeFromParentViewController()
{
    if (!m_parent)
        return;
    m_parent->m_children.removeAll(this);
    m_parent = nullptr;
    setParent(nullptr);
}

NavigationController *ViewController::navigationController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *tabs = qobject_cast<TabBarController *>(p))
            return tabs;
    return nullptr;
}

QList<ViewController *> ViewController::appearanceChildren() const { return childViewControllers(); }

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing && (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing))
        return;
    if (!appearing && (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing))
        return;
    view();
    m_transitionAnimated = animated;
    m_appearance = appearing ? Appearance::Appearing : Appearance::Disappearing;
    if (!appearing)
        m_focusWhenCovered = std::make_shared<KeyFocus::Memory>(KeyFocus::remember(m_view.data()));
    if (appearing && opensAsScreen())
        KeyFocus::nameScreen(m_view, spokenTitle());
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (ViewController *c : appearanceChildren())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    for (ViewController *c : appearanceChildren())
        c->endAppearanceTransition();
    if (m_appearance != Appearance::Appeared)
        return;
    // Back on screen: the control that opened what covered it has the keyboard's focus again.
    if (m_focusWhenCovered)
        KeyFocus::giveBack(*std::exchange(m_focusWhenCovered, nullptr));
    // Opened: read by its title, said as it opens.
    else if (opensAsScreen())
        KeyFocus::enterScreen(m_view, spokenTitle());
}

void ViewController::takeFocusBackFrom(QWidget *leaving)
{
    if (m_focusWhenCovered) {
        KeyFocus::giveBack(*m_focusWhenCovered, leaving);
        return;
    }
    for (ViewController *c : appearanceChildren())
        c->takeFocusBackFrom(leaving);
}

bool ViewController::opensAsScreen() const
{
    // A stack's or a presentation's own view holds the screen that speaks for it.
    if (qobject_cast<const NavigationController *>(this))
        return false;
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        return nav->viewControllers().size() > 1 || nav->presentingViewController();
    return m_presenting != nullptr;
}

QString ViewController::spokenTitle()
{
    if (!m_title.trimmed().isEmpty())
        return m_title.simplified();
    // The title a screen draws in a bar of its own (JovNavigationController).
    if (const QString drawn = property("qiyuBarTitle").toString(); !drawn.trimmed().isEmpty())
        return drawn.simplified();
    if (!m_navigationItem)
        return {};
    if (!m_navigationItem->title().trimmed().isEmpty())
        return m_navigationItem->title().simplified();
    // A title drawn in the bar's middle (a label, a button).
    return m_navigationItem->titleView() ? Accessible::nameOf(m_navigationItem->titleView()).simplified() : QString();
}

ViewController *ViewController::rootAncestor()
{
    ViewController *r = this;
    while (r->m_parent)
        r = r->m_parent;
    return r;
}

ViewController *ViewController::presentingViewController() const
{
    for (const ViewController *p = this; p; p = p->m_parent)
        if (p->m_presenting)
            return p->m_presenting;
    return nullptr;
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    ViewController *presenter = rootAncestor();
    // Present from the top of the chain of presentations, as the phone does.
    while (presenter->m_presented)
        presenter = presenter->m_presented;
    if (!controller || controller == presenter)
        return;
    QWidget *host = presenter->view()->window();
    controller->removeFromParentViewController();
    controller->setParent(presenter);
    controller->m_presenting = presenter;
    presenter->m_presented = controller;
    // The window turns first, so that the screen is laid out once, in the shape it shows in.
    if (auto *window = qobject_cast<AppWindow *>(host))
        window->turnToSuit(controller->supportedOrientations());

    QWidget *v = controller->view();
    v->setParent(host);
    v->setGeometry(host->rect());
    v->raise();
    v->show();
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    auto finish = [presenter = QPointer<ViewController>(presenter), c = QPointer<ViewController>(controller),
                   completion = std::move(completion)](bool) {
        if (presenter && c)
            presenter->finishPresentation(c);
        if (completion)
            completion();
    };
    if (animated) {
        v->move(0, host->height());
        Animator::animate(PresentMs, v, "pos", QPoint(0, 0), std::move(finish), Animator::Curve::EaseOut);
    } else {
        finish(true);
    }
}

void ViewController::finishPresentation(ViewController *presented)
{
    if (presented->m_view && m_view && presented->m_view->window() == m_view->window() && m_view->isWindow() == false)
        m_view->hide();
    endAppearanceTransition();
    presented->endAppearanceTransition();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    ViewController *presenter = this;
    if (!presenter->m_presented) {
        presenter = presentingViewController();
        if (!presenter)
            return;
    }
    ViewController *presented = presenter->m_presented;
    // Its presentation has already ended (it went with one below it): nothing left to close.
    if (!presented)
        return;
    // Anything presented on top of it goes with it.
    while (presented->m_presented) {
        ViewController *top = presented->m_presented;
        presented->m_presented = nullptr;
        top->m_presenting = nullptr;
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
        top->deleteLater();
    }
    // The window turns back to suit the screen that shows again: a screen it stopped suiting
    // stays as it was laid out, hidden, and goes.
    if (presenter->m_view)
        if (auto *window = qobject_cast<AppWindow *>(presenter->m_view->window()))
            window->turnToSuit(presenter->supportedOrientations());
    if (presenter->m_view)
        presenter->m_view->show();
    // The focus goes back as the presentation has gone (below), once what shows again has brought
    // itself up to date (signed in, the centre's name is the reader's own): a screen reader says
    // the control as it then is, and says no later change of its name.
    presented->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
    auto finish = [presenter = QPointer<ViewController>(presenter), p = QPointer<ViewController>(presented),
                   completion = std::move(completion)](bool) {
        if (p) {
            if (presenter)
                presenter->takeFocusBackFrom(p->m_view);
            if (p->m_view)
                p->m_view->hide();
            p->endAppearanceTransition();
            p->m_presenting = nullptr;
            p->deleteLater();
        }
        if (presenter) {
            presenter->m_presented = nullptr;
            presenter->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    QWidget *v = presented->view();
    if (animated && v->parentWidget())
        Animator::animate(PresentMs, v, "pos", QPoint(0, v->parentWidget()->height()), std::move(finish),
                          Animator::Curve::EaseIn);
    else
        finish(true);
}
