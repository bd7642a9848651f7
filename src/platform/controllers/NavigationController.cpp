/*
 * Keeps a stack of child screens, the last one on top, and shows the top one's view under a
 * navigation bar in a container view. Push slides the new view in from the right and pop slides
 * the top one out. Each slide is recorded in m_transition, and settle finishes it before any other
 * change so two slides never overlap. While on screen, each change brackets the leaving and
 * arriving screens with appearance transitions and emits didShowViewController when done. Without
 * a loaded view only the stack changes; loadView attaches every screen later.
 */
#include "platform/controllers/NavigationController.h"

#include "platform/controllers/NavigationBar.h"
#include "platform/widgets/Screen.h"

#include "platform/controllers/ContainerView.h"

NavigationController::NavigationController(ViewController *root, QObject *parent)
    : ViewController(parent)
{
    if (root) {
        addChildViewController(root);
        m_stack << root;
    }
}

void NavigationController::loadView()
{
    auto *v = new ContainerView([this] { layoutScreens(); });
    setView(v);
    m_bar = new NavigationBar(v);
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewControllerAnimated(true); });
    // The bar may have been hidden before the view existed, so the flag is applied now.
    m_bar->setVisible(!m_barHidden);
    for (const auto &c : std::as_const(m_stack)) {
        QWidget *cv = c->view();
        cv->setParent(v);
        // Only the top screen's view shows; the ones below stay attached but hidden.
        cv->setVisible(c == m_stack.last());
    }
    layoutScreens();
    refreshBar();
}

NavigationBar *NavigationController::navigationBar()
{
    // Loads the view if needed, since the bar is made only there.
    view();
    return m_bar;
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &c : m_stack)
        if (c)
            list << c.data();
    return list;
}

ViewController *NavigationController::topViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last().data();
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

QList<ViewController *> NavigationController::appearanceChildren() const
{
    if (ViewController *top = topViewController())
        return {top};
    return {};
}

QRect NavigationController::contentRect() const
{
    if (!isViewLoaded())
        return Screen::bounds();
    QWidget *v = const_cast<NavigationController *>(this)->view();
    if (m_barHidden)
        return v->rect();
    // Below the bar: in a 320×568 view the content is (0, 64, 320, 504).
    return QRect(0, NavigationBar::Height, v->width(), v->height() - NavigationBar::Height);
}

void NavigationController::layoutScreens()
{
    if (!isViewLoaded())
        return;
    QWidget *v = view();
    m_bar->setGeometry(0, 0, v->width(), NavigationBar::Height);
    const QRect r = contentRect();
    for (const auto &c : std::as_const(m_stack))
        if (c && c->isViewLoaded() && !Animator::isAnimating(c->view()))
            c->view()->setGeometry(r);
    m_bar->raise();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // The bar shows or hides at once, whatever animated asks for.
    Q_UNUSED(animated);
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    if (m_bar)
        m_bar->setVisible(!hidden);
    layoutScreens();
}

