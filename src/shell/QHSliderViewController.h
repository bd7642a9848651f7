#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/TapGestureRecognizer.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace KeyFocus {
struct Memory;
}

// The main screen's container: the content controller (the four tabs) fills it, and the left
// menu slides in over the content from the left edge, by the menu button (0.4 s) or following a
// rightward drag, while a grey overlay dims the content in proportion to how far the menu is
// open. A tap on the overlay closes it. One instance for the process, reached through
// sharedSliderController() by every screen that pushes or presents.
//
// Geometry (W, H: the container's size): the right, left and main host views at x W, -W and 0,
// all W x H, main on top. The left panel sits inside the left host at x nDurationLeft = W minus
// the panel's width, so the menu is open when the left host is at x -nDurationLeft.
class QHSliderViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int AnimationMs = 400;
    static constexpr qreal ButtonScale = 0.8;
    static constexpr qreal DragScale = 0.8125;
    static constexpr qreal RightScale = 1.0;

    // Made on first use; lives as long as the root navigation controller that holds it.
    static QHSliderViewController *sharedSliderController();

    explicit QHSliderViewController(QObject *parent = nullptr);

    // Set before the view loads. The container owns what it is given.
    ViewController *LeftVC() const { return m_leftVC; }
    void setLeftVC(ViewController *controller);
    ViewController *RightVC() const { return m_rightVC; }
    void setRightVC(ViewController *controller);
    ViewController *MainVC() const { return m_mainVC; }
    void setMainVC(ViewController *controller);
    bool canShowLeft() const { return m_canShowLeft; }
    void setCanShowLeft(bool can) { m_canShowLeft = can; }
    bool canShowRight() const { return m_canShowRight; }
    void setCanShowRight(bool can) { m_canShowRight = can; }
    void setFinishShowRight(std::function<void()> block) { m_finishShowRight = std::move(block); }
    const QHash<QString, QPointer<ViewController>> &controllersDict() const { return m_controllers; }

    void showLeftViewController();
    void showRightViewController();
    void closeSideBar();
    void closeSideBarWithAnimate(bool animate, std::function<void(bool)> complete);
    // Shows the content controller of that class, made once and then kept; it becomes MainVC.
    void showContentControllerWithModel(const QString &className);

    // The view hierarchy, for the screens and tests that need it.
    QWidget *mainContentView() const { return m_mainContentView; }
    QWidget *leftSideView() const { return m_leftSideView; }
    QWidget *rightSideView() const { return m_rightSideView; }
    ImageView *mainBackgroundIV() const { return m_overlay; }
    TapGestureRecognizer *tapGestureRec() const { return m_tap; }
    PanGestureRecognizer *panGestureRec() const { return m_pan; }
    qreal nDurationLeft() const { return m_nDurationLeft; }
    bool showingLeft() const { return m_showingLeft; }
    bool showingRight() const { return m_showingRight; }

signals:
    // The left menu starts coming into sight, by its button or by a drag.
    void leftWillShow();

protected:
    void viewDidLoad() override;
    QList<ViewController *> appearanceChildren() const override;

private:
    void initSubviews();
    void initChildControllers(ViewController *leftVC, ViewController *rightVC);
    void moveViewWithGesture(GestureRecognizer *recognizer);
    void configureViewBlurWith(qreal offset, qreal scale);
    qreal overlayAlpha(qreal offset, qreal scale) const;
    void removeconfigureViewBlur();
    void setTapEnabled(bool enabled);
    bool tapMayReceive(GestureRecognizer *recognizer);
    bool leftAvailable() const { return m_canShowLeft && m_leftVC; }
    bool rightAvailable() const { return m_canShowRight && m_rightVC; }
    void finishOpenLeft();
    void finishOpenRight();
    void finishClose(QWidget *host);
    void animateOverlay(qreal offset, qreal scale, QWidget *host, int hostX, int durationMs,
                        std::function<void(bool)> done);
    int mainWidth() const;
    void adopt(ViewController *controller);

    QPointer<ViewController> m_leftVC;
    QPointer<ViewController> m_rightVC;
    QPointer<ViewController> m_mainVC;
    QHash<QString, QPointer<ViewController>> m_controllers;
    bool m_canShowLeft = true;
    bool m_canShowRight = true;
    std::function<void()> m_finishShowRight;

    QPointer<QWidget> m_mainContentView;
    QPointer<QWidget> m_leftSideView;
    QPointer<QWidget> m_rightSideView;
    QPointer<ImageView> m_overlay;
    QPointer<TapGestureRecognizer> m_tap;
    QPointer<PanGestureRecognizer> m_pan;
    qreal m_nDurationLeft = 0;
    bool m_showingLeft = false;
    bool m_showingRight = false;
    // What had the keyboard's focus when a side bar opened, given back when it closes.
    std::shared_ptr<KeyFocus::Memory> m_focusBeforeSide;
};
