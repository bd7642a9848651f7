/*
 * Builds a full-screen introduction: background pictures stacked under a paging scroll view of
 * cover pages, with a page control and an enter button on top. Scrolling drives the rest through
 * scrollViewDidScroll. It fades out the current page's background as the next one comes in,
 * updates the page control, and swaps the control for the enter button on the last page. The
 * button, or a leftward drag on the last page, calls MainScreenEntry::enter. viewDidLoad must run
 * before reloadPages and the frame methods, which use the view, the scroll view and the page
 * control.
 */
#include "shell/VdIntroductionViewController.h"

#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/ViewTag.h"
#include "shell/FirstRunPictures.h"
#include "shell/MainScreenEntry.h"
#include "ui/PageControl.h"

#include <cmath>

VdIntroductionViewController::VdIntroductionViewController(const QStringList &coverImageNames,
                                                           const QStringList &backgroundImageNames, Button *button,
                                                           QObject *parent)
    : ViewController(parent)
    , m_coverImageNames(coverImageNames)
    , m_backgroundImageNames(backgroundImageNames)
    , m_enterButton(button)
{
}

VdIntroductionViewController::~VdIntroductionViewController()
{
    // A button handed in but never shown is still ours.
    if (m_enterButton && !m_enterButton->parent())
        delete m_enterButton.data();
}

// An entry is null for a view that was already destroyed.
QList<ImageView *> VdIntroductionViewController::backgroundViews() const
{
    QList<ImageView *> views;
    for (const auto &v : m_backgroundViews)
        views << v.data();
    return views;
}

void VdIntroductionViewController::viewDidLoad()
{
    QWidget *root = view();
    // Sized to the whole screen before anything reads its size.
    root->setGeometry(Screen::bounds());
    const QSize size = root->size();
    // Added last name first, so that the first name lies on top.
    QList<QPointer<ImageView>> reversed;
    // Tags count up from 1 starting at the last name: with names [a, b, c], c gets 1 and a gets 3.
    // Because a is added last it lies on top, and prepending puts m_backgroundViews back in name
    // order.
    for (int i = int(m_backgroundImageNames.size()) - 1, tag = 1; i >= 0; --i, ++tag) {
        auto *bg = new ImageView(FirstRunPictures::picture(m_backgroundImageNames[i], size), root);
        bg->setGeometry(root->rect());
        ViewTag::set(bg, tag);
        reversed.prepend(bg);
    }
    m_backgroundViews = reversed;

    m_pagingScrollView = new ScrollView(root);
    m_pagingScrollView->setGeometry(root->rect());
    m_pagingScrollView->setPagingEnabled(true);
    connect(m_pagingScrollView, &ScrollView::scrolled, this, &VdIntroductionViewController::scrollViewDidScroll);
    connect(m_pagingScrollView, &ScrollView::dragWillEnd, this,
            &VdIntroductionViewController::scrollViewWillBeginDecelerating);

    m_pageControl = new PageControl(root);
    m_pageControl->setGeometry(frameOfPageControl());
    m_pageControl->setPageIndicatorTintColor(QColor(Qt::gray));

    // Without a button handed in, a bordered one with an empty title is made here.
    if (!m_enterButton) {
        m_enterButton = new Button;
        m_enterButton->setTitle(QString());
        m_enterButton->setBorder(0.5, Qt::white);
    }
    // From here the root view is its parent, and it is deleted with the root.
    m_enterButton->setParent(root);
    connect(m_enterButton, &Button::clicked, this, &VdIntroductionViewController::enter);
    m_enterButton->setGeometry(frameOfEnterButton());
    // Starts invisible; it shows only with a single page or once the last page is reached.
    Animator::setOpacity(m_enterButton, 0);
    m_enterButton->show();
    reloadPages();
}

QRect VdIntroductionViewController::frameOfPageControl() const
{
    const QSize size = const_cast<VdIntroductionViewController *>(this)->view()->size();
    // A 30-point strip along the bottom edge of the view.
    return QRect(0, size.height() - 30, size.width(), 30);
}

// A button's own size is kept only if it was explicitly resized; otherwise the button is full
// width and DefaultButtonHeight tall. Its bottom sits 45 above the page control: on a 667-high
// view the control starts at 637 and a default button spans y 455 to 592.
QRect VdIntroductionViewController::frameOfEnterButton() const
{
    const QSize size = const_cast<VdIntroductionViewController *>(this)->view()->size();
    QSize button = m_enterButton ? m_enterButton->size() : QSize();
    if (button.isEmpty() || !m_enterButton->testAttribute(Qt::WA_Resized))
        button = QSize(size.width(), DefaultButtonHeight);
    return QRect(0, frameOfPageControl().top() - button.height() - 45, button.width(), button.height());
}

// Makes a parentless page the size of the view; reloadPages later puts it into the scroll view.
ImageView *VdIntroductionViewController::scrollViewPage(const QString &name) const
{
    const QSize size = const_cast<VdIntroductionViewController *>(this)->view()->size();
    auto *page = new ImageView(FirstRunPictures::picture(name, size));
    page->setContentMode(ImageView::ContentMode::AspectFit);
    page->resize(size);
    return page;
}

