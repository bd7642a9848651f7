/*
 * Runs the comment bar that slides along the bottom of the screen. Every move of the bar goes
 * through setFrame() or moveFrame(), which update m_frame and tell the delegate the new distance
 * from the screen's bottom. Movements are numbered by a generation counter, so a newer move or a
 * cancel silences an older one's completion. The field's text sets the bar's height, growing it
 * upwards, and sends on Return or the button. prepareToShow() must run before keyboard changes are
 * followed.
 */
#include "ui/UIMessageInputView.h"

#include "platform/controllers/AppWindow.h"
#include "platform/controllers/Keyboard.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TextMeasurer.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/ViewCommon.h"
#include "utils/FileExistUtil.h"

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace {
const QColor BarColor(248, 248, 248);
const QColor LineColor(170, 170, 170);
constexpr int FieldX = 10;
constexpr int FieldY = 7;
constexpr int FieldHeight = 38;
// Text height + 8 (the field's insets) + 14 (the bar around the field).
constexpr int TextPadding = 8 + 14;
// The field's text is laid out this much narrower than the field.
constexpr int MeasureInset = 8;

// The default measure; m_measure holds it, so any function with the same signature can take its
// place.
qreal fontMetricsHeight(const QString &text, const QFont &font, qreal width)
{
    return TextMeasurer::size(text, font, width).height();
}
}

UIMessageInputView *UIMessageInputView::messageInputViewWithType(int type, const QString &placeHolder)
{
    // The bar starts just below the screen's bottom edge, as wide as the screen and BarHeight
    // tall.
    auto *bar = new UIMessageInputView(QRectF(0, Screen::height(), Screen::width(), BarHeight));
    bar->customUIWithType(type);
    // An empty hint is replaced by DefaultPlaceHolder.
    bar->setPlaceHolder(placeHolder.isEmpty() ? DefaultPlaceHolder : placeHolder);
    return bar;
}

UIMessageInputView::UIMessageInputView(const QRectF &frame)
    : m_inputTextView(new UIPlaceHolderTextView(this))
    , m_frame(frame)
    , m_measure(fontMetricsHeight)
{
    setObjectName(QStringLiteral("messageInputView"));
    fillBackground(this, BarColor);
    setGeometry(frame.toRect());

    m_inputTextView->setFont(Fonts::system(16));
    m_inputTextView->setFrameShape(QFrame::NoFrame);
    // Half of MeasureInset on every side: the document's two side margins add up to the 8 points
    // that textViewDidChange takes off the width it measures.
    m_inputTextView->document()->setDocumentMargin(MeasureInset / 2);
    // Typed text starts where the hint does, on lines as wide as they are measured.
    m_inputTextView->alignTextWithHint();
    m_inputTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputTextView->setGeometry(FieldX, FieldY, Screen::width() - 45, FieldHeight);
    m_inputTextView->setChangeFilter([this](const QString &replacement) { return shouldChangeText(replacement); });
    // The field grows to a few lines: Return sends, Shift+Return starts a new line.
    m_inputTextView->setShiftReturnBreaksLine(true);
    connect(m_inputTextView, &QTextEdit::textChanged, this, &UIMessageInputView::textViewDidChange);
    connect(m_inputTextView, &UIPlaceHolderTextView::editingEnded, this, &UIMessageInputView::textViewShouldEndEditing);
    // While the reader writes, Escape closes the box as a tap beside it does (the text stays);
    // resting at the bottom it leaves the keys to the screen.
    DesktopInput::markWhileFocused(this);
    // The back action reports whether it took the focus from the field; false leaves the key to
    // others.
    DesktopInput::setBack(this, [this] { return isAndResignFirstResponder(); });
    // The comment box is a dialog: its field takes the focus as it opens.
    Accessible::setRole(this, QAccessible::Dialog);
    Accessible::setName(this, QStringLiteral("写评论"));
}

