/*
 * A white, screen-sized widget that calls its optional hook on each resize so containers can lay
 * out again.
 */
#include "platform/controllers/ContainerView.h"

#include "platform/widgets/FilledView.h"
#include "platform/widgets/Screen.h"

ContainerView::ContainerView(std::function<void()> onResize)
    : m_onResize(std::move(onResize))
{
    resize(Screen::size());
    fillBackground(this, Qt::white);
}

void ContainerView::resizeEvent(QResizeEvent *)
{
    if (m_onResize)
        m_onResize();
}
