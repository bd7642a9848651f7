/*
 * Slides the whole navigation view sideways over a picture of the screen below, for pushes, pops
 * and a rightward pan. pushViewController takes a picture of the top screen into m_screenShots
 * before the new one goes on. realignScreenShots runs around each stack change and after
 * didShowViewController, and keeps one picture per screen below the top, in stack order. Each
 * slide first makes sure a black background lies under the navigation view and puts the matching
 * picture in it, under the black mask. It then animates the slideX property, whose setter
 * moveViewWithX also fades the mask. The real push or pop happens in the slide's completion, and
 * settleSlide finishes a running slide before the next change.
 */
#include "shell/RvNavigationController.h"

#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "shell/AppDelegate.h"

#include <QApplication>

namespace {
// Makes a plain black child of parent; the empty rect leaves the geometry to the caller, who sets
// it straight after.
QWidget *blackView(QWidget *parent)
{
    return filledView(parent, QRect(), Qt::black);
}
}

RvNavigationController::RvNavigationController(ViewController *root, QObject *parent)
    : NavigationController(root, parent)
{
}

void RvNavigationController::viewDidLoad()
{
    NavigationController::viewDidLoad();
    // The screens draw their own bars; the platform bar stays out of sight.
    setNavigationBarHidden(true);
    m_isMoving = false;
    // The recognizer sits on the navigation view itself, so a drag anywhere over the stacked
    // screens can start a swipe back; gestureRecognizerShouldBegin decides whether it may.
    m_pan = new PanGestureRecognizer(view());
    m_pan->setShouldBegin([this](GestureRecognizer *r) { return gestureRecognizerShouldBegin(r); });
    // Every state change goes to handlePanGesture, which acts on the recognizer's current state.
    connect(m_pan, &GestureRecognizer::stateChanged, this, [this] { handlePanGesture(m_pan); });
    // Also runs after shows made by the base class alone, so the pictures never keep an entry for
    // a screen that has left.
    connect(this, &NavigationController::didShowViewController, this, [this] { realignScreenShots(); });
}

void RvNavigationController::viewWillAppear(bool animated)
{
    NavigationController::viewWillAppear(animated);
    // Hidden again on each appearance, since a screen on the stack may have shown the bar.
    setNavigationBarHidden(true);
}

QList<RvNavigationController::ScreenShot> RvNavigationController::screenShotsList() const { return m_screenShots; }

qreal RvNavigationController::maskAlpha(qreal x) { return qMax(0.0, 0.4 - x / 800.0); }

// Reports the view's live x, or 0 while the view is not loaded; the const_cast is there because
// view() is not const.
qreal RvNavigationController::slideX() const { return isViewLoaded() ? const_cast<RvNavigationController *>(this)->view()->x() : 0; }

void RvNavigationController::moveViewWithX(qreal x)
{
    QWidget *v = view();
    // Clamped to the view's own width: with width 375, x = -30 becomes 0 and x = 500 becomes 375,
    // so a leftward drag never moves the screen past its resting place.
    x = qBound<qreal>(0, x, v->width());
    v->move(qRound(x), v->y());
    // The mask exists only once checkBackgroudViewExist has built it.
    if (m_blackMask)
        Animator::setOpacity(m_blackMask, maskAlpha(x));
}

QPixmap RvNavigationController::ViewRenderImage() { return view()->grab(); }

void RvNavigationController::checkBackgroudViewExist()
{
    QWidget *v = view();
    QWidget *window = v->parentWidget();
    // With no parent there is nowhere to put a sibling under the view, so nothing is built or
    // shown.
    if (!window)
        return;
    // Built only once: the background takes the view's size and y at that moment, and the mask
    // covers it entirely.
    if (!m_backgroundView) {
        m_backgroundView = blackView(window);
        m_backgroundView->setGeometry(QRect(QPoint(0, v->y()), v->size()));
        m_blackMask = blackView(m_backgroundView);
        m_blackMask->setGeometry(m_backgroundView->rect());
        m_blackMask->show();
    }
    // Restacked on each call, so the background always lies directly under the navigation view and
    // shows through wherever the view has slid away.
    m_backgroundView->stackUnder(v);
    m_backgroundView->show();
}

void RvNavigationController::addLastScreenShotView(ViewController *of)
{
    // Needs the background first; without it no picture is shown.
    if (!m_backgroundView)
        return;
    // Only one picture lies in the background at a time, so the previous one is deleted.
    delete m_lastScreenShotView.data();
    QPixmap image;
    // Searched from the newest entry, so the latest picture taken while `of` was on top wins.
    for (auto it = m_screenShots.crbegin(); it != m_screenShots.crend(); ++it)
        if (it->of == of) {
            image = it->image;
            break;
        }
    if (image.isNull() && of)
        image = of->view()->grab(); // put on the stack without a push: no picture was taken
    m_lastScreenShotView = new ImageView(image, m_backgroundView);
    m_lastScreenShotView->setGeometry(m_backgroundView->rect());
    // Kept under the mask, so that the darkening covers the picture.
    if (m_blackMask)
        m_lastScreenShotView->stackUnder(m_blackMask);
    m_lastScreenShotView->show();
}

