/*
 * Lays its pages side by side in the content widget, each the size of the view, and keeps the
 * content as wide as all of them together; paging makes a drag settle on one page.
 */
#include "platform/widgets/PagedScrollView.h"

PagedScrollView::PagedScrollView(QWidget *parent)
    : ScrollView(parent)
{
    setPagingEnabled(true);
    setBounces(true);
}

void PagedScrollView::addPage(QWidget *page)
{
    page->setParent(contentWidget());
    page->show();
    m_pages << page;
    layoutContent();
}

void PagedScrollView::clearPages()
{
    qDeleteAll(m_pages);
    m_pages.clear();
    setContentOffset(QPoint(0, 0));
    layoutContent();
}

void PagedScrollView::layoutContent()
{
    // Three pages in a 320-wide view want a content 960 wide and as tall as the view.
    const QSize want(width() * int(m_pages.size()), height());
    if (contentSize() != want) {
        setContentSize(want);
        return; // setContentSize lays out again
    }
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(i * width(), 0, width(), height());
}
