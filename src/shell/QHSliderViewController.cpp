/*
 * A single container controller with three host widgets in its view: left, main and right. It
 * places the child controllers' views inside those hosts and slides the side hosts in and out, by
 * button, keys or a pan gesture. While a side is out, an overlay on the main view dims it, and its
 * opacity follows how far the side is open. Opening sets m_showingLeft or m_showingRight,
 * remembers the focus, adds the overlay and starts an animation. finishOpen* and finishClose run
 * when the animation ends: they enable input, the overlay tap and focus, or take them back. Child
 * controllers must be set before the view loads, because viewDidLoad places them.
 */
#include "shell/QHSliderViewController.h"

#include "platform/controllers/NavigationController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "shell/ClassRegistry.h"

#include <QKeyEvent>

namespace {
// The drag's last finger position and movement, shared by all drags (one runs at a time).
double g_lastX = 0;
// File-level, so all instances share them.
double g_movement = 0;

// Turns mouse input on or off by clearing or setting WA_TransparentForMouseEvents; null is
// ignored.
void setInteractive(QWidget *w, bool on)
{
    if (w)
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}
}

QHSliderViewController *QHSliderViewController::sharedSliderController()
{
    // Through QPointer, a deleted instance is replaced by a new one on the next call instead of
    // being handed out dangling.
    static QPointer<QHSliderViewController> shared;
    if (!shared)
        shared = new QHSliderViewController;
    return shared;
}

QHSliderViewController::QHSliderViewController(QObject *parent)
    : ViewController(parent)
{
}

void QHSliderViewController::adopt(ViewController *controller)
{
    // A controller that is already a child is not added again, so one controller may sit in
    // several slots or be set twice.
    if (controller && controller->parentViewController() != this)
        addChildViewController(controller);
}

void QHSliderViewController::setLeftVC(ViewController *controller)
{
    adopt(controller);
    // Only adopts and records it; the view is placed in a host by viewDidLoad.
    m_leftVC = controller;
}

void QHSliderViewController::setRightVC(ViewController *controller)
{
    adopt(controller);
    m_rightVC = controller;
}

void QHSliderViewController::setMainVC(ViewController *controller)
{
    adopt(controller);
    m_mainVC = controller;
}

QList<ViewController *> QHSliderViewController::appearanceChildren() const
{
    QList<ViewController *> list;
    // The same controller may fill several slots; it is listed once, and only while it is still a
    // child here with its view loaded.
    for (ViewController *c : {m_leftVC.data(), m_rightVC.data(), m_mainVC.data()})
        if (c && c->parentViewController() == this && c->isViewLoaded() && !list.contains(c))
            list << c;
    return list;
}

void QHSliderViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    view()->setAutoFillBackground(false);
    initSubviews();
    // The hosts must exist before the children's views are put into them.
    initChildControllers(m_leftVC, m_rightVC);
    // Escape (and the mouse's back button) closes a side bar that shows; else the screen's own.
    DesktopInput::setBack(view(), [this] {
        if (!m_showingLeft && !m_showingRight)
            return false;
        closeSideBar();
        return true;
    });
    // F10 and the menu key open and close the side menu, as its button and Escape do.
    DesktopInput::setKeys(view(), [this](QKeyEvent *key) {
        // Any modifier but the keypad one refuses the key, e.g. Shift+F10 is not handled here.
        if ((key->key() != Qt::Key_F10 && key->key() != Qt::Key_Menu) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (m_showingLeft || m_showingRight)
            closeSideBar();
        else
            showLeftViewController();
        return true;
    });
    if (m_mainVC)
        showContentControllerWithModel(ClassRegistry::classNameOf(m_mainVC));

    m_pan = new PanGestureRecognizer(view());
    // The pan covers the whole view; each state change drives the slide.
    connect(m_pan, &GestureRecognizer::stateChanged, this, [this] { moveViewWithGesture(m_pan); });
}

void QHSliderViewController::initSubviews()
{
    QWidget *v = view();
    const int w = v->width(), h = v->height();
    m_rightSideView = new QWidget(v);
    // The right host waits off-screen at x W and the left at -W. They are made right, left, then
    // main, so the main host stacks on top.
    m_rightSideView->setGeometry(w, 0, w, h);
    m_leftSideView = new QWidget(v);
    // The side menu says whether it is open.
    Accessible::setName(m_leftSideView, QStringLiteral("菜单"));
    Accessible::setExpanded(m_leftSideView, false);
    m_leftSideView->setGeometry(-w, 0, w, h);
    m_mainContentView = new QWidget(v);
    m_mainContentView->setGeometry(0, 0, w, h);
    for (QWidget *host : {m_rightSideView.data(), m_leftSideView.data(), m_mainContentView.data()})
        host->show();
}

