/*
 * A loading indicator made of a turning ring over a fading picture, both centred in the view.
 * startAnimating begins a chain of Animator steps, each started from the previous step's finish
 * callback while m_loading is set. stopAnimating only hides the view and clears the flag; the step
 * that finishes next detaches the view and resets the shared values. Angle, opacity and step live
 * in one static Shared, so every indicator advances the same numbers.
 */
#include "ui/EaseLoadingView.h"

#include "platform/widgets/Animator.h"
#include "platform/widgets/ImageView.h"
#include "ui/UiPictures.h"

#include <QPainter>
#include <QPointer>

namespace {
// These defaults are also the state resetShared restores.
struct Shared {
    qreal angle = 0;
    qreal opacity = 1.0;
    qreal step = 0.5;
};
Shared &shared()
{
    static Shared s;
    return s;
}

// An image view that can be turned about its centre (the "rotation" property, in degrees).
class TurningImageView : public ImageView
{
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
public:
    using ImageView::ImageView;
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees)
    {
        m_rotation = degrees;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Turning about the widget's centre rather than its top-left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_rotation);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.drawPixmap(rect(), image());
    }

private:
    qreal m_rotation = 0;
};
}

EaseLoadingView::EaseLoadingView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_loop(new TurningImageView(UiPictures::named(QStringLiteral("loading_loop")), this))
    , m_monkey(new ImageView(UiPictures::named(QStringLiteral("loading_monkey")), this))
{
    setGeometry(frame);
}

void EaseLoadingView::resizeEvent(QResizeEvent *)
{
    // rect().center() rounds down, 49 for a 100-wide view, so adding 1 gives the true middle, 50.
    const QPoint c = rect().center() + QPoint(1, 1);
    m_loop->move(c - QPoint(m_loop->width() / 2, m_loop->height() / 2));
    m_monkey->move(c - QPoint(m_monkey->width() / 2, m_monkey->height() / 2));
}

qreal EaseLoadingView::sharedAngle() { return shared().angle; }
qreal EaseLoadingView::sharedOpacity() { return shared().opacity; }
void EaseLoadingView::resetShared() { shared() = Shared(); }

void EaseLoadingView::startAnimating()
{
    show();
    // A second start while running only shows the view, so no second chain begins.
    if (m_loading)
        return;
    m_loading = true;
    loadingAnimation();
}

void EaseLoadingView::stopAnimating()
{
    // The running step still completes; its callback sees m_loading false and ends the chain.
    hide();
    m_loading = false;
}

void EaseLoadingView::loadingAnimation()
{
    Shared &s = shared();
    s.angle += 180;
    // The step flips at either end: from 1 with step 0.5 it becomes -0.5, giving 0.5, then 0, then
    // flips to +0.5, giving 0.5 and 1.
    if (s.opacity >= 1 || s.opacity <= 0)
        s.step = -s.step;
    s.opacity += s.step;
    // The callback may run after the view is deleted; the QPointer then reads null.
    QPointer<EaseLoadingView> self(this);
    Animator::animate(StepMs, {{m_loop, "rotation", s.angle}, {m_monkey, "opacity", s.opacity}}, [self](bool) {
        if (!self)
            return;
        if (self->m_loading) {
            self->loadingAnimation();
            return;
        }
        self->hide();
        self->setParent(nullptr);
        // This resets the values every indicator of the process shares, not just this one's.
        resetShared();
        self->m_loop->setProperty("rotation", 0.0);
        Animator::setOpacity(self->m_monkey, 1.0);
    }, Animator::Curve::Linear);
}

#include "EaseLoadingView.moc"
