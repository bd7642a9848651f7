/*
 * Builds and drives a live room's screen: a head panel, a two-segment page bar over a horizontally
 * paged scroll area holding two tables, a bottom tool bar and a dimmed comment box. createViews
 * builds the widgets and their stacking once. openBarFrame or foldedBarFrame picks the bar's
 * frame, and layoutPages derives the back square, paging area and both tables from that one
 * rectangle. Vertical scrolling in any of the three scroll areas reaches scrollViewDidScroll,
 * which animates between the layouts and sets isFold, the flag that foldAction also flips.
 * Horizontal paging and the segment control keep each other in step, and exitEdit is the one route
 * that closes the comment box.
 */
#include "participation/ChatViewController.h"

#include "participation/LivePictures.h"
#include "participation/LiveSegmentedControl.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "ui/UIMessageInputView.h"

namespace {
const QColor kChatPageBackground(240, 241, 242);
}

ChatViewController::ChatViewController(QObject *parent) : JovNavigationController(parent) {}

ChatViewController::~ChatViewController() { delete _inputView; }

void ChatViewController::createFields()
{
    JovNavigationController::createFields();
    _chatAarray.clear();
    isFold = false;
}

QRect ChatViewController::openBarFrame() const
{
    // Falls back to the screen width before the head exists, so the frame can be asked for early.
    // With a 320-wide head the open bar is (40, 204, 280, 40), since 204 is HeadTop 64 plus
    // HeadHeight 140.
    const int w = m_headView ? m_headView->width() : Screen::width();
    return QRect(BarInsetX, HeadTop + HeadHeight, w - BarInsetX, BarHeight);
}

QRect ChatViewController::foldedBarFrame() const
{
    // Uses the same width rule as the open frame, but the bar sits at FoldedBarTop. With a
    // 320-wide head it is (40, 20, 280, 40).
    const int w = m_headView ? m_headView->width() : Screen::width();
    return QRect(BarInsetX, FoldedBarTop, w - BarInsetX, BarHeight);
}

QRect ChatViewController::backSquareFrame(const QRect &bar) const
{
    // The square fills the BarInsetX strip left of the bar, at the bar's height. For a bar at x 40
    // it spans x 0 to 39.
    return QRect(bar.x() - BarInsetX, bar.y(), BarInsetX, BarHeight);
}

QRect ChatViewController::pagingFrame(const QRect &bar) const
{
    // view() is non-const, hence the cast; only the root's size is read.
    QWidget *root = const_cast<ChatViewController *>(this)->view();
    const int top = bar.y() + bar.height();
    // The area runs from just under the bar down to the bottom bar. With the open bar ending at
    // 244 and a 568-high root, it is 568 - 244 - 44 = 280 high.
    return QRect(0, top, root->width(), root->height() - top - ToolBarHeight);
}

// Every paged frame comes from the bar rectangle, so the instant fold switch and the end of each
// animation land on the same geometry.
void ChatViewController::layoutPages(const QRect &bar)
{
    if (m_backSquare)
        m_backSquare->setGeometry(backSquareFrame(bar));
    const QRect area = pagingFrame(bar);
    _scrollView->setGeometry(area);
    // Content twice the page width holds the two pages side by side, and paging snaps between
    // them.
    _scrollView->setContentSize(QSize(2 * area.width(), area.height()));
    _newsTable->setGeometry(0, 0, area.width(), area.height());
    // right() is x + width - 1, so the chat table starts exactly one page width in.
    _chatTable->setGeometry(_newsTable->geometry().right() + 1, 0, area.width(), area.height());
    // A resize can leave the offset on the old page width, so while the chat page is selected the
    // offset is moved to the new width to keep that page in view.
    if (_segmentedControl && _segmentedControl->selectedSegmentIndex() == 1)
        _scrollView->setContentOffset(QPoint(area.width(), 0));
}

