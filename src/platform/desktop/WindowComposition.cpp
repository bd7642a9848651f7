#include "platform/desktop/WindowComposition.h"

#include <QOpenGLWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <QVariant>
#include <QWidget>
#include <QtWidgets/private/qwidget_p.h>

namespace {

// Set on a window whose composition through the graphics library was turned off here: only that
// is turned on again (Qt composes so only where the library runs).
const char kTurnedOff[] = "qiyuCompositionTurnedOff";

// The topmost of the window's own children that covers it all and paints all it covers (a
// presented screen): what stands under it does not show.
const QWidget *coveringChild(const QWidget *window)
{
    const QObjectList &children = window->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto *child = qobject_cast<const QWidget *>(*it);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        const bool opaque = child->autoFillBackground() || child->testAttribute(Qt::WA_OpaquePaintEvent);
        if (opaque && child->geometry().contains(window->rect()))
            return child;
    }
    return nullptr;
}

// The window's own child that `widget` stands in.
const QWidget *childOf(const QWidget *window, const QWidget *widget)
{
    while (widget && widget->parentWidget() != window)
        widget = widget->parentWidget();
    return widget;
}

}

bool WindowComposition::texturesShow(const QWidget *window)
{
    if (!window)
        return false;
    const QWidget *cover = coveringChild(window);
    const QObjectList &stack = window->children();
    const qsizetype coverAt = cover ? stack.indexOf(const_cast<QWidget *>(cover)) : -1;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!QWidgetPrivate::get(w)->renderToTexture || !w->isVisible() || w->window() != window)
            continue;
        // Shown in the covering screen or above it.
        if (stack.indexOf(const_cast<QWidget *>(childOf(window, w))) >= coverAt)
            return true;
    }
    return false;
}

bool WindowComposition::changes(const QWidget *window, const QWidget *widget)
{
    return widget->parentWidget() == window || (QWidgetPrivate::get(widget)->renderToTexture && widget->window() == window);
}

bool WindowComposition::throughTextures(const QWidget *window)
{
    return window && QWidgetPrivate::get(window)->usesRhiFlush;
}

void WindowComposition::composeThroughTextures(QWidget *window)
{
    if (window && window->testAttribute(Qt::WA_DontShowOnScreen))
        QWidgetPrivate::get(window)->usesRhiFlush = true;
}

void WindowComposition::drawIntoTexture(QWidget *widget)
{
    if (widget && widget->window()->testAttribute(Qt::WA_DontShowOnScreen))
        QWidgetPrivate::get(widget)->setRenderToTexture();
}

void WindowComposition::prepare(QWidget *window)
{
    if (!window || !window->isWindow() || window->testAttribute(Qt::WA_WState_Created)
        || !QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::RhiBasedRendering))
        return; // made as before: Qt composes no window through textures here
    // A texture widget that never shows: the native window is made for textures where the
    // graphics library runs (elsewhere Qt makes it as before), and stays so.
    auto *standIn = new QOpenGLWidget(window);
    standIn->setObjectName(QStringLiteral("qiyuCompositionStandIn"));
    standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    standIn->resize(0, 0);
    standIn->hide();
}

void WindowComposition::fit(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    QWidgetPrivate *d = QWidgetPrivate::get(window);
    const bool turnedOff = window->property(kTurnedOff).toBool();
    if (!d->usesRhiFlush && !turnedOff)
        return; // as Qt made it: no texture widget ever, or no graphics library
    const bool wanted = texturesShow(window);
    if (bool(d->usesRhiFlush) == wanted)
        return;
    d->usesRhiFlush = wanted;
    window->setProperty(kTurnedOff, !wanted);
    // The texture that composes the window has missed what was drawn meanwhile.
    if (wanted)
        window->update();
}
