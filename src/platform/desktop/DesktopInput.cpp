#include "platform/ui/DesktopInput.h"

#include "platform/ui/AnyObject.h"
#include "platform/ui/AppWindow.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace {

constexpr char kBack[] = "qiyuDesktopBack";
constexpr char kClose[] = "qiyuDesktopClose";
constexpr char kPassive[] = "qiyuDesktopPassive";
constexpr char kWhileFocused[] = "qiyuDesktopWhileFocused";

// What a surface does of its own, held by the surface (and gone with it).
class SurfaceHandlers : public QObject
{
public:
    explicit SurfaceHandlers(QWidget *surface) : QObject(surface) { setObjectName(QStringLiteral("qiyuDesktopHandlers")); }
    static SurfaceHandlers *of(QWidget *surface, bool make)
    {
        if (!surface)
            return nullptr;
        auto *found = surface->findChild<SurfaceHandlers *>(QStringLiteral("qiyuDesktopHandlers"), Qt::FindDirectChildrenOnly);
        return found || !make ? found : new SurfaceHandlers(surface);
    }
    std::function<bool()> back;
    std::function<bool(QKeyEvent *)> keys;
    std::function<bool(QWheelEvent *)> wheel;
};

bool passive(const QWidget *w)
{
    if (w->property(kWhileFocused).toBool()) {
        const QWidget *focus = QApplication::focusWidget();
        return !(focus && (focus == w || w->isAncestorOf(focus)));
    }
    return w->property(kPassive).toBool() || w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

bool within(const QWidget *w, const QWidget *surface) { return w && (w == surface || surface->isAncestorOf(w)); }

// The handlers that count for `w` on `surface`: the nearest of its own or its ancestors' within it.
SurfaceHandlers *handlersFor(QWidget *w, QWidget *surface)
{
    for (QWidget *at = within(w, surface) ? w : surface; at; at = at->parentWidget()) {
        if (SurfaceHandlers *h = SurfaceHandlers::of(at, false))
            return h;
        if (at == surface)
            break;
    }
    return nullptr;
}

// Who may take the keys that `w` was given on `surface`, first to last: the handlers of its own
// and its ancestors' within the surface, nearest first, else the deepest shown screen's within it
// (the screen on top of a navigation stack, whichever widget of the window holds the focus) and
// the shown ones around that.
QList<SurfaceHandlers *> keysFor(QWidget *w, QWidget *surface)
{
    QList<SurfaceHandlers *> takers;
    if (within(w, surface)) {
        for (QWidget *at = w; at; at = at->parentWidget()) {
            if (SurfaceHandlers *h = SurfaceHandlers::of(at, false); h && h->keys)
                takers << h;
            if (at == surface)
                break;
        }
    }
    const QList<SurfaceHandlers *> inside = surface->findChildren<SurfaceHandlers *>(QStringLiteral("qiyuDesktopHandlers"));
    for (qsizetype i = inside.size() - 1; i >= 0; --i) {
        auto *holder = qobject_cast<QWidget *>(inside[i]->parent());
        if (inside[i]->keys && holder && holder->isVisible() && !takers.contains(inside[i]))
            takers << inside[i];
    }
    if (SurfaceHandlers *own = SurfaceHandlers::of(surface, false); own && own->keys && !takers.contains(own))
        takers << own;
    return takers;
}

// The surface's back control that shows, is enabled and lies on top of the others.
QAbstractButton *backControlOf(QWidget *surface)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : surface->findChildren<QAbstractButton *>())
        if (b->property(kBack).toBool() && b->isVisible() && b->isEnabled())
            found = b; // the last found stands over the earlier ones
    return found;
}

// The screen the reader would leave from the surface, and how: the top of the deepest stack
// shown in it that holds more than one screen (popped), else the presentation the surface shows
// (dismissed). Null on a surface that leads nowhere back (the main screen).
struct Leaving
{
    ViewController *screen = nullptr;
    NavigationController *stack = nullptr; // pop from it; null: dismiss the presentation
};

bool shows(ViewController *c, const QWidget *surface)
{
    return c && c->isViewLoaded() && c->view()->isVisible() && within(c->view(), surface);
}

Leaving leavingFrom(QWidget *surface)
{
    AppWindow *window = AppWindow::existing();
    ViewController *top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    if (!top)
        return {};
    // Stacks come before the stacks inside them.
    QList<NavigationController *> stacks = top->findChildren<NavigationController *>();
    if (auto *own = qobject_cast<NavigationController *>(top))
        stacks.prepend(own);
    for (qsizetype i = stacks.size() - 1; i >= 0; --i) {
        NavigationController *nav = stacks[i];
        if (nav->viewControllers().size() > 1 && shows(nav, surface) && shows(nav->topViewController(), surface))
            return {nav->topViewController(), nav};
    }
    if (top->presentingViewController() && shows(top, surface)) {
        auto *nav = qobject_cast<NavigationController *>(top);
        ViewController *screen = nav && nav->topViewController() ? nav->topViewController() : top;
        return {screen, nullptr};
    }
    return {};
}

// What a screen's way back or close control is: its bar's back or its ✕, by the mark it was made
// with (never by what it is called, so that a new name changes no key); shown and enabled.
QAbstractButton *closeControlOf(ViewController *screen)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : screen->view()->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || !(DesktopInput::isMarkedClose(b) || DesktopInput::isMarkedBack(b)))
            continue;
        // The one nearest the top (the bar's over a toolbar's); the bar's back before a close.
        if (!found || b->mapTo(screen->view(), QPoint()).y() < found->mapTo(screen->view(), QPoint()).y())
            found = b;
    }
    return found;
}