// Later siblings draw on top, and the raise and lower calls at the end settle the final stacking.
void ChatViewController::createViews()
{
    QWidget *root = view();
    const int w = root->width();

    // 1. The head, under everything else.
    m_headView = filledView(root, QRect(0, HeadTop, w, HeadHeight), Qt::white);

    // 2. The own bar (3. the status bar's dark style is the desktop's anyway).
    JovNavigationController::createViews();

    // 4. The page bar.
    _segmentedControl = new LiveSegmentedControl({LiveTitle, ChatTitle}, root);
    _segmentedControl->setGeometry(openBarFrame());
    connect(_segmentedControl.data(), &LiveSegmentedControl::valueChanged, this,
            &ChatViewController::segmentedControlChangedValue);

    // 5. The red point, directly above the page bar; it keeps its frame in both layouts.
    m_redPointImage = new ImageView(LivePictures::named(QStringLiteral("redpoint")), root);
    m_redPointImage->setGeometry(Screen::width() / 2, HeadTop + HeadHeight + 8, 8, 8);
    // Starts hidden. Selecting the chat page, by segment or by paging, hides it again.
    m_redPointImage->hide();

    // 6. The back square and its icon, filling the 40 points left of the bar. A widget shows
    // nothing outside its parent, so the square is the bar's sibling and moves with it.
    m_backSquare = filledView(root, backSquareFrame(openBarFrame()), Qt::white);
    const QPixmap back = LivePictures::named(QStringLiteral("icon_a15"));
    // A child of the square, so it moves with it. It is shown in the folded layout and hidden in
    // the open one, and a click runs backAction, which leaves through leftAction.
    m_iconImageView = new Button(m_backSquare);
    m_iconImageView->setImage(back);
    Accessible::setName(m_iconImageView, QStringLiteral("返回"));
    DesktopInput::markClose(m_iconImageView);
    m_iconImageView->setGeometry(QRect(QPoint(20, 10), Images::pointSize(back)));
    m_iconImageView->hide();
    connect(m_iconImageView.data(), &Button::clicked, this, &ChatViewController::backAction);

    // 7. The fold button, selected while the head is open.
    const QPixmap fold = LivePictures::named(QStringLiteral("flod"));
    // A child of the page bar, placed 55 points in from the bar's right edge, so it rides along
    // with the bar's frame animation.
    m_flodBtn = new Button(_segmentedControl);
    m_flodBtn->setImage(fold, Button::Normal);
    m_flodBtn->setImage(LivePictures::named(QStringLiteral("unflod")), Button::Selected);
    Accessible::setName(m_flodBtn, QStringLiteral("收起"));
    Accessible::setToggle(m_flodBtn);
    m_flodBtn->setGeometry(_segmentedControl->width() - 55, 20, 50, Images::pointSize(fold).height());
    // The page bar is lower than a finger: the place reaches a little past it.
    HitArea::extend(m_flodBtn, root);
    // Selected marks the open layout. foldAction and the end of each fold animation set this state
    // to match isFold.
    m_flodBtn->setSelected(true);
    connect(m_flodBtn.data(), &Button::clicked, this, &ChatViewController::foldAction);

    // 8. The paging area, directly below the page bar.
    _scrollView = new ScrollView(root);
    _scrollView->setPagingEnabled(true);
    _scrollView->setBackgroundColor(kChatPageBackground);
    // Kept below the back square so the paging area never covers it while the frames change.
    _scrollView->stackUnder(m_backSquare);
    // The paging area and both tables report to the same handlers, so scrolling any of them can
    // fold or open the head.
    connectScrollArea(_scrollView);

    // 9. One table per page.
    for (QPointer<TableView> *table : {&_newsTable, &_chatTable}) {
        *table = new TableView(TableView::Style::Plain, _scrollView->contentWidget());
        (*table)->setSeparatorStyle(TableView::SeparatorStyle::None);
        (*table)->setBackgroundColor(kChatPageBackground);
        (*table)->setDataSource(this);
        (*table)->setDelegate(this);
        connectScrollArea(*table);
    }
    // The tables exist only now, so the first layout runs here, in the open layout.
    layoutPages(openBarFrame());

    // 10. The bottom bar with its buttons; the own bar's back picture.
    const int h = Screen::height();
    _toolBar = filledView(root, QRect(0, root->height() - ToolBarHeight, w, ToolBarHeight), QColor(241, 241, 241));
    Q_UNUSED(h);
    auto *line = new ImageView(LivePictures::named(QStringLiteral("bor_a1")), _toolBar);
    line->setGeometry(0, 0, 320, 1);
    line->setClipsToBounds(true);
    // The inherited bar's left button reuses the back picture.
    setLeftBtnImage(back, Button::Normal);
    DesktopInput::markBack(leftBtn());

    const QPixmap share = LivePictures::named(QStringLiteral("icon_a20"));
    m_shareBtn = new Button(_toolBar);
    m_shareBtn->setObjectName(QStringLiteral("share"));
    m_shareBtn->setImage(share);
    Accessible::setName(m_shareBtn, QStringLiteral("分享"));
    const QSize shareSize = Images::pointSize(share);
    // Right-aligned 5 points from the bar's edge, with its bottom 15 points above the bar's
    // bottom.
    m_shareBtn->setGeometry(QRect(QPoint(w - 5 - shareSize.width(), ToolBarHeight - 15 - shareSize.height()), shareSize));
    HitArea::extend(m_shareBtn);
    connect(m_shareBtn.data(), &Button::clicked, this, &ChatViewController::shareAction);

    const QPixmap collected = LivePictures::named(QStringLiteral("collect_over"));
    m_collectBtn = new Button(_toolBar);
    m_collectBtn->setImage(LivePictures::named(QStringLiteral("live_collect")), Button::Normal);
    m_collectBtn->setImage(collected, Button::Selected);
    Accessible::setName(m_collectBtn, QStringLiteral("收藏"));
    Accessible::setToggle(m_collectBtn);
    const QSize collectedSize = Images::pointSize(collected);
    // Sits 10 points left of the share button and is top-aligned with it.
    m_collectBtn->setGeometry(QRect(QPoint(m_shareBtn->x() - 10 - collectedSize.width(), m_shareBtn->y()), collectedSize));
    HitArea::extend(m_collectBtn);
    connect(m_collectBtn.data(), &Button::clicked, this, &ChatViewController::collectAction);

    const QPixmap field = LivePictures::named(QStringLiteral("btn1"));
    m_commentBtn = new Button(_toolBar);
    m_commentBtn->setBackgroundImage(field);
    Accessible::setName(m_commentBtn, QStringLiteral("写评论"));
    // Sits at x 10 and 5 points higher than the collect button's top.
    m_commentBtn->setGeometry(QRect(QPoint(10, m_collectBtn->y() - 5), Images::pointSize(field)));
    HitArea::extend(m_commentBtn);
    connect(m_commentBtn.data(), &Button::clicked, this, &ChatViewController::messageAction);

    // 11. The dimming layer, last and hidden.
    m_inputViewBackground = new QWidget(root);
    // Covers the whole screen; alpha 89 of 255 dims whatever lies behind it.
    m_inputViewBackground->setGeometry(0, 0, Screen::width(), Screen::height());
    m_inputViewBackground->setAttribute(Qt::WA_StyledBackground);
    m_inputViewBackground->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 89);"));
    m_inputViewBackground->hide();
    KeyFocus::markBackdrop(m_inputViewBackground);
    auto *tap = new TapGestureRecognizer(m_inputViewBackground);
    connect(tap, &TapGestureRecognizer::tapped, this, &ChatViewController::inputViewBackgroundClickAction);

    // Back to front: head, own bar, paging area, page bar, red point, bottom bar, dimming layer.
    m_headView->lower();
    m_backSquare->stackUnder(_segmentedControl);
    m_redPointImage->raise();
    _toolBar->raise();
    m_inputViewBackground->raise();
}