UIMessageInputView::~UIMessageInputView()
{
    NotificationCenter::instance().removeObserver(this);
    // Cancelling leaves a pending completion, such as a dismiss's hide and unparent, unrun on a
    // bar being destroyed.
    cancelMove();
}

void UIMessageInputView::customUIWithType(int type)
{
    // Only type 0 gets the send button; other types keep the field at its full width.
    if (type != 0)
        return;
    // A narrower field leaves room for the 48-point button at Screen::width() - 53.
    m_inputTextView->resize(Screen::width() - 70, m_inputTextView->height());
    // Repeated calls reuse the one button, and its click connection is made only once.
    if (!m_addButton) {
        m_addButton = new Button(this);
        m_addButton->setObjectName(QStringLiteral("sendButton"));
        m_addButton->setGeometry(QRectF(Screen::width() - 53, 8.5, 48, 35).toRect());
        m_addButton->setBackgroundColor(FileExistUtil::colorWithHexString(SendBackgroundColor));
        m_addButton->setTitle(QStringLiteral("发送"));
        m_addButton->setTitleFont(Fonts::system(16));
        m_addButton->setTitleColor(FileExistUtil::colorWithHexString(SendTitleColor));
        connect(m_addButton, &Button::clicked, this, &UIMessageInputView::sendTextStr);
    }
    m_addButton->show();
}

void UIMessageInputView::setPlaceHolder(const QString &placeHolder)
{
    // An unchanged hint is not passed on to the field again.
    if (placeHolder == m_placeHolder)
        return;
    m_placeHolder = placeHolder;
    m_inputTextView->setPlaceholder(placeHolder);
}

void UIMessageInputView::setInputState(int state)
{
    // Only states 0, 1 and 2 are kept; any other value, or the current one, leaves the state as it
    // was.
    if (state == m_inputState || state < 0 || state > 2)
        return;
    m_inputState = state;
}

// Placement -------------------------------------------------------------------------------------

qreal UIMessageInputView::restingY() const
{
    // An always-shown bar rests with its bottom at the screen's bottom edge; any other bar rests
    // just below the screen.
    return m_isAlwaysShow ? Screen::height() - m_frame.height() : Screen::height();
}

void UIMessageInputView::prepareToShow()
{
    // Stops a dismiss still running, whose completion would otherwise hide and unparent the bar
    // just shown.
    cancelMove();
    // Goes through setFrame, so m_frame and the delegate follow this move too.
    setY(m_isAlwaysShow ? Screen::height() - BarHeight : Screen::height());
    AppWindow *window = AppWindow::instance();
    if (parentWidget() != window)
        setParent(window);
    setGeometry(m_frame.toRect());
    show();
    raise();
    auto &center = NotificationCenter::instance();
    // Removing first keeps a second prepareToShow() from observing the keyboard twice.
    center.removeObserver(this, Keyboard::WillChangeFrameNotification);
    center.addObserver(Keyboard::WillChangeFrameNotification, this,
                       [this](const Notification &n) { keyboardChange(n); });
}

bool UIMessageInputView::notAndBecomeFirstResponder()
{
    setInputState(0);
    // Returns false when the field already has the focus, and true when it is given it.
    if (m_inputTextView->hasFocus())
        return false;
    QWidget *before = QApplication::focusWidget();
    // Remembers where the focus was, unless that is the bar itself or inside it, so that it can be
    // given back later.
    m_focusBefore = before && before != this && !isAncestorOf(before) ? before : nullptr;
    m_inputTextView->setFocus(Qt::OtherFocusReason);
    return true;
}

bool UIMessageInputView::isAndResignFirstResponder()
{
    if (!m_inputTextView->hasFocus())
        return false;
    QWidget *before = m_focusBefore;
    m_focusBefore = nullptr;
    // Hands the focus back only to a widget still in the same window, visible and enabled. If that
    // widget did not take the focus from the field, the field's focus is cleared below instead.
    if (before && before->window() == window() && before->isVisible() && before->isEnabled()) {
        before->setFocus(Qt::OtherFocusReason);
        if (!m_inputTextView->hasFocus())
            return true;
    }
    m_inputTextView->clearFocus();
    return true;
}

