#pragma once

#include "platform/widgets/ScrollView.h"

// Pages side by side, one screen wide each; a drag or swipe settles on a whole page.
// The pages are owned by the view.
class PagedScrollView : public ScrollView
{
    Q_OBJECT
public:
    explicit PagedScrollView(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    void clearPages();
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.value(index); }
    void setCurrentPage(int index, bool animated = false) { scrollToPage(index, animated); }

protected:
    void layoutContent() override;

private:
    QList<QWidget *> m_pages;
};