void QHSliderViewController::initChildControllers(ViewController *leftVC, ViewController *rightVC)
{
    // Placed only if that side is allowed when the view loads.
    if (rightVC && m_canShowRight) {
        adopt(rightVC);
        QWidget *rv = rightVC->view();
        rv->setParent(m_rightSideView);
        rv->move(0, 0);
        rv->show();
    }
    if (leftVC && m_canShowLeft) {
        adopt(leftVC);
        QWidget *lv = leftVC->view();
        // Example: W 375 and a 300-wide panel give 75; the panel sits at x 75 in its host, so with
        // the host at -75 it spans 0–300 on screen.
        m_nDurationLeft = view()->width() - lv->width();
        lv->setParent(m_leftSideView);
        lv->move(qRound(m_nDurationLeft), 0);
        lv->show();
    }
}

void QHSliderViewController::showContentControllerWithModel(const QString &className)
{
    // Before viewDidLoad there is no host, and nothing happens.
    if (!m_mainContentView)
        return;
    ViewController *controller = m_controllers.value(className);
    if (!controller) {
        controller = ClassRegistry::create(className);
        // An unknown class leaves the screen as it was.
        if (!controller)
            return;
        adopt(controller);
        m_controllers.insert(className, controller);
    }
    // Appearance calls are sent only while the container itself has appeared.
    const bool live = appearance() == Appearance::Appeared;
    ViewController *old = m_mainVC;
    const auto shown = m_mainContentView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The host holds a single content view; the previous one is detached, not deleted, so the
    // cached controller keeps it.
    if (!shown.isEmpty() && shown.first() != controller->view()) {
        shown.first()->hide();
        shown.first()->setParent(nullptr);
    }
    if (live && old && old != controller) {
        // The old controller disappears before the new one appears.
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    QWidget *cv = controller->view();
    cv->setParent(m_mainContentView);
    cv->setGeometry(m_mainContentView->rect());
    cv->show();
    m_mainVC = controller;
    if (live && old != controller) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
    // A main controller handed in by class is replaced by the instance made here.
    if (old && old != controller && !m_controllers.values().contains(old)) {
        old->removeFromParentViewController();
        old->deleteLater();
    }
}

int QHSliderViewController::mainWidth() const
{
    // Before anything loads this is 0.
    if (m_mainVC && m_mainVC->isViewLoaded())
        return m_mainVC->view()->width();
    return m_mainContentView ? m_mainContentView->width() : 0;
}

qreal QHSliderViewController::overlayAlpha(qreal offset, qreal scale) const
{
    const int w = mainWidth();
    // Example: width 400 at scale 0.8 gives offset 400 → 0.8 and offset 200 → 0.4; a width of 0
    // gives 0.
    return w > 0 ? qBound(0.0, scale * offset / w, 1.0) : 0.0;
}

void QHSliderViewController::configureViewBlurWith(qreal offset, qreal scale)
{
    // Made lazily, and only when a main controller exists; as a child of the main view it covers
    // just the content.
    if (!m_overlay && m_mainVC) {
        QWidget *host = m_mainVC->view();
        m_overlay = new ImageView(host);
        m_overlay->setGeometry(host->rect());
        m_overlay->setBackgroundColor(QColor(51, 51, 51, 153));
        KeyFocus::markBackdrop(m_overlay); // Escape and the menu key close the menu
        m_tap = new TapGestureRecognizer(m_overlay);
        // The dimmed screen beside the open menu closes it.
        Accessible::setRole(m_overlay, QAccessible::Button);
        Accessible::setName(m_overlay, QStringLiteral("关闭菜单"));
        Accessible::setPress(m_overlay, [this] { closeSideBar(); });
        // The tap stays off until a side has finished opening, so a tap during the animation does
        // nothing.
        m_tap->setEnabled(false);
        m_tap->setShouldBegin([this](GestureRecognizer *r) { return tapMayReceive(r); });
        connect(m_tap, &TapGestureRecognizer::tapped, this, &QHSliderViewController::closeSideBar);
        m_overlay->show();
    }
    if (m_overlay) {
        // Raised on each call so it stays above any content view added since.
        m_overlay->raise();
        Animator::setOpacity(m_overlay, overlayAlpha(offset, scale));
    }
}

void QHSliderViewController::removeconfigureViewBlur()
{
    // The QPointer then reads null, so the next configureViewBlurWith builds a fresh overlay; with
    // no overlay the delete does nothing.
    delete m_overlay.data(); // takes its tap recognizer with it
}

void QHSliderViewController::setTapEnabled(bool enabled)
{
    if (m_tap)
        m_tap->setEnabled(enabled);
}

bool QHSliderViewController::tapMayReceive(GestureRecognizer *recognizer)
{
    QWidget *window = view()->window();
    const QWidget *touched = window->childAt(recognizer->locationIn(window).toPoint());
    const auto *cell = touched ? qobject_cast<const TableViewCell *>(touched->parentWidget()) : nullptr;
    // Refuses a tap whose topmost widget under the finger is a TableViewCell's content view.
    return !(cell && cell->contentView() == touched);
}

void QHSliderViewController::animateOverlay(qreal offset, qreal scale, QWidget *host, int hostX, int durationMs,
                                            std::function<void(bool)> done)
{
    std::vector<Animator::Change> changes;
    // The opacity animates only when an overlay exists; the host always moves.
    if (m_overlay)
        changes.push_back({m_overlay, "opacity", overlayAlpha(offset, scale)});
    changes.push_back({host, "x", hostX});
    Animator::animate(durationMs, std::move(changes), std::move(done));
}

void QHSliderViewController::finishOpenLeft()
{
    Accessible::setExpanded(m_leftSideView, true);
    setInteractive(m_leftSideView, true);
    setTapEnabled(true);
    // Opened with the keyboard in hand: its first entry has the focus.
    if (KeyFocus::keyboardMode())
        KeyFocus::focusFirstIn(m_leftSideView);
}

void QHSliderViewController::finishOpenRight()
{
    setInteractive(m_rightSideView, true);
    setTapEnabled(true);
    if (KeyFocus::keyboardMode())
        KeyFocus::focusFirstIn(m_rightSideView);
    // The caller's hook runs after the right side is fully open.
    if (m_finishShowRight)
        m_finishShowRight();
}

void QHSliderViewController::finishClose(QWidget *host)
{
    if (host)
        host->lower();
    // Both flags clear, whichever side closed.
    m_showingLeft = m_showingRight = false;
    Accessible::setExpanded(m_leftSideView, false);
    setTapEnabled(false);
    removeconfigureViewBlur();
    // The focus leaves the bar that went out of sight, back to where it was before it opened.
    QWidget *focus = view()->window()->focusWidget();
    // The focus is moved back only if it was inside the closing host; focus moved elsewhere
    // meanwhile is left alone.
    if (host && focus && host->isAncestorOf(focus)) {
        view()->window()->setFocus(Qt::OtherFocusReason);
        if (m_focusBeforeSide)
            KeyFocus::giveBack(*m_focusBeforeSide);
    }
    m_focusBeforeSide.reset();
}

void QHSliderViewController::showLeftViewController()
{
    // A second call while open closes the menu instead.
    if (m_showingLeft) {
        closeSideBar();
        return;
    }
    if (!leftAvailable() || !m_leftSideView)
        return;
    m_focusBeforeSide = std::make_shared<KeyFocus::Memory>(KeyFocus::remember(view()));
    m_showingLeft = true;
    m_leftSideView->raise();
    emit leftWillShow();
    // The overlay starts at opacity 0 and animates to mainWidth × 0.8 / mainWidth = 0.8.
    configureViewBlurWith(0, ButtonScale);
    animateOverlay(mainWidth(), ButtonScale, m_leftSideView, -qRound(m_nDurationLeft), AnimationMs,
                   [this, self = QPointer<QHSliderViewController>(this)](bool finished) {
                       // Skipped when the container is gone or the animation did not finish.
                       if (self && finished)
                           finishOpenLeft();
                   });
}

void QHSliderViewController::showRightViewController()
{
    if (m_showingRight) {
        closeSideBar();
        return;
    }
    if (!rightAvailable() || !m_rightSideView)
        return;
    m_focusBeforeSide = std::make_shared<KeyFocus::Memory>(KeyFocus::remember(view()));
    m_showingRight = true;
    m_rightSideView->raise();
    // With scale 1.0 the overlay ends fully opaque.
    configureViewBlurWith(0, RightScale);
    animateOverlay(mainWidth(), RightScale, m_rightSideView, 0, AnimationMs,
                   [this, self = QPointer<QHSliderViewController>(this)](bool finished) {
                       if (self && finished)
                           finishOpenRight();
                   });
}

void QHSliderViewController::closeSideBar()
{
    closeSideBarWithAnimate(true, [](bool) {});
}

void QHSliderViewController::closeSideBarWithAnimate(bool animate, std::function<void(bool)> complete)
{
    if (!m_leftSideView)
        return;
    // Only m_showingLeft picks the side; with neither showing, the right host is moved and
    // finishClose still runs, clearing the flags and the overlay.
    const bool left = m_showingLeft;
    QWidget *host = left ? m_leftSideView.data() : m_rightSideView.data();
    const qreal scale = left ? ButtonScale : RightScale;
    // The left host goes fully off the left edge; the right host goes to x mainWidth.
    const int x = left ? -host->width() : mainWidth();
    auto rest = [this, self = QPointer<QHSliderViewController>(this), host = QPointer<QWidget>(host),
                 complete = std::move(complete)](bool finished) {
        // An interrupted animation never calls `complete`.
        if (!self || !finished)
            return;
        finishClose(host);
        if (complete)
            complete(true);
    };
    if (animate) {
        animateOverlay(0, scale, host, x, AnimationMs, std::move(rest));
    } else {
        // The overlay is set to opacity 0, the host jumps into place, and the rest runs at once.
        if (m_overlay)
            Animator::setOpacity(m_overlay, overlayAlpha(0, scale));
        host->move(x, host->y());
        rest(true);
    }
}

void QHSliderViewController::moveViewWithGesture(GestureRecognizer *recognizer)
{
    if (!recognizer || !m_leftSideView)
        return;
    // Window coordinates stay put while the hosts move.
    const double x = recognizer->locationIn(view()->window()).x();
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        // A drag's first event only records the finger; its direction is decided on the first
        // move.
        g_lastX = x;
        break;
    case GestureRecognizer::State::Changed: {
        // Example: from 100 to 112 the step is +12, rightward.
        g_movement = x - g_lastX;
        g_lastX = x;
        // Only a side that has a panel is marked, so a leftward start never blocks the menu.
        if (!m_showingLeft && !m_showingRight) {
            if (g_movement > 0 && leftAvailable()) {
                m_showingLeft = true;
                m_leftSideView->raise();
                emit leftWillShow();
            } else if (g_movement <= 0 && rightAvailable()) {
                m_showingRight = true;
                m_rightSideView->raise();
            }
        }
        if (m_showingLeft) {
            const int openX = -qRound(m_nDurationLeft);
            // Once fully open, further rightward motion is ignored; a leftward drag still closes.
            if ((m_leftSideView->x() >= openX && g_movement > 0) || !leftAvailable())
                return;
            // Example: W 400 and the finger at 200 give 200 × 0.8125 / 400 ≈ 0.41.
            configureViewBlurWith(x, DragScale);
            const int moved = qRound(m_leftSideView->x() + g_movement);
            // Kept between fully hidden (-width) and fully open (-nDurationLeft).
            m_leftSideView->move(qBound(-m_leftSideView->width(), moved, openX), m_leftSideView->y());
        } else if (m_showingRight) {
            if ((g_movement < 0 && m_rightSideView->x() <= 0) || !rightAvailable())
                return;
            // For the right side, the overlay follows the distance from the right edge.
            configureViewBlurWith(view()->width() - x, DragScale);
            const int moved = qRound(m_rightSideView->x() + g_movement);
            m_rightSideView->move(qBound(0, moved, m_rightSideView->width()), m_rightSideView->y());
        }
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        const qreal w = mainWidth();
        // With no width the drag ends without settling either way.
        if (w <= 0)
            return;
        // Wraps each finishing step to run only if the container survives and the animation
        // completes.
        auto guarded = [this, self = QPointer<QHSliderViewController>(this)](auto step) {
            return [self, step](bool finished) {
                if (self && finished)
                    step();
            };
        };
        if (m_showingLeft && leftAvailable()) {
            const qreal lx = m_leftSideView->x();
            const qreal fraction = -lx / w;
            // Stays open when more than half the panel shows. Example: W 400, panel 300,
            // nDurationLeft 100: open when lx > -250; lx -200 gives fraction 0.5, so 500 ms either
            // way.
            if (lx + m_leftSideView->width() > (m_leftSideView->width() - m_nDurationLeft) / 2)
                animateOverlay(w, DragScale, m_leftSideView, -qRound(m_nDurationLeft), qRound(fraction * 1000),
                               guarded([this] { finishOpenLeft(); }));
            else
                animateOverlay(0, DragScale, m_leftSideView, -m_leftSideView->width(),
                               qRound((1 - fraction) * 1000), guarded([this] { finishClose(m_leftSideView); }));
        } else if (m_showingRight && rightAvailable()) {
            const qreal rx = m_rightSideView->x();
            const qreal fraction = rx / w;
            // Example: w 400 and rx 150 open in 375 ms; rx 300 closes in 250 ms.
            if (rx < w / 2)
                animateOverlay(w, RightScale, m_rightSideView, 0, qRound(fraction * 1000),
                               guarded([this] { finishOpenRight(); }));
            else
                animateOverlay(0, RightScale, m_rightSideView, qRound(w), qRound((1 - fraction) * 1000),
                               guarded([this] { finishClose(m_rightSideView); }));
        }
        break;
    }
    default:
        break;
    }
}