void UIMessageInputView::prepareToDismiss()
{
    // Focus goes first, then the bar slides below the screen; after the move it is hidden and
    // unparented, if it still exists.
    isAndResignFirstResponder();
    QRectF below = m_frame;
    below.moveTop(Screen::height());
    QPointer<UIMessageInputView> self(this);
    moveFrame(below, MoveMs, Animator::Curve::EaseInOut, [self] {
        if (!self)
            return;
        self->hide();
        self->setParent(nullptr);
    });
    // From now on, keyboard changes no longer move the bar.
    NotificationCenter::instance().removeObserver(this, Keyboard::WillChangeFrameNotification);
}

bool UIMessageInputView::isCustomFirstResponder() const
{
    // States 1 and 2 count as the bar being in use even when the field has no focus.
    return m_inputTextView->hasFocus() || m_inputState == 1 || m_inputState == 2;
}

void UIMessageInputView::keyboardChange(const Notification &notification)
{
    // The keyboard is followed only in state 0 and only while the field has the focus.
    if (m_inputState != 0 || !m_inputTextView->hasFocus())
        return;
    const QVariantMap &info = notification.userInfo;
    // The duration arrives in seconds. For example, 0.25 becomes 250 ms.
    const int durationMs = qRound(info.value(Keyboard::DurationKey).toDouble() * 1000);
    const int options = ViewCommon::animationOptionsForCurve(info.value(Keyboard::CurveKey).toInt());
    // The curve is read from bits 16 and up of the animation options.
    const auto curve = Animator::Curve(options >> 16);
    const QRectF end = info.value(Keyboard::FrameEndKey).toRectF();
    QRectF to = m_frame;
    // A keyboard ending at the screen's bottom is going away, so the bar goes back to rest.
    // Otherwise the bar sits on top of the keyboard. For example, a keyboard top of 400 with a
    // 52-point bar gives a bar top of 348.
    if (std::abs(end.top() - Screen::height()) < 0.1)
        to.moveTop(restingY());
    else
        to.moveTop(end.top() - m_frame.height());
    moveFrame(to, durationMs, curve);
}

void UIMessageInputView::textViewShouldEndEditing()
{
    // Only state 0 sends the bar back to rest when editing ends.
    if (m_inputState != 0)
        return;
    QRectF to = m_frame;
    to.moveTop(restingY());
    moveFrame(to, MoveMs, Animator::Curve::EaseInOut);
}

// Frame ----------------------------------------------------------------------------------------

void UIMessageInputView::reportMove(qreal oldTop)
{
    const qreal oldDistance = Screen::height() - oldTop;
    const qreal newDistance = Screen::height() - m_frame.top();
    // Changes under a whole point are not reported. For example, a top moving from 600 to 599.5
    // changes the distance by 0.5, which truncates to 0.
    if (std::trunc(newDistance - oldDistance) == 0)
        return;
    if (UIMessageInputViewDelegate *d = m_delegate.get())
        d->messageInputViewHeightToBottomChenged(this, newDistance);
}

void UIMessageInputView::setFrame(const QRectF &frame)
{
    const qreal oldTop = m_frame.top();
    m_frame = frame;
    // While a move is running, the new frame becomes its target instead of a jump. It keeps the
    // same curve, the pending completion and the time left. For example, a move ending at 1300 ms,
    // changed at 1200 ms, finishes in 100 ms.
    if (Animator::isRunning(m_move)) {
        const int left = int(qMax<qint64>(0, m_moveEndsAt - Scheduler::current().nowMs()));
        startMove(frame.toRect(), left, m_moveCurve, std::exchange(m_moveThen, {}));
    } else {
        setGeometry(frame.toRect());
    }
    reportMove(oldTop);
}

