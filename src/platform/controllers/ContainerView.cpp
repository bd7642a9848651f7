#include "platform/ui/ContainerView.h"

#include "platform/ui/FilledView.h"
#include "platform/ui/Screen.h"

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