// The screen a pop would uncover, or null when fewer than two are on the stack.
ViewController *RvNavigationController::belowTop() const
{
    const QList<ViewController *> stack = viewControllers();
    return stack.size() >= 2 ? stack[stack.size() - 2] : nullptr;
}

// For each stack entry except the top (i + 1 < size), keeps the newest picture of that controller,
// in stack order. Pictures of controllers that left, of the top and older duplicates are dropped;
// a screen without a picture gets no entry. E.g. stack [A, B, C] with pictures [A, B, X] keeps [A,
// B].
void RvNavigationController::realignScreenShots()
{
    const QList<ViewController *> stack = viewControllers();
    QList<ScreenShot> kept;
    for (int i = 0; i + 1 < stack.size(); ++i) {
        for (int j = int(m_screenShots.size()) - 1; j >= 0; --j) {
            if (m_screenShots[j].of == stack[i]) {
                kept << m_screenShots[j];
                break;
            }
        }
    }
    m_screenShots = kept;
}

void RvNavigationController::settleSlide()
{
    // A slide still running is taken to its end before the next change, so the view does not keep
    // moving under it; m_slide is cleared either way.
    if (m_slide && Animator::isRunning(m_slide))
        Animator::finish(m_slide);
    m_slide = 0;
}

// Animates the slideX property, so each frame goes through moveViewWithX. The completion checks a
// QPointer to this and does nothing once the controller is gone. It clears m_slide before calling
// done, so done may start another slide.
void RvNavigationController::slideTo(qreal x, std::function<void()> done)
{
    m_slide = Animator::animate(SlideMs, this, "slideX", x,
                                [self = QPointer<RvNavigationController>(this), done = std::move(done)](bool) {
                                    if (!self)
                                        return;
                                    self->m_slide = 0;
                                    if (done)
                                        done();
                                });
}

void RvNavigationController::pushViewController(ViewController *controller, bool animated)
{
    // Null or already-stacked controllers are ignored, so a controller never appears twice.
    if (!controller || viewControllers().contains(controller))
        return;
    settleSlide();
    realignScreenShots();
    ViewController *top = topViewController();
    // With no view or no top there is nothing to picture, so the base pushes at once and no
    // picture is taken.
    if (!isViewLoaded() || !top) {
        NavigationController::pushViewController(controller, false);
        return;
    }
    // Taken while the current top still fills the view; it is the picture shown under this screen
    // when the new one is later popped.
    m_screenShots << ScreenShot{ViewRenderImage(), top};
    // An unanimated push, or one with no parent to hold the background, keeps the picture but
    // skips the slide.
    if (!animated || !view()->parentWidget()) {
        NavigationController::pushViewController(controller, false);
        return;
    }
    checkBackgroudViewExist();
    addLastScreenShotView(top);
    addChildViewController(controller); // owned from now on, even if the slide never ends
    // The new screen's view is laid over the content inside the navigation view. The whole view is
    // then moved to x = width and slides back to 0, bringing the new screen in from the right over
    // the picture of the old one.
    QWidget *cv = controller->view();
    cv->setParent(view());
    cv->setGeometry(contentRect());
    cv->show();
    cv->raise();
    moveViewWithX(view()->width());
    // The base push happens only when the slide ends, and is skipped if the controller was
    // destroyed meanwhile.
    slideTo(0, [this, c = QPointer<ViewController>(controller)] {
        if (c)
            NavigationController::pushViewController(c, false);
    });
}