void ChatViewController::connectScrollArea(ScrollView *area)
{
    // Each lambda captures its own area, so the handlers read that area's offsets. Qt drops the
    // connections when either object is destroyed.
    connect(area, &ScrollView::dragStarted, this, [this, area] { scrollViewWillBeginDragging(area); });
    connect(area, &ScrollView::scrolled, this, [this, area] { scrollViewDidScroll(area); });
    connect(area, &ScrollView::scrollEnded, this, [this, area] { scrollViewDidEndDecelerating(area); });
}

void ChatViewController::destroyViews()
{
    JovNavigationController::destroyViews();
    // The status bar goes back to light content: nothing to do on the desktop.
}

void ChatViewController::destroyFields()
{
    JovNavigationController::destroyFields();
    delete _toolBar;
}

void ChatViewController::teardown()
{
    // exitEdit reads view(), so it only runs once the view exists.
    if (isViewLoaded())
        exitEdit();
    delete _inputView;
    JovNavigationController::teardown();
}

// Pages -----------------------------------------------------------------------------------------

void ChatViewController::segmentedControlChangedValue(int)
{
    // Reads the index back from the control rather than from the signal's argument.
    const int index = _segmentedControl->selectedSegmentIndex();
    if (index == 1)
        m_redPointImage->hide();
    // Only indexes 0 and 1 move the pages. Page n's offset is n times the view width, e.g. 320 for
    // the chat page in a 320-wide view.
    if (index == 0 || index == 1)
        _scrollView->setContentOffset(QPoint(index * view()->width(), 0), true);
}