void UIMessageInputView::moveFrame(const QRectF &frame, int durationMs, Animator::Curve curve, std::function<void()> then)
{
    const qreal oldTop = m_frame.top();
    m_frame = frame;
    // m_frame takes the target at once, so the delegate hears of the move before the animation
    // plays.
    startMove(frame.toRect(), durationMs, curve, std::move(then));
    reportMove(oldTop);
}

void UIMessageInputView::startMove(const QRect &to, int durationMs, Animator::Curve curve, std::function<void()> then)
{
    // Each new movement gets a new number; only the completion carrying the latest number runs.
    const quint64 generation = ++m_moveGeneration;
    m_moveEndsAt = Scheduler::current().nowMs() + durationMs;
    m_moveCurve = curve;
    m_moveThen = std::move(then);
    QPointer<UIMessageInputView> self(this);
    m_move = Animator::animate(durationMs, this, "geometry", to, [self, generation](bool) {
        // A later movement took over: it carries on with what was to follow.
        if (!self || generation != self->m_moveGeneration)
            return;
        // Cleared before the completion runs, so a move started inside it is not cancelled by
        // mistake.
        self->m_move = 0;
        if (auto then = std::exchange(self->m_moveThen, {}))
            then();
    }, curve);
}

void UIMessageInputView::cancelMove()
{
    // Raising the number silences the stopped animation's completion, even if it still fires.
    ++m_moveGeneration;
    m_moveThen = {};
    if (m_move)
        Animator::cancel(std::exchange(m_move, 0));
}

// Each of these setters keeps the other three values of the frame and goes through setFrame.
void UIMessageInputView::setX(qreal x) { setFrame(QRectF(QPointF(x, m_frame.y()), m_frame.size())); }
void UIMessageInputView::setY(qreal y) { setFrame(QRectF(QPointF(m_frame.x(), y), m_frame.size())); }
void UIMessageInputView::setWidth(qreal width) { setFrame(QRectF(m_frame.topLeft(), QSizeF(width, m_frame.height()))); }
void UIMessageInputView::setSize(const QSizeF &size) { setFrame(QRectF(m_frame.topLeft(), size)); }

// Text -----------------------------------------------------------------------------------------

bool UIMessageInputView::shouldChangeText(const QString &replacement)
{
    // Return arrives as a lone line break: it sends the text and is not inserted.
    if (replacement == QLatin1String("\n")) {
        sendTextStr();
        return false;
    }
    // A lone "@" would start a mention the server does not know; pasted text goes in whole.
    return replacement != QLatin1String("@");
}

void UIMessageInputView::sendTextStr()
{
    const QString text = m_inputTextView->text();
    // Text shorter than MinSendLength is not sent.
    if (text.size() < MinSendLength)
        return;
    UIMessageInputViewDelegate *d = m_delegate.get();
    // Without a delegate, nothing is sent and the text stays in the field.
    if (!d)
        return;
    QPointer<UIMessageInputView> self(this);
    // The delegate may destroy the bar while handling the text; the guard below stops any further
    // use of it then.
    d->messageInputViewSendText(this, text);
    if (!self)
        return;
    m_inputTextView->setText(QString());
    // Run by hand, so the bar shrinks back and the button's colour resets.
    textViewDidChange();
}

void UIMessageInputView::clearSentText(const QString &text)
{
    // The field is cleared only if it still holds the sent text; anything typed since then is
    // kept.
    if (m_inputTextView->text() == text)
        m_inputTextView->setText(QString());
    textViewDidChange();
}

void UIMessageInputView::restoreUnsentText(const QString &text)
{
    // Unsent text comes back only into an empty field, so it never overwrites new writing.
    if (m_inputTextView->text().isEmpty())
        m_inputTextView->setText(text);
    textViewDidChange();
}

