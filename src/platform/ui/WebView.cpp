/*
 * The page view's shared part: the delegate's default answers, the factory that picks which view
 * create() builds, the finger's vertical drag turned into scrolling with a glide after a flick,
 * and the reader's tap kept until the page spends it. Implementations report loads and messages
 * through the notify methods, which pass each on to the delegate or the message sink. A load that
 * starts drops the unspent tap and stops any glide.
 */
#include "platform/ui/WebView.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Animator.h"
#include "platform/ui/EngineWebView.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

// The defaults let every request load and do nothing on the rest.
bool WebViewDelegate::shouldStartLoad(WebView &, const QUrl &, Navigation) { return true; }
void WebViewDelegate::didStartLoad(WebView &) {}
void WebViewDelegate::didFinishLoad(WebView &) {}
void WebViewDelegate::didFailLoad(WebView &, const QString &) {}

namespace {
// A function-local static, built on its first call, so setFactory and create work whatever order
// the program's statics start in.
WebView::Factory &factory()
{
    static WebView::Factory f;
    return f;
}
}

namespace {
// The page's touch: a drag up or down as a pan, and a press let go without a drag as a tap.
class PageTouch : public PanGestureRecognizer
{
public:
    PageTouch(QWidget *view, std::function<void()> tapped) : PanGestureRecognizer(view), m_tapped(std::move(tapped)) {}

protected:
    // The state is read before the base class takes the release, which may change it: still
    // Possible there means no pan began, so the press is a tap.
    void released(QPointF global, qint64 timeMs) override
    {
        const bool tap = state() == State::Possible;
        PanGestureRecognizer::released(global, timeMs);
        if (tap)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};
}

WebView::WebView(QWidget *parent) : QWidget(parent)
{
    // The tap only notes when it happened, on the Scheduler's clock; takeReaderTap spends it.
    m_touch = new PageTouch(this, [this] { m_unspentTapAtMs = Scheduler::current().nowMs(); });
    m_touch->setDirection(PanGestureRecognizer::Direction::Vertical);
    // After a long press the finger selects text instead.
    m_touch->setShouldBegin([](GestureRecognizer *r) { return r->heldMs() < LongPressMs; });
    connect(m_touch, &GestureRecognizer::stateChanged, this, &WebView::followDrag);
}

WebView::~WebView() = default;

bool WebView::takeReaderTap()
{
    // The tap is cleared whatever the answer, so one tap grants one screen at most: a tap at 2000
    // ms asked for at 2800 gives true, and again gives false; asked for at 3200 it gives false.
    const std::optional<qint64> tapAt = std::exchange(m_unspentTapAtMs, std::nullopt);
    return tapAt && Scheduler::current().nowMs() - *tapAt <= TapAllowanceMs;
}

void WebView::followDrag()
{
    using S = GestureRecognizer::State;
    // Each step of the drag scrolls by the change in the finger's vertical translation since the
    // last one: 30 then 45 scrolls 30, then 15.
    const QPoint at = m_touch->locationIn(this).toPoint();
    switch (m_touch->state()) {
    case S::Began:
        Animator::cancel(m_gliding);
        m_dragged = QPoint();
        [[fallthrough]];
    case S::Changed: {
        // Up and down only, as the finger goes, from the first point on.
        const QPoint moved(0, m_touch->translation().toPoint().y());
        scrollContentBy(moved - m_dragged, at);
        m_dragged = moved;
        break;
    }
    case S::Ended: {
        // A flick glides on for a while, as a list does.
        const QPointF v = m_touch->velocity();
        // A release at 200 or less either way ends with no glide.
        if (std::abs(v.y()) <= 200)
            break;
        m_glide = QPoint();
        m_glideAt = at;
        // The glide property runs from zero to 0.35 of the release's vertical velocity over
        // GlideMs, slowing at the end: at 1000 it travels 350.
        m_gliding = Animator::animate(GlideMs, this, "glide", QPoint(0, qRound(v.y() * 0.35)), {}, Animator::Curve::EaseOut);
        break;
    }
    default:
        break;
    }
}

void WebView::setGlide(QPoint glide)
{
    // Only the change since the last value is scrolled, at the place where the finger let go: 0,
    // 120, 200 scrolls 120, then 80.
    const QPoint step = glide - m_glide;
    m_glide = glide;
    if (!step.isNull())
        scrollContentBy(step, m_glideAt);
}

WebView *WebView::create(QWidget *parent)
{
    // An empty factory falls through to the engine's view.
    if (factory())
        return factory()(parent);
    return new EngineWebView(parent);
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

bool WebView::notifyShouldStart(const QUrl &url, WebViewDelegate::Navigation type)
{
    // With no delegate, every request loads.
    return m_delegate ? m_delegate->shouldStartLoad(*this, url, type) : true;
}

void WebView::notifyDidStart()
{
    // A tap and a glide belong to the page that goes.
    m_unspentTapAtMs.reset();
    Animator::cancel(m_gliding);
    if (m_delegate)
        m_delegate->didStartLoad(*this);
}

void WebView::notifyDidFinish()
{
    if (m_delegate)
        m_delegate->didFinishLoad(*this);
}

void WebView::notifyDidFail(const QString &error)
{
    if (m_delegate)
        m_delegate->didFailLoad(*this, error);
}

void WebView::notifyMessage(const QString &message)
{
    if (m_sink)
        m_sink(message);
}
