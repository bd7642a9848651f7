/*
 * Shows PageCount full-screen guide pictures side by side in a paging scroll view. A tap counts
 * only on the last page: it hides the pages behind a plain background holding a plane picture. An
 * eased animation then drives the plane's centre through the flightProgress property. A separate
 * timer of EnterDelayMs calls enterApplication, which either dismisses the guide when isCheck is
 * set or enters the main screen. EnterDelayMs (1500) is shorter than FlightMs (1800), so entry
 * starts before the plane reaches its last point.
 */
#include "shell/ZorvyingdaoViewController.h"

#include "platform/controllers/NavigationController.h"
#include "platform/core/Scheduler.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TapGestureRecognizer.h"
#include "shell/FirstRunPictures.h"
#include "shell/MainScreenEntry.h"

namespace {
constexpr int TallScreen = 568;
constexpr qreal PlaneTop = 192.5;
constexpr qreal PlaneHeight = 227.5;
}

ZorvyingdaoViewController::ZorvyingdaoViewController(QObject *parent)
    : ViewController(parent)
{
}

QString ZorvyingdaoViewController::pageImageName(int page, int screenHeight)
{
    // Picture set 2 is for screens 568 points or taller and set 1 for shorter ones: page 3 gives
    // "yingdao_3_2" on a 667-high screen and "yingdao_3_1" on a 480-high one.
    return QStringLiteral("yingdao_%1_%2").arg(page).arg(screenHeight >= TallScreen ? 2 : 1);
}

int ZorvyingdaoViewController::screenHeight() const { return Screen::height(); }

void ZorvyingdaoViewController::viewDidLoad()
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
    m_statusBarHidden = true;
    QWidget *root = view();
    root->setGeometry(Screen::bounds());
    const int w = Screen::width(), h = screenHeight();
    m_scrollView = new ScrollView(root);
    m_scrollView->setGeometry(Screen::bounds());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    // Page i starts at x = w * i, so with a width of 320 the three pages start at 0, 320 and 640
    // inside content 960 wide.
    for (int i = 0; i < PageCount; ++i) {
        auto *page = new ImageView(FirstRunPictures::picture(pageImageName(i + 1, h), QSize(w, h)),
                                   m_scrollView->contentWidget());
        page->setGeometry(w * i, 0, w, h);
    }
    m_scrollView->setContentSize(QSize(w * PageCount, h));
    auto *tap = new TapGestureRecognizer(m_scrollView);
    connect(tap, &TapGestureRecognizer::tapped, this, &ZorvyingdaoViewController::dianlianglogin);
}

void ZorvyingdaoViewController::dianlianglogin()
{
    const int w = Screen::width();
    // Only the last page counts: with a width of 320 the offset must be exactly 3 * 320 - 320 =
    // 640. A tap after the background exists is ignored, so the flight starts only once.
    if (m_scrollView->contentOffset().x() != PageCount * w - w || m_bgView)
        return;
    m_bgView = new QWidget(view());
    m_bgView->setGeometry(QRect(m_scrollView->pos(), QSize(w, screenHeight())));
    fillBackground(m_bgView, QColor(58, 75, 85));
    m_imageViewline2 = new ImageView(FirstRunPictures::picture(QStringLiteral("animate2"), QSize(w, int(PlaneHeight))), m_bgView);
    m_imageViewline2->setGeometry(QRectF(0, PlaneTop, w, PlaneHeight).toRect());
    m_imageViewline2->setClipsToBounds(true);
    m_bgView->show();
    m_scrollView->hide();
    movePlane();
}

QList<QPointF> ZorvyingdaoViewController::flightPoints() const
{
    const qreal x = Screen::width() / 2.0;
    return {QPointF(x, PlaneTop + 100), QPointF(x, PlaneTop), QPointF(x, PlaneTop - 100), QPointF(x, PlaneTop - 300)};
}

void ZorvyingdaoViewController::setFlightProgress(qreal progress)
{
    m_flight = qBound(0.0, progress, 1.0);
    if (!m_imageViewline2)
        return;
    // Even time between the key points; the ease-out curve is applied to the whole flight.
    const QList<QPointF> points = flightPoints();
    // The progress is spread evenly over the three legs between four key points. At 0.5, scaled is
    // 1.5 and i is 1, so the centre is halfway between the second and third points, at y =
    // PlaneTop - 50. At 1.0, scaled is 3 but i is capped at 2, so the last point is reached
    // exactly rather than read past.
    const qreal scaled = m_flight * (points.size() - 1);
    const int i = qMin(int(scaled), int(points.size()) - 2);
    const QPointF centre = points[i] + (points[i + 1] - points[i]) * (scaled - i);
    QRect frame = m_imageViewline2->geometry();
    frame.moveCenter(centre.toPoint());
    m_imageViewline2->setGeometry(frame);
}

void ZorvyingdaoViewController::movePlane()
{
    // Moving the plane to the first key point before animating makes the flight begin there rather
    // than at the plane's laid-out position.
    setFlightProgress(0);
    // Kept at the end point when done.
    Animator::animate(FlightMs, this, "flightProgress", 1.0, {}, Animator::Curve::EaseOut);
    Scheduler::current().schedule(EnterDelayMs, this, [this] { enterApplication(); });
}

void ZorvyingdaoViewController::enterApplication()
{
    if (m_imageViewline2)
        m_imageViewline2->hide();
    if (m_bgView)
        m_bgView->hide();
    m_statusBarHidden = false;
    if (m_isCheck)
        dismissViewController(false);
    else
        MainScreenEntry::enter();
}