QList<ImageView *> VdIntroductionViewController::scrollViewPages()
{
    // Built once and cached, so later calls return the same pages, with null for any that were
    // destroyed.
    if (m_scrollViewPages.isEmpty())
        for (const QString &name : m_coverImageNames)
            m_scrollViewPages << QPointer<ImageView>(scrollViewPage(name));
    QList<ImageView *> pages;
    for (const auto &p : m_scrollViewPages)
        pages << p.data();
    return pages;
}

// The first page's width times the page count, since every page takes the view's size; empty when
// there are no pages.
QSize VdIntroductionViewController::contentSizeOfScrollView() const
{
    const QWidget *first = m_scrollViewPages.value(0);
    if (!first)
        return QSize();
    return QSize(first->width() * int(m_scrollViewPages.size()), first->height());
}

void VdIntroductionViewController::reloadPages()
{
    m_pageControl->setNumberOfPages(numberOfPagesInPagingScrollView());
    const QList<ImageView *> pages = scrollViewPages();
    int x = 0;
    // Laid side by side from x = 0, each one page width to the right of the one before.
    for (ImageView *page : pages) {
        page->setParent(m_pagingScrollView->contentWidget());
        page->move(x, 0);
        page->show();
        x += page->width();
    }
    QSize content = contentSizeOfScrollView();
    // A single page is also the last, so the button shows at once and the page control is hidden.
    if (pages.size() == 1) {
        Animator::setOpacity(m_enterButton, 1);
        m_pageControl->hide();
        m_pageControlShown = false;
    }
    // Still draggable with a single page, so that dragging on can enter.
    if (content.width() == m_pagingScrollView->width())
        content.setWidth(content.width() + 1);
    // With one 375-wide page the content becomes 376 wide, one more than the scroll view.
    m_pagingScrollView->setContentSize(content);
}

void VdIntroductionViewController::scrollViewDidScroll(QPoint offset)
{
    const qreal x = offset.x(), w = view()->width();
    // A zero width would divide by zero below.
    if (w <= 0)
        return;
    // The index of the page at the left edge. Its background fades from 1 to 0 as the offset
    // crosses it, uncovering the next one beneath: with w = 375 and x = 562.5, i = 1 and the
    // opacity is 1 - 187.5/375 = 0.5.
    const int i = int(std::floor(x / w));
    if (ImageView *bg = m_backgroundViews.value(i))
        Animator::setOpacity(bg, qBound(0.0, 1 - (x - i * w) / w, 1.0));
    const int pages = numberOfPagesInPagingScrollView();
    if (pages > 0) {
        // The content's width per page, truncated into a page index.
        const qreal pageWidth = qreal(m_pagingScrollView->contentSize().width()) / pages;
        if (pageWidth > 0)
            m_pageControl->setCurrentPage(int(x / pageWidth));
    }
    // Checked on every scroll; m_pageControlShown keeps the fades from restarting.
    pagingScrollViewDidChangePages();
}

void VdIntroductionViewController::pagingScrollViewDidChangePages()
{
    // On the last page, while the control is still shown, the button fades in and the control
    // fades out. Leaving the last page reverses this. m_pageControlShown records which of the two
    // is showing.
    if (isLast(m_pageControl)) {
        if (m_pageControlShown) {
            m_pageControlShown = false;
            // Reset to 0 first, so the fade always starts from invisible.
            Animator::setOpacity(m_enterButton, 0);
            Animator::animate(FadeMs, {{m_enterButton, "opacity", 1.0}, {m_pageControl, "opacity", 0.0}});
        }
    } else if (!m_pageControlShown) {
        m_pageControlShown = true;
        m_pageControl->show();
        Animator::animate(FadeMs, {{m_enterButton, "opacity", 0.0}, {m_pageControl, "opacity", 1.0}});
    }
}

// Runs as a drag is released: a leftward drag, with negative translation, on a page that has no
// next one enters.
void VdIntroductionViewController::scrollViewWillBeginDecelerating()
{
    const qreal dx = m_pagingScrollView->panGestureRecognizer()->translation().x();
    if (dx < 0 && !hasNext(m_pageControl))
        enter();
}

void VdIntroductionViewController::enter()
{
    MainScreenEntry::enter();
}

// With current page 2 of 3, hasNext is false and isLast is true.
bool VdIntroductionViewController::hasNext(const PageControl *pageControl) const
{
    return pageControl->currentPage() + 1 < pageControl->numberOfPages();
}

bool VdIntroductionViewController::isLast(const PageControl *pageControl) const
{
    return pageControl->numberOfPages() == pageControl->currentPage() + 1;
}

// True only while the button is a direct child of view.
bool VdIntroductionViewController::hasEnterButtonInView(const QWidget *view) const
{
    return m_enterButton && m_enterButton->parentWidget() == view;
}
