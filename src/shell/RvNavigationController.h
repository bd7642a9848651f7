#pragma once

#include "platform/controllers/NavigationController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PanGestureRecognizer.h"

#include <QPixmap>
#include <QPointer>

// The window's root once the main screen is built; its root is the side-menu container. Pushes
// and pops slide the whole navigation view over a screenshot of the screen below, darkened by a
// black mask, and a rightward drag anywhere does the same by hand: beyond 60 points the top
// screen goes, otherwise it slides back.
//
// The screenshots follow the stack: one per screen below the top, taken when the screen above it
// was pushed, and dropped as soon as that screen leaves the stack however it leaves.
class RvNavigationController : public NavigationController
{
    Q_OBJECT
    // The navigation view's x during slides; the mask follows it.
    Q_PROPERTY(qreal slideX READ slideX WRITE moveViewWithX)
public:
    static constexpr int SlideMs = 300;
    static constexpr int PopDistance = 60;
    // A mouse pressed on a page starts the swipe back only this near the left edge (points).
    static constexpr int MouseEdgeWidth = 20;
    // Whether `w` is (inside) a page view, whose text the mouse selects.
    static bool onPage(const QWidget *w);

    struct ScreenShot
    {
        QPixmap image;
        // The screen that was on top when it was taken.
        QPointer<ViewController> of;
    };

    explicit RvNavigationController(ViewController *root = nullptr, QObject *parent = nullptr);

    void pushViewController(ViewController *controller, bool animated) override;
    ViewController *popViewControllerAnimated(bool animated) override;
    // The pop that ends a swipe.
    ViewController *gesturePopViewControllerAnimated(bool animated);

    // The swipe-back action of the pan recognizer on the navigation view.
    void handlePanGesture(GestureRecognizer *recognizer);
    // Places the navigation view at x, within [0, width], and darkens the screenshot under it.
    void moveViewWithX(qreal x);
    qreal slideX() const;

    QList<ScreenShot> screenShotsList() const;
    QWidget *backgroundView() const { return m_backgroundView; }
    QWidget *blackMask() const { return m_blackMask; }
    ImageView *lastScreenShotView() const { return m_lastScreenShotView; }
    PanGestureRecognizer *panGestureRecognizer() const { return m_pan; }
    bool isMoving() const { return m_isMoving; }
    // The mask's darkness at navigation-view position x.
    static qreal maskAlpha(qreal x);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPixmap ViewRenderImage();
    void checkBackgroudViewExist();
    // Shows the screenshot taken while `of` was on top.
    void addLastScreenShotView(ViewController *of);
    ViewController *belowTop() const;
    bool gestureRecognizerShouldBegin(GestureRecognizer *recognizer);
    void realignScreenShots();
    void settleSlide();
    void slideTo(qreal x, std::function<void()> done);
    void releaseDrag(qreal distance);

    QList<ScreenShot> m_screenShots;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_blackMask;
    QPointer<ImageView> m_lastScreenShotView;
    QPointer<PanGestureRecognizer> m_pan;
    QPointF m_startTouch;
    bool m_isMoving = false;
    quint64 m_slide = 0;
};