// A screen answers Escape by what it is: the control that takes it back or closes it, else the
// stack or the presentation it stands in.
bool leaveScreen(QWidget *surface)
{
    const Leaving leaving = leavingFrom(surface);
    if (!leaving.screen)
        return false;
    if (QAbstractButton *control = closeControlOf(leaving.screen)) {
        control->click();
        return true;
    }
    if (leaving.stack) {
        if (!leaving.stack->isTransitioning())
            leaving.stack->popViewControllerAnimated(true);
    } else {
        leaving.screen->dismissViewController(true);
    }
    return true;
}

// Every handler within the surface that is for its back, deepest (the screen on top inside a
// navigation stack) first.
bool runBack(QWidget *surface)
{
    QList<SurfaceHandlers *> handlers = surface->findChildren<SurfaceHandlers *>(QStringLiteral("qiyuDesktopHandlers"));
    if (SurfaceHandlers *own = SurfaceHandlers::of(surface, false))
        handlers.prepend(own);
    for (qsizetype i = handlers.size() - 1; i >= 0; --i) {
        auto *holder = qobject_cast<QWidget *>(handlers[i]->parent());
        if (handlers[i]->back && holder && holder->isVisible() && handlers[i]->back())
            return true;
    }
    if (QAbstractButton *control = backControlOf(surface)) {
        control->click();
        return true;
    }
    return leaveScreen(surface);
}

class Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return key(AnyObject::widget(watched), static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Taken as it reaches the window, before any widget under the pointer takes the
            // focus from the press.
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::BackButton || !(isAppWindow(watched) || inWindow(AnyObject::widget(watched))))
                return false;
            if (event->type() == QEvent::MouseButtonPress)
                DesktopInput::goBack();
            return true;
        }
        case QEvent::Wheel: {
            QWidget *w = AnyObject::widget(watched);
            QWidget *top = inWindow(w) ? DesktopInput::topSurface() : nullptr;
            SurfaceHandlers *h = top ? handlersFor(w, top) : nullptr;
            return h && h->wheel && within(w, top) && h->wheel(static_cast<QWheelEvent *>(event));
        }
        default:
            return false;
        }
    }

private:
    static bool isAppWindow(const QObject *o)
    {
        const AppWindow *window = AppWindow::existing();
        return o && window && o == window->windowHandle();
    }
    static bool inWindow(const QWidget *w)
    {
        const AppWindow *window = AppWindow::existing();
        return w && window && w->window() == window;
    }

    bool key(QWidget *w, QKeyEvent *event)
    {
        if (!inWindow(w) || m_resending)
            return false;
        QWidget *top = DesktopInput::topSurface();
        if (!top)
            return false;
        const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
        if (back) {
            // Escape is the surface's to go back with, never a text field's or a page's.
            if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
                DesktopInput::goBack();
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        if (event->type() == QEvent::KeyPress) {
            for (SurfaceHandlers *h : keysFor(w, top))
                if (h->keys(event)) {
                    KeyFocus::keyUsed();
                    return true;
                }
            // Then the keyboard's ways through the surface's controls.
            if (KeyFocus::key(event, top))
                return true;
        }
        if (within(w, top))
            return false;
        // Meant for a screen under the one on top (which kept the focus): the surface on top
        // takes it instead, or nobody does.
        if (QWidget *focus = top->focusWidget(); focus && focus->isVisible() && event->type() == QEvent::KeyPress) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
            m_resending = true;
            QCoreApplication::sendEvent(focus, &copy);
            m_resending = false;
        }
        return true;
    }

    bool m_resending = false;
};

}

namespace DesktopInput {

void install()
{
    static Filter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
    KeyFocus::install();
}

void markBack(QAbstractButton *control)
{
    if (control)
        control->setProperty(kBack, true);
}

bool isMarkedBack(const QAbstractButton *control) { return control && control->property(kBack).toBool(); }

void markClose(QAbstractButton *control, bool closes)
{
    if (control)
        control->setProperty(kClose, closes);
}

bool isMarkedClose(const QAbstractButton *control) { return control && control->property(kClose).toBool(); }

void setBack(QWidget *surface, std::function<bool()> back)
{
    if (SurfaceHandlers *h = SurfaceHandlers::of(surface, true))
        h->back = std::move(back);
}

void setKeys(QWidget *surface, std::function<bool(QKeyEvent *)> keys)
{
    if (SurfaceHandlers *h = SurfaceHandlers::of(surface, true))
        h->keys = std::move(keys);
}

void setWheel(QWidget *surface, std::function<bool(QWheelEvent *)> wheel)
{
    if (SurfaceHandlers *h = SurfaceHandlers::of(surface, true))
        h->wheel = std::move(wheel);
}

void markPassive(QWidget *overlay)
{
    if (overlay)
        overlay->setProperty(kPassive, true);
}

void markWhileFocused(QWidget *overlay)
{
    if (overlay)
        overlay->setProperty(kWhileFocused, true);
}

QWidget *topSurface()
{
    AppWindow *window = AppWindow::existing();
    if (!window)
        return nullptr;
    // Children stand in the order they are stacked: the last stands on top.
    const QObjectList children = window->children();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        auto *w = qobject_cast<QWidget *>(children[i]);
        if (w && !w->isWindow() && w->isVisible() && !w->size().isEmpty() && !passive(w))
            return w;
    }
    return nullptr;
}

bool goBack()
{
    QWidget *top = topSurface();
    return top && runBack(top);
}

}
