#include "platform/desktop/Accessible.h"
#include "platform/pageengine/WebView.h"

#include "platform/core/Scheduler.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/EngineWebView.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PanGestureRecognizer.h"

#include <QPalette>

#include <cmath>

bool WebViewDelegate::shouldStartLoad(WebView &, const QUrl &, Navigation) { return true; }
void WebViewDelegate::didStartLoad(WebView &) {}
void WebViewDelegate::didFinishLoad(WebView &) {}
void WebViewDelegate::didFailLoad(WebView &, const QString &) {}

namespace {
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
    m_touch = new PageTouch(this, [this] { m_unspentTapAtMs = Scheduler::current().nowMs(); });
    KeyFocus::markPage(this, [this] { readerPressedKey(); });
    m_touch->setDirection(PanGestureRecognizer::Direction::Vertical);
    // After a long press the finger selects text instead; a desktop's mouse selects at once (its
    // wheel scrolls the page).
    m_touch->setShouldBegin([](GestureRecognizer *r) { return !r->byMouse() && r->heldMs() < LongPressMs; });
    connect(m_touch, &GestureRecognizer::stateChanged, this, &WebView::followDrag);
}

WebView::~WebView() = default;

void WebView::focusFromTop()
{
    m_fromTop = true;
    KeyFocus::focusByKeyboard(this, Qt::OtherFocusReason);
}

bool WebView::takeReaderTap()
{
    const std::optional<qint64> tapAt = std::exchange(m_unspentTapAtMs, std::nullopt);
    return tapAt && Scheduler::current().nowMs() - *tapAt <= TapAllowanceMs;
}

void WebView::readerPressedKey() { m_unspentTapAtMs = Scheduler::current().nowMs(); }

void WebView::followDrag()
{
    using S = GestureRecognizer::State;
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
        if (std::abs(v.y()) <= 200)
            break;
        m_glide = QPoint();
        m_glideAt = at;
        m_gliding = Animator::animate(GlideMs, this, "glide", QPoint(0, qRound(v.y() * 0.35)), {}, Animator::Curve::EaseOut);
        break;
    }
    default:
        break;
    }
}

void WebView::setGlide(QPoint glide)
{
    const QPoint step = glide - m_glide;
    m_glide = glide;
    if (!step.isNull())
        scrollContentBy(step, m_glideAt);
}

WebView *WebView::create(QWidget *parent)
{
    if (factory())
        return factory()(parent);
    return new EngineWebView(parent);
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

bool WebView::notifyShouldStart(const QUrl &url, WebViewDelegate::Navigation type)
{
    return m_delegate ? m_delegate->shouldStartLoad(*this, url, type) : true;
}

void WebView::notifyDidStart()
{
    // A tap and a glide belong to the page that goes; so does a notice that stood in for it.
    m_unspentTapAtMs.reset();
    showNotice(false);
    Animator::cancel(m_gliding);
    if (m_delegate)
        m_delegate->didStartLoad(*this);
}

void WebView::notifyDidFinish()
{
    // The page shows, in place of whatever said it could not: a load under way when its renderer
    // ended can go on, and come through in a new renderer after the notice.
    m_loadingAgain = false;
    m_documentFailed = false;
    showNotice(false);
    if (m_delegate)
        m_delegate->didFinishLoad(*this);
}

void WebView::notifyDidFail(const QString &error)
{
    // A page loaded again after its renderer ended that does not show is not shown either.
    if (std::exchange(m_loadingAgain, false) && !m_documentAsked)
        showNotice(true);
    if (m_delegate)
        m_delegate->didFailLoad(*this, error);
}

void WebView::notifyMessage(const QString &message)
{
    if (m_sink)
        m_sink(message);
}

void WebView::newPageAsked(bool document)
{
    m_pageAsked = true;
    m_documentAsked = document;
    m_documentFailed = false;
    m_loadedAgain = false;
    m_loadingAgain = false;
    showNotice(false);
}

void WebView::notifyRendererEnded()
{
    if (!m_pageAsked)
        return; // a view that never showed a page has nothing to show again
    // Once for each page the app asks for, so a page whose renderer ends on every load is not
    // loaded for good.
    if (!std::exchange(m_loadedAgain, true)) {
        m_loadingAgain = true;
        if (loadPageAgain())
            return;
    }
    pageNotShown();
}

void WebView::pageNotShown()
{
    m_loadingAgain = false;
    if (m_documentAsked)
        m_documentFailed = true;
    else
        showNotice(true);
    notifyDidFail(RendererEndedError);
}

void WebView::reloadFromNotice()
{
    // The reader asks for the page again, as the app asks for a page.
    newPageAsked(false);
    m_loadingAgain = true;
    if (!loadPageAgain())
        pageNotShown();
}

QWidget *WebView::notice() const { return m_notice && !m_notice->isHidden() ? m_notice.data() : nullptr; }

Button *WebView::noticeReloadButton() const { return m_noticeReload; }

void WebView::showNotice(bool shown)
{
    if (!shown) {
        if (m_notice)
            m_notice->hide();
        return;
    }
    if (!m_notice) {
        // The look of the app's own empty-page notice, with its reload button.
        auto *notice = new QWidget(this);
        notice->setObjectName(QStringLiteral("pageNotShown"));
        notice->setAutoFillBackground(true);
        QPalette palette = notice->palette();
        palette.setColor(QPalette::Window, Qt::white);
        notice->setPalette(palette);
        auto *picture = new ImageView(Images::named(QStringLiteral("blankpage_image_loadFail")), notice);
        picture->setObjectName(QStringLiteral("picture"));
        picture->setContentMode(ImageView::ContentMode::Center);
        auto *text = new Label(NoticeText, notice);
        text->setObjectName(QStringLiteral("text"));
        text->setNumberOfLines(0);
        text->setFont(Fonts::system(17));
        text->setTextColor(QColor(170, 170, 170));
        text->setAlignment(Qt::AlignCenter);
        m_noticeReload = new Button(notice);
        m_noticeReload->setImage(Images::named(QStringLiteral("blankpage_button_reload")));
        Accessible::setName(m_noticeReload, QStringLiteral("重新加载"));
        m_noticeReload->setAdjustsImageWhenHighlighted(true);
        connect(m_noticeReload, &Button::clicked, this, &WebView::reloadFromNotice);
        m_notice = notice;
    }
    m_notice->setGeometry(rect());
    const int w = width(), h = height();
    auto *picture = m_notice->findChild<ImageView *>(QStringLiteral("picture"));
    auto *text = m_notice->findChild<Label *>(QStringLiteral("text"));
    picture->setGeometry((w - 250) / 2, (h - 300) / 5, 250, 200);
    text->setGeometry((w - 250) / 2, picture->geometry().bottom() + 1 - 35, 250, 50);
    m_noticeReload->setGeometry((w - 160) / 2, text->geometry().bottom() + 1, 160, 60);
    m_notice->raise();
    m_notice->show();
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (notice())
        showNotice(true);
}
