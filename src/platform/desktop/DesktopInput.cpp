#include "platform/desktop/DesktopInput.h"

#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/AnyObject.h"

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

bool onSurface(const QWidget *w, const QWidget *surface) { return w && (w == surface || surface->isAncestorOf(w)); }

// The handlers that count for `w` on `surface`: the nearest of its own or its ancestors' within it.
SurfaceHandlers *handlersFor(QWidget *w, QWidget *surface)
{
    for (QWidget *at = onSurface(w, surface) ? w : surface; at; at = at->parentWidget()) {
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
    if (onSurface(w, surface)) {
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

// The app's window and its screens' way back, as the window gave them (setWindow).
QWidget *(*g_inputWindow)() = nullptr;
bool (*g_leaveScreen)(QWidget *surface) = nullptr;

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
    // The screen the surface shows answers by what it is (the window knows its screens).
    return g_leaveScreen && g_leaveScreen(surface);
}

class InputFilter : public QObject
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
            return h && h->wheel && onSurface(w, top) && h->wheel(static_cast<QWheelEvent *>(event));
        }
        default:
            return false;
        }
    }

private:
    static bool isAppWindow(const QObject *o)
    {
        const QWidget *window = DesktopInput::window();
        return o && window && o == window->windowHandle();
    }
    static bool inWindow(const QWidget *w)
    {
        const QWidget *window = DesktopInput::window();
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
        if (onSurface(w, top))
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
    static InputFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new InputFilter(qApp);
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

void setWindow(QWidget *(*window)(), bool (*leaveScreen)(QWidget *surface))
{
    g_inputWindow = window;
    g_leaveScreen = leaveScreen;
}

QWidget *window() { return g_inputWindow ? g_inputWindow() : nullptr; }

QWidget *topSurface()
{
    QWidget *window = DesktopInput::window();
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
