/*
 * A white-filled widget sized to the screen. It runs the given callback, if there is one, on every
 * resize.
 */
#include "platform/ui/ContainerView.h"

#include "platform/ui/Screen.h"

ContainerView::ContainerView(std::function<void()> onResize)
    : m_onResize(std::move(onResize))
{
    resize(Screen::size());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ContainerView::resizeEvent(QResizeEvent *)
{
    if (m_onResize)
        m_onResize();
}
