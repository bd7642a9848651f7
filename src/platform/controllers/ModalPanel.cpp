/*
 * Shows a panel that starts just below its window, slides up to cover it, and on dismiss slides
 * back down, hides and deletes itself later.
 */
#include "platform/controllers/ModalPanel.h"

#include "platform/controllers/AppWindow.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/OverlayFocus.h"
#include "platform/widgets/Animator.h"

#include <QPainter>
#include <QPointer>

ModalPanel::ModalPanel()
{
    // Mouse events the panel leaves unhandled do not pass on to the window beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    OverlayFocus::keep(this);
    Accessible::setRole(this, QAccessible::Dialog);
}

void ModalPanel::showIn(QWidget *host)
{
    QWidget *window = host ? host->window() : AppWindow::instance();
    setParent(window);
    setGeometry(0, window->height(), window->width(), window->height());
    raise();
    show();
    OverlayFocus::enter(this);
    Animator::animate(SlideMs, this, "pos", QPoint(0, 0), {}, Animator::Curve::EaseOut);
}

void ModalPanel::dismiss()
{
    // A second dismiss while sliding out is ignored, so the slide and the deletion happen once.
    if (m_dismissing)
        return;
    m_dismissing = true;
    QPointer<ModalPanel> self(this);
    const int bottom = parentWidget() ? parentWidget()->height() : height();
    // self guards against the panel being gone before the slide ends.
    Animator::animate(SlideMs, this, "pos", QPoint(0, bottom), [self](bool) {
        if (self) {
            self->hide();
            self->deleteLater();
        }
    }, Animator::Curve::EaseIn);
}

void ModalPanel::resizeEvent(QResizeEvent *) { layoutPanel(); }

void ModalPanel::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}