bool NavigationController::isOnScreen() const
{
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

void NavigationController::refreshBar()
{
    if (!m_bar)
        return;
    ViewController *top = topViewController();
    // Screens may change their items while they appear (after the bar was filled for them).
    if (top)
        connect(top->navigationItem(), &NavigationItem::changed, this, &NavigationController::refreshBar,
                Qt::UniqueConnection);
    // canGoBack is true only with at least two screens on the stack.
    m_bar->showItem(top ? top->navigationItem() : nullptr, top ? top->title() : QString(), m_stack.size() > 1);
}

void NavigationController::settle()
{
    // A running slide is finished before the next change; an m_transition of 0 means none is
    // running.
    if (m_transition)
        Animator::finish(m_transition);
    m_transition = 0;
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // Null or already stacked screens are ignored, so each stack entry stays unique.
    if (!controller || m_stack.contains(controller))
        return;
    settle();
    ViewController *previous = topViewController();
    addChildViewController(controller);
    m_stack << controller;
    // Without a loaded view the screen only joins the stack; loadView attaches it later.
    if (!isViewLoaded())
        return;
    QWidget *v = view();
    QWidget *cv = controller->view();
    cv->setParent(v);
    cv->setGeometry(contentRect());
    cv->show();
    cv->raise();
    m_bar->raise();
    refreshBar();
    const bool live = isOnScreen();
    if (live) {
        if (previous)
            previous->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    // The slide ends early, without its frames, when the navigation controller goes with its
    // views (a dismissed presentation): then there is nothing left to finish.
    auto done = [this, self = QPointer<NavigationController>(this), previous = QPointer<ViewController>(previous),
                 c = QPointer<ViewController>(controller), live](bool) {
        // The controller may be deleted before the slide ends; then nothing is touched.
        if (!self)
            return;
        m_transition = 0;
        // The covered screen is hidden once the slide ends, keeping only the top view visible.
        if (previous && previous != topViewController() && previous->isViewLoaded())
            previous->view()->hide();
        if (live) {
            if (previous)
                previous->endAppearanceTransition();
            if (c)
                c->endAppearanceTransition();
        }
        layoutScreens();
        if (c)
            emit didShowViewController(c);
    };
    // The first screen, or an unanimated push, finishes at once. Otherwise the view starts one
    // width to the right (x 320 in a 320-wide view) and slides to the content's top-left.
    if (animated && previous) {
        cv->move(v->width(), contentRect().y());
        m_transition = Animator::animate(SlideMs, cv, "pos", contentRect().topLeft(), std::move(done));
    } else {
        done(true);
    }
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    settle();
    ViewController *top = m_stack.takeLast();
    ViewController *below = topViewController();
    // Without a loaded view the popped screen just leaves and is deleted later.
    if (!isViewLoaded()) {
        top->removeFromParentViewController();
        top->deleteLater();
        return top;
    }
    QWidget *bv = below->view();
    bv->setParent(view());
    bv->setGeometry(contentRect());
    bv->show();
    bv->stackUnder(top->view());
    refreshBar();
    const bool live = isOnScreen();
    if (live) {
        top->beginAppearanceTransition(false, animated);
        below->beginAppearanceTransition(true, animated);
    }
    // What opened the leaving screen shows again under it, brought up to date as it appears: the
    // focus goes back there at once.
    if (live && top->isViewLoaded())
        below->takeFocusBackFrom(top->view());
    auto done = [this, self = QPointer<NavigationController>(this), top = QPointer<ViewController>(top),
                 below = QPointer<ViewController>(below), live](bool) {
        if (!self)
            return;
        m_transition = 0;
        // The popped screen is removed and deleted only after its slide, so its view stays drawn
        // while it leaves.
        if (top) {
            if (below && live && top->isViewLoaded())
                below->takeFocusBackFrom(top->view());
            if (top->isViewLoaded())
                top->view()->hide();
            if (live)
                top->endAppearanceTransition();
            top->removeFromParentViewController();
            top->deleteLater();
        }
        if (below && live)
            below->endAppearanceTransition();
        layoutScreens();
        if (below)
            emit didShowViewController(below);
    };
    // The leaving view slides right until it is one width off, keeping its content top.
    if (animated)
        m_transition = Animator::animate(SlideMs, top->view(), "pos",
                                         QPoint(view()->width(), contentRect().y()), std::move(done));
    else
        done(true);
    // Callers get the popped screen, which deleteLater removes once its slide has ended.
    return top;
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller, bool animated)
{
    const int index = m_stack.indexOf(controller);
    // Unknown screens and the current top pop nothing and return an empty list.
    if (index < 0 || index == m_stack.size() - 1)
        return {};
    settle();
    QList<ViewController *> popped;
    // The screens between go at once without appearing; the top one slides out.
    while (m_stack.size() > index + 2) {
        // With stack A B C D and A as the target, B and C are taken here, then D is popped with a
        // slide.
        ViewController *c = m_stack.takeAt(index + 1);
        popped << c;
        if (c->isViewLoaded())
            c->view()->hide();
        c->removeFromParentViewController();
        c->deleteLater();
    }
    popped << popViewControllerAnimated(animated);
    return popped;
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.isEmpty())
        return {};
    return popToViewController(m_stack.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers)
{
    settle();
    ViewController *oldTop = topViewController();
    const bool live = isOnScreen();
    // Screens not in the new list leave and are deleted; when on screen, the old top first gets an
    // immediate disappear.
    for (const auto &c : std::as_const(m_stack)) {
        if (c && !controllers.contains(c.data())) {
            if (live && c == oldTop) {
                c->beginAppearanceTransition(false, false);
                c->endAppearanceTransition();
            }
            c->removeFromParentViewController();
            c->deleteLater();
        }
    }
    m_stack.clear();
    for (ViewController *c : controllers) {
        addChildViewController(c);
        m_stack << c;
    }
    if (!isViewLoaded())
        return;
    for (const auto &c : std::as_const(m_stack)) {
        QWidget *cv = c->view();
        cv->setParent(view());
        cv->setVisible(c == m_stack.last());
    }
    layoutScreens();
    refreshBar();
    ViewController *top = topViewController();
    // The new top appears at once only when it differs from the old one.
    if (live && top && top != oldTop) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}