void ChatViewController::scrollViewWillBeginDragging(ScrollView *area)
{
    // The fold button stays off while a drag runs, and foldAction ignores clicks in that state.
    // scrollViewDidEndDecelerating turns it back on.
    m_flodBtn->setEnabled(false);
    // Both offsets are taken per drag: x to detect a page change, y as the baseline that
    // scrollViewDidScroll compares against.
    m_startContentOffsetX = float(area->contentOffset().x());
    m_lastContentOffset = float(area->contentOffset().y());
}

void ChatViewController::scrollViewDidEndDecelerating(ScrollView *area)
{
    m_flodBtn->setEnabled(true);
    // Only a horizontal move since the drag began changes the segment, so purely vertical
    // scrolling ends here without touching it.
    if (float(area->contentOffset().x()) != m_startContentOffsetX) {
        // Integer division gives the page, e.g. offset 320 in a 320-wide area is page 1. qMax
        // keeps a zero width from dividing by zero.
        const int index = area->contentOffset().x() / qMax(1, area->width());
        _segmentedControl->setSelectedSegmentIndex(index);
        if (_segmentedControl->selectedSegmentIndex() == 1)
            m_redPointImage->hide();
    }
}

void ChatViewController::scrollViewDidScroll(ScrollView *area)
{
    const float y = float(area->contentOffset().y());
    // Compared with the y taken at drag start, not with the previous event, so any position
    // further down than where the drag began folds.
    if (y > m_lastContentOffset) {
        if (isFold)
            return;
        // Set before the animation, so scroll events during it return early instead of starting
        // another one.
        isFold = true;
        const QRect bar = foldedBarFrame();
        const QRect pages = pagingFrame(bar);
        // The animation may outlive the controller; the guarded pointer lets the completion step
        // bail out.
        QPointer<ChatViewController> self(this);
        Animator::animate(
            FoldMs,
            {{_segmentedControl, "geometry", bar},
             {m_backSquare, "geometry", backSquareFrame(bar)},
             {_scrollView, "geometry", pages},
             {_newsTable, "geometry", QRect(0, 0, pages.width(), pages.height())},
             {_chatTable, "geometry", QRect(pages.width(), 0, pages.width(), pages.height())}},
            [self](bool) {
                if (!self)
                    return;
                // Re-applies layoutPages, so the final frames and the chat page offset match the
                // instant switch.
                self->layoutPages(self->foldedBarFrame());
                self->m_iconImageView->show();
                self->m_flodBtn->setSelected(false);
            });
        return;
    }
    // Opening needs a pull past the top (negative y) while folded; scrolling up inside the list
    // does not open it.
    if (y < 0 && isFold) {
        isFold = false;
        const QRect bar = openBarFrame();
        const QRect pages = pagingFrame(bar);
        // The head and icon switch when the opening starts, and the completion sets them again.
        m_headView->show();
        m_iconImageView->hide();
        QPointer<ChatViewController> self(this);
        Animator::animate(
            FoldMs,
            {{_segmentedControl, "geometry", bar},
             {m_backSquare, "geometry", backSquareFrame(bar)},
             {_scrollView, "geometry", pages},
             {_newsTable, "geometry", QRect(0, 0, pages.width(), pages.height())},
             {_chatTable, "geometry", QRect(pages.width(), 0, pages.width(), pages.height())}},
            [self](bool) {
                if (!self)
                    return;
                self->layoutPages(self->openBarFrame());
                self->m_flodBtn->setSelected(true);
                self->m_headView->show();
                self->m_iconImageView->hide();
            });
    }
}

