/*
 * Declares the introduction screen. It takes the cover and background picture names and an
 * optional enter button, builds its views in viewDidLoad, and makes the frame and page helpers it
 * uses public.
 */
#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ScrollView.h"
#include "ui/PageControl.h"

#include <QPointer>
#include <QStringList>

#include <functional>


// A paged introduction: cover pictures over cross-fading backgrounds, with an enter button that
// shows on the last page. Dragging on past the last page enters as well.
class VdIntroductionViewController : public ViewController
{
    Q_OBJECT
public:
    // Length of the cross-fade between the page control and the enter button, in milliseconds.
    static constexpr int FadeMs = 400;
    // Height given to a button made here or never explicitly resized.
    static constexpr int DefaultButtonHeight = 137;

    // A button handed in is taken over: it is parented to the view once loaded, and deleted by the
    // destructor if that never happened.
    VdIntroductionViewController(const QStringList &coverImageNames, const QStringList &backgroundImageNames,
                                 Button *button = nullptr, QObject *parent = nullptr);
    ~VdIntroductionViewController() override;

    ScrollView *pagingScrollView() const { return m_pagingScrollView; }
    Button *enterButton() const { return m_enterButton; }
    PageControl *pageControl() const { return m_pageControl; }
    QStringList coverImageNames() const { return m_coverImageNames; }
    QStringList backgroundImageNames() const { return m_backgroundImageNames; }
    // In the order of the names: the first lies on top.
    QList<ImageView *> backgroundViews() const;
    QList<ImageView *> scrollViewPages();
    std::function<void()> didSelectedEnter;

    void reloadPages();
    void enter();
    // One page per cover name, counted whether or not the pages were built yet.
    int numberOfPagesInPagingScrollView() const { return int(m_coverImageNames.size()); }
    bool hasNext(const PageControl *pageControl) const;
    bool isLast(const PageControl *pageControl) const;
    bool hasEnterButtonInView(const QWidget *view) const;
    QRect frameOfPageControl() const;
    QRect frameOfEnterButton() const;
    QSize contentSizeOfScrollView() const;
    // False while the enter button shows in the page control's place.
    bool isPageControlShown() const { return m_pageControlShown; }

protected:
    void viewDidLoad() override;

private:
    void scrollViewDidScroll(QPoint offset);
    void pagingScrollViewDidChangePages();
    void scrollViewWillBeginDecelerating();
    ImageView *scrollViewPage(const QString &name) const;

    QStringList m_coverImageNames;
    QStringList m_backgroundImageNames;
    QPointer<ScrollView> m_pagingScrollView;
    QPointer<Button> m_enterButton;
    QPointer<PageControl> m_pageControl;
    QList<QPointer<ImageView>> m_backgroundViews;
    QList<QPointer<ImageView>> m_scrollViewPages;
    // Starts true; reloadPages clears it when there is a single page.
    bool m_pageControlShown = true;
};