ViewController *RvNavigationController::popViewControllerAnimated(bool animated)
{
    // The root alone is never popped; the result is null.
    if (viewControllers().size() < 2)
        return nullptr;
    settleSlide();
    realignScreenShots();
    // Pops at once when not animated, or when there is no view or parent to slide in; realigning
    // right after drops the picture of the screen that is now on top.
    if (!animated || !isViewLoaded() || !view()->parentWidget()) {
        ViewController *popped = NavigationController::popViewControllerAnimated(false);
        realignScreenShots();
        return popped;
    }
    ViewController *top = topViewController();
    // Worked out now, on the top screen's view before it leaves, and used in the completion below.
    const bool letGo = top->isViewLoaded() && KeyFocus::letGo(top->view());
    checkBackgroudViewExist();
    // Shows the picture taken when the top was pushed, so the screen below appears under the
    // sliding view.
    addLastScreenShotView(belowTop());
    // Applies the current x again so the mask's darkness matches it before the slide starts.
    moveViewWithX(slideX());
    // Slides the whole view out to the right. The base pop, the focus handoff, the return to x = 0
    // and the hiding of the background all follow in the completion.
    slideTo(view()->width(), [this, letGo] {
        NavigationController::popViewControllerAnimated(false);
        // The focus an answered alert let go of, where what opened the screen could not take it
        // back (opened by the mouse, or its row gone): the screen now on top takes it, read by
        // its title, for a reader on the keys.
        if (letGo && KeyFocus::keyboardMode() && !QApplication::focusWidget())
            if (ViewController *now = topViewController(); now && now->isViewLoaded())
                KeyFocus::enterScreen(now->view(), now->spokenTitle());
        moveViewWithX(0);
        if (m_backgroundView)
            m_backgroundView->hide();
        realignScreenShots();
    });
    // Returned while it is still on the stack; it leaves only when the slide ends.
    return top;
}

ViewController *RvNavigationController::gesturePopViewControllerAnimated(bool animated)
{
    setNavigationBarHidden(true);
    ViewController *popped = NavigationController::popViewControllerAnimated(animated);
    // Realigned after the pop, so the picture of the screen that is now on top is dropped.
    realignScreenShots();
    return popped;
}

// Walks up from w through its parents; a null w gives false.
bool RvNavigationController::onPage(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const WebView *>(w))
            return true;
    return false;
}

bool RvNavigationController::gestureRecognizerShouldBegin(GestureRecognizer *recognizer)
{
    // With the container alone there is nothing to go back to, and the drag is the menu's.
    if (viewControllers().size() <= 1)
        return false;
    // A desktop's mouse pressed on a page's text selects it: the swipe back is a finger's, or a
    // drag from the left edge.
    if (recognizer->byMouse() && onPage(recognizer->pressedOn())
        && recognizer->startLocationIn(view()).x() > MouseEdgeWidth)
        return false;
    // With no delegate, or when getTouch is true, the pan may begin anywhere. Otherwise a press
    // inside the delegate's thumb rect, tested after shifting the point up by 64, refuses it.
    AppDelegate *delegate = AppDelegate::ShareDelegate();
    if (!delegate || delegate->getTouch())
        return true;
    const QPointF p = recognizer->locationIn(view()) - QPointF(0, 64);
    return !delegate->getThumbRect().contains(p);
}

void RvNavigationController::handlePanGesture(GestureRecognizer *recognizer)
{
    if (!recognizer || viewControllers().size() <= 1)
        return;
    // Measured in window coordinates, because the navigation view moves with the drag and its own
    // coordinates would shift under the pointer.
    const QPointF p = recognizer->locationIn(view()->window());
    switch (recognizer->state()) {
    // Finishes any running slide, keeps the start point and places the picture of the screen below
    // under the view before it moves.
    case GestureRecognizer::State::Began:
        settleSlide();
        m_startTouch = p;
        m_isMoving = true;
        realignScreenShots();
        checkBackgroudViewExist();
        addLastScreenShotView(belowTop());
        break;
    // Released with the signed horizontal distance from the start, so a leftward drag gives a
    // negative value and slides back.
    case GestureRecognizer::State::Ended:
        if (m_isMoving) {
            m_isMoving = false;
            releaseDrag(p.x() - m_startTouch.x());
        }
        break;
    case GestureRecognizer::State::Cancelled:
    case GestureRecognizer::State::Failed:
        // Settled like a short drag, so the screen never stays displaced.
        if (m_isMoving) {
            m_isMoving = false;
            releaseDrag(0);
        }
        break;
    // Changed and other states follow the pointer by its horizontal distance, which moveViewWithX
    // clamps.
    default:
        if (m_isMoving)
            moveViewWithX(p.x() - m_startTouch.x());
        break;
    }
}

void RvNavigationController::releaseDrag(qreal distance)
{
    // More than PopDistance (60) to the right pops. A drag of 80 slides out and pops; a drag of
    // 40, or a cancel passed as 0, slides back to 0.
    if (distance > PopDistance) {
        slideTo(view()->width(), [this] {
            // Checked before the pop: a stack of 2 means the container is about to be alone.
            if (viewControllers().size() == 2) {
                // Back at the container: the shared article web view lets go of its page.
                if (AppDelegate *delegate = AppDelegate::ShareDelegate())
                    delegate->releaseWebView();
            }
            // Not animated, since the slide has already moved the screen off.
            gesturePopViewControllerAnimated(false);
            moveViewWithX(0);
            if (m_backgroundView)
                m_backgroundView->hide();
        });
    } else {
        slideTo(0, [this] {
            if (m_backgroundView)
                m_backgroundView->hide();
        });
    }
}