void ChatViewController::foldAction()
{
    // Clicks during a drag are ignored, because the button is disabled then.
    if (!m_flodBtn->isEnabled())
        return;
    if (isFold) {
        _segmentedControl->setGeometry(openBarFrame());
        m_headView->show();
        m_iconImageView->hide();
        m_flodBtn->setSelected(true);
    } else {
        _segmentedControl->setGeometry(foldedBarFrame());
        m_flodBtn->setSelected(false);
        m_headView->hide();
        m_iconImageView->show();
    }
    // The bar's new frame drives the rest of the layout, with no animation.
    layoutPages(_segmentedControl->geometry());
    // Toggled last, because the branches above read the old value.
    isFold = !isFold;
}

// Comment bar -----------------------------------------------------------------------------------

void ChatViewController::messageAction()
{
    // Writing a comment first switches to the chat page, animating the scroll to one view width.
    _segmentedControl->setSelectedSegmentIndex(1);
    _scrollView->setContentOffset(QPoint(view()->width(), 0), true);
    // Created once and then reused; the destructor and teardown delete it.
    if (!_inputView)
        _inputView = UIMessageInputView::messageInputViewWithType(0);
    _inputView->setIsAlwaysShow(true);
    _inputView->setDelegate(this);
    // Escape closes the box as a tap on the dim layer does, its text kept, whether the box has
    // the focus or not.
    const auto closes = [this] {
        exitEdit();
        return true;
    };
    DesktopInput::setBack(m_inputViewBackground, closes);
    DesktopInput::setBack(_inputView, closes);
    m_inputViewBackground->show();
    // Raised again here, in case other widgets were raised after createViews.
    m_inputViewBackground->raise();
    _inputView->prepareToShow();
    _inputView->notAndBecomeFirstResponder();
}

void ChatViewController::exitEdit()
{
    // Any nested call made while the steps below run returns at once.
    if (m_exitingEdit)
        return;
    m_exitingEdit = true;
    // Each step tolerates missing parts, so teardown and leftAction can call this before the
    // comment box was ever created.
    if (m_inputViewBackground)
        m_inputViewBackground->hide();
    if (_inputView && _inputView->parentWidget())
        _inputView->prepareToDismiss();
    // Clearing the focus ends typing, wherever in the view it was.
    if (QWidget *focused = isViewLoaded() ? view()->focusWidget() : nullptr)
        focused->clearFocus();
    m_exitingEdit = false;
}

void ChatViewController::inputViewBackgroundClickAction() { exitEdit(); }

// Leaving ---------------------------------------------------------------------------------------

void ChatViewController::leftAction()
{
    // Closes any open comment box before leaving.
    exitEdit();
    // pushtype's leading number picks the way out: 1 dismisses the presented room, and any other
    // value pops from the navigation stack if there is one.
    if (TextNumbers::leadingInt(pushtype) == 1)
        dismissViewController(true);
    else if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void ChatViewController::backAction() { leftAction(); }