void UIMessageInputView::textViewDidChange()
{
    const QString text = m_inputTextView->text();
    if (m_addButton) {
        // The send title turns red once the text is long enough to send.
        m_addButton->setTitleColor(text.size() >= MinSendLength ? QColor(Qt::red)
                                                               : FileExistUtil::colorWithHexString(SendTitleColor));
        m_addButton->setBackgroundColor(FileExistUtil::colorWithHexString(SendBackgroundColor));
    }

    qreal measured = 0;
    // An empty field measures 0, which leaves the bar at BarHeight. Otherwise the measured height
    // is rounded up and capped at MaxTextHeight.
    if (!text.isEmpty())
        measured = qMin<qreal>(std::ceil(m_measure(text, m_inputTextView->font(), m_inputTextView->width() - MeasureInset)),
                               MaxTextHeight);
    // For example, a measure of 60 gives a bar 82 points tall, unless BarHeight is more.
    const double height = qMax<double>(measured + TextPadding, BarHeight);
    if (height == m_viewHeightOld) {
        // At its full height the field scrolls: written on at its end, its lines stay whole.
        if (measured >= MaxTextHeight && m_inputTextView->textCursor().atEnd())
            scrollFieldToEnd();
        return;
    }
    // The bar grows upwards: its top rises by the growth, and the field grows by the same amount.
    // A shrink is a negative growth and lowers the top.
    const double grown = height - m_viewHeightOld;
    m_viewHeightOld = height;
    setFrame(m_frame.adjusted(0, -grown, 0, 0));
    m_inputTextView->resize(m_inputTextView->width(), m_inputTextView->height() + int(grown));
    // After a shrink, the scroll waits ShrinkScrollDelayMs before going to the end; after growth,
    // it goes at once.
    if (grown < 0)
        Dispatch::mainAfter(ShrinkScrollDelayMs, [this] { scrollFieldToEnd(); }, this);
    else
        scrollFieldToEnd();
}

void UIMessageInputView::scrollFieldToEnd()
{
    // The scroll bar's value is animated over ScrollView::SettleMs to the end of the last whole
    // line.
    Animator::animate(ScrollView::SettleMs, m_inputTextView->verticalScrollBar(), "value", wholeLinesEnd());
}

int UIMessageInputView::wholeLinesEnd()
{
    // The end of a text taller than the field seldom falls on a line's top: scrolled there, the
    // top line would show cut in half. The end goes on to the next line's top instead, blank room
    // below the last line making up the difference, so that every line in sight shows whole.
    // The room is a format of the text, whose change is no change of what the reader wrote.
    const QSignalBlocker quiet(m_inputTextView);
    QTextDocument *doc = m_inputTextView->document();
    QTextFrame *root = doc->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // Resets any room added last time, so the maximum read below is that of the text alone.
    if (format.bottomMargin() != doc->documentMargin()) {
        format.setBottomMargin(doc->documentMargin());
        root->setFrameFormat(format);
    }
    QScrollBar *bar = m_inputTextView->verticalScrollBar();
    const int end = bar->maximum();
    // Text that fits the field needs no scroll, so the end is 0.
    if (end <= 0)
        return 0;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const qreal blockTop = layout->blockBoundingRect(block).top();
        const QTextLayout *lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            // Looks for the first line whose top is at or past the scroll end. For example, with
            // the end at 50 and the next line's top at 54, 4 points of room are added and the
            // maximum becomes 54.
            const int top = qCeil(blockTop + lines->lineAt(i).y());
            if (top < end)
                continue;
            if (top > end) {
                format.setBottomMargin(doc->documentMargin() + (top - end));
                root->setFrameFormat(format);
            }
            // Reads the maximum again, since the added room may have changed it.
            return bar->maximum();
        }
    }
    // When no line starts at or after the end, the end is kept as it is.
    return end;
}

void UIMessageInputView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A one-point line along the bar's top edge.
    p.fillRect(QRect(0, 0, width(), 1), LineColor);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(LineColor, 1));
    // A one-point outline drawn half a point outside the field's rectangle.
    p.drawRoundedRect(QRectF(m_inputTextView->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5), 1, 1);
}
