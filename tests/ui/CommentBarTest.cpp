/*
 * Exercises the comment bar and its placeholder field: layout on creation, which texts reach the
 * delegate, growth with line count, riding the keyboard, dismissal, and how host screens settle
 * accepted or refused posts. Each test builds a bar through shownBar or a host from CommentHosts,
 * drives it with clicks, keys or clipboard pastes, and advances the fake clock so the animations
 * Animator logs can land. SetUp activates the window first, because key and focus steps need it.
 * TearDown lowers the shared keyboard before it destroys the fixture's bar and then the host.
 * Heights come from nineteenPerLine, so no font metrics enter the expectations except in the
 * screenshot test.
 */
#include "platform/controllers/Keyboard.h"
#include "platform/controllers/ViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ViewTag.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/CommentHosts.h"
#include "ui/UCTextView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

constexpr int HostW = Screen::Default.width();
constexpr int H = Screen::Default.height();
// Top edge of a shown keyboard; a focused 52-point bar is expected at KeyboardTop - 52.
constexpr int KeyboardTop = H - Keyboard::Height;

// Every line 19 points high; lines are what the text's line breaks make.
qreal nineteenPerLine(const QString &text, const QFont &, qreal)
{
    // Empty text measures 0 rather than one line; "a\nb" has one break and gives 2 × 19 = 38. The
    // font and width arguments are ignored, so wrapping never adds a line.
    return text.isEmpty() ? 0 : 19.0 * (text.count(u'\n') + 1);
}

// Keeps every send and every reported distance in call order; the fixture has a single instance
// that every shownBar bar reuses, so tests clear the lists before the step they check.
class RecordingDelegate : public QObject, public UIMessageInputViewDelegate
{
public:
    void messageInputViewSendText(UIMessageInputView *, const QString &text) override { sent << text; }
    void messageInputViewHeightToBottomChenged(UIMessageInputView *, double distance) override { distances << distance; }
    QStringList sent;
    QList<double> distances;
};

class CommentBarTest : public UiTest
{
protected:
    // Focus-dependent steps such as key clicks and becoming first responder need an active window;
    // the assert ends the test early if activation never happens.
    void SetUp() override
    {
        UiTest::SetUp();
        window = shownWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The keyboard goes down first so the next test starts without it; then the test's own bar is
    // destroyed, then the host, which deletes its own bar.
    void TearDown() override
    {
        Keyboard::instance().dismiss();
        owned.reset();
        host.reset();
        UiTest::TearDown();
    }
    // A bar in the window with a recording delegate, the way the hosts show it.
    UIMessageInputView *shownBar(bool alwaysShow = true)
    {
        // Any bar from an earlier call in the same test is destroyed here, so a pointer to it is
        // no longer usable; SendRules gets a fresh bar per case this way.
        owned.reset(UIMessageInputView::messageInputViewWithType(0));
        UIMessageInputView *bar = owned.get();
        // Set before any text is entered, so every height the tests check comes from
        // nineteenPerLine.
        bar->setTextHeightMeasurer(nineteenPerLine);
        bar->setIsAlwaysShow(alwaysShow);
        bar->setDelegate(&delegate);
        // Puts the bar into the active window at rest: y = H - 52 when always shown, y = H (just
        // below the screen) otherwise, as FollowsTheKeyboard checks.
        bar->prepareToShow();
        return bar;
    }
    static UIPlaceHolderTextView *field(UIMessageInputView *bar) { return bar->getInputTextView(); }
    static QColor titleColor(UIMessageInputView *bar) { return bar->getAddCommentBtn()->currentTitleColor(); }
    // Scans the whole Animator log, so callers clear the log before the step whose animations they
    // test.
    static bool hasRecord(const QObject *target, const QByteArray &property)
    {
        for (const auto &r : Animator::log())
            if (r.target == target && r.property == property)
                return true;
        return false;
    }
    // Keeps the latest match, or nullptr if none; the pointer points into Animator's log and is
    // read before the log is next cleared.
    static const Animator::Record *lastRecord(const QObject *target, const QByteArray &property)
    {
        const Animator::Record *found = nullptr;
        for (const auto &r : Animator::log())
            if (r.target == target && r.property == property)
                found = &r;
        return found;
    }

    AppWindow *window = nullptr;
    RecordingDelegate delegate;
    // Shared by every host a test creates; tests set reply beforehand and read posted afterwards.
    FakeCommentServer server;
    // Bar made by shownBar; a host's bar belongs to the host instead.
    std::unique_ptr<UIMessageInputView> owned;
    std::unique_ptr<CommentHostBase> host;
};

// A bar straight from the factory sits in no window, parked just below the screen at y = H, 52
// high and not always shown. Its field is inset 10 from the left and 7 from the top, and the
// button starts at HostW - 53 in the grey resting colours.
TEST_F(CommentBarTest, BuildsBelowTheScreenWithTheSendButtonAndHint)
{
    std::unique_ptr<UIMessageInputView> bar(UIMessageInputView::messageInputViewWithType(0));
    EXPECT_EQ(bar->frame(), QRectF(0, H, HostW, 52));
    EXPECT_EQ(bar->getInputTextView()->geometry(), QRect(10, 7, HostW - 70, 38));
    EXPECT_EQ(bar->getAddCommentBtn()->geometry().topLeft().x(), HostW - 53);
    EXPECT_EQ(bar->getAddCommentBtn()->currentTitle(), QStringLiteral("发送"));
    EXPECT_EQ(titleColor(bar.get()), QColor(0x19, 0x19, 0x19));
    EXPECT_EQ(bar->getAddCommentBtn()->backgroundColor(), QColor(0xcd, 0xcf, 0xd3));
    EXPECT_EQ(bar->placeHolder(), QStringLiteral("说点什么吧..."));
    EXPECT_FALSE(bar->isAlwaysShow());
    EXPECT_EQ(bar->parentWidget(), nullptr);

    // The optional second argument replaces the default hint.
    std::unique_ptr<UIMessageInputView> other(UIMessageInputView::messageInputViewWithType(0, QStringLiteral("写下你的看法")));
    EXPECT_EQ(other->getInputTextView()->placeholder(), QStringLiteral("写下你的看法"));
}

// What goes in and what gets sent, by button, return key, typing and pasting.
TEST_F(CommentBarTest, SendRules)
{
    enum Act { SendButton, ReturnKey, Type, Paste };
    struct Case {
        const char *name;
        QString start;
        Act act;
        QString input;
        QStringList sent;
        QString fieldAfter;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The rows state the rules. A send needs at least two code units, spaces included, and a send
    // clears the field. Return sends instead of breaking the line. A typed @ is dropped while a
    // pasted one stays. Pasted line breaks are kept.
    const Case cases[] = {
        {"one character by button", QStringLiteral("a"), SendButton, {}, {}, QStringLiteral("a")},
        {"two characters by button", QStringLiteral("ab"), SendButton, {}, {QStringLiteral("ab")}, {}},
        {"two spaces count", QStringLiteral("  "), SendButton, {}, {QStringLiteral("  ")}, {}},
        {"only the hint showing", {}, SendButton, {}, {}, {}},
        {"one emoji is two code units", emoji, SendButton, {}, {emoji}, {}},
        {"one character by return key", QStringLiteral("a"), ReturnKey, {}, {}, QStringLiteral("a")},
        {"return key sends instead of a line break", QStringLiteral("好的"), ReturnKey, {}, {QStringLiteral("好的")}, {}},
        {"typed at sign", QStringLiteral("x"), Type, QStringLiteral("@"), {}, QStringLiteral("x")},
        {"typed letters", QStringLiteral("x"), Type, QStringLiteral("y"), {}, QStringLiteral("xy")},
        {"pasted text keeps its at sign", {}, Paste, QStringLiteral("a@b"), {}, QStringLiteral("a@b")},
        {"pasted line breaks", {}, Paste, QStringLiteral("a\nb"), {}, QStringLiteral("a\nb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.sent.clear();
        // A fresh bar per case, so one case's text or send cannot carry into the next.
        UIMessageInputView *bar = shownBar();
        field(bar)->setText(c.start);
        // Typed and pasted input then goes after the start text.
        field(bar)->moveCursor(QTextCursor::End);
        switch (c.act) {
        case SendButton: bar->getAddCommentBtn()->click(); break;
        case ReturnKey: QTest::keyClick(field(bar), Qt::Key_Return); break;
        case Type: QTest::keyClicks(field(bar), c.input); break;
        case Paste:
            // Paste reads the system clipboard, so the case fills it first.
            QGuiApplication::clipboard()->setText(c.input);
            field(bar)->paste();
            break;
        }
        EXPECT_EQ(delegate.sent, c.sent);
        EXPECT_EQ(field(bar)->text(), c.fieldAfter);
    }
}

TEST_F(CommentBarTest, WithoutADelegateNothingIsSentOrCleared)
{
    // With no delegate the field keeps its text, so the field is cleared only when a delegate
    // received the send.
    UIMessageInputView *bar = shownBar();
    bar->setDelegate(nullptr);
    field(bar)->setText(QStringLiteral("没有人听"));
    bar->getAddCommentBtn()->click();
    EXPECT_EQ(field(bar)->text(), QStringLiteral("没有人听"));

    // A host that went away reads as no delegate.
    auto gone = std::make_unique<RecordingDelegate>();
    bar->setDelegate(gone.get());
    // The delegate object is deleted while the bar still refers to it; the click must behave as
    // with no delegate at all.
    gone.reset();
    bar->getAddCommentBtn()->click();
    EXPECT_EQ(field(bar)->text(), QStringLiteral("没有人听"));
}

// The title turns red at the same two-unit threshold that allows a send, while the background
// stays grey.
TEST_F(CommentBarTest, TitleTurnsRedFromTwoCharacters)
{
    UIMessageInputView *bar = shownBar();
    QTest::keyClicks(field(bar), QStringLiteral("a"));
    EXPECT_EQ(titleColor(bar), QColor(0x19, 0x19, 0x19));
    QTest::keyClicks(field(bar), QStringLiteral("b"));
    EXPECT_EQ(titleColor(bar), QColor(Qt::red));
    EXPECT_EQ(bar->getAddCommentBtn()->backgroundColor(), QColor(0xcd, 0xcf, 0xd3));
    EXPECT_TRUE(bar->getAddCommentBtn()->isEnabled());
}

TEST_F(CommentBarTest, GrowsUpwardsWithItsLinesUpToTheCapAndBack)
{
    UIMessageInputView *bar = shownBar();
    ASSERT_EQ(bar->frame(), QRectF(0, H - 52, HostW, 52));
    struct Step {
        QString text;
        int barHeight;
        int fieldHeight;
    };
    // Per the rows, the field is the measured height plus 8 (at least 38, the measure capped at
    // 56) and the bar is the field plus 14. Two lines measure 38, so the field is 46 and the bar
    // 60. Three lines measure 57, capped to 56, so the field is 64 and the bar 78.
    const Step steps[] = {
        {QStringLiteral("一"), 52, 38},
        {QStringLiteral("一\n二"), 60, 46},          // 38 + 22
        {QStringLiteral("一\n二\n三"), 78, 64},      // 57 capped at 56
        {QStringLiteral("一\n二\n三\n四\n五"), 78, 64}, // further lines scroll inside
        {QStringLiteral("一\n二"), 60, 46},
        {QString(), 52, 38},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text.toStdString());
        field(bar)->setText(s.text);
        EXPECT_EQ(bar->frame(), QRectF(0, H - s.barHeight, HostW, s.barHeight)); // bottom edge stays
        EXPECT_EQ(bar->geometry(), QRect(0, H - s.barHeight, HostW, s.barHeight));
        EXPECT_EQ(field(bar)->height(), s.fieldHeight);
        // The bar's remembered height must equal the new one after every step, shrinking included.
        EXPECT_EQ(bar->viewHeightOld(), s.barHeight);
    }
}

// Growing sets the scroll bar's value at once; shrinking waits ShrinkScrollDelayMs, checked one
// millisecond short of it and then at it.
TEST_F(CommentBarTest, FieldScrollsToItsEndAtOnceWhenGrowingAndLaterWhenShrinking)
{
    UIMessageInputView *bar = shownBar();
    QScrollBar *scroll = field(bar)->verticalScrollBar();

    Animator::clearLog();
    field(bar)->setText(QStringLiteral("一\n二\n三"));
    EXPECT_TRUE(hasRecord(scroll, "value"));

    Animator::clearLog();
    field(bar)->setText(QStringLiteral("一"));
    EXPECT_FALSE(hasRecord(scroll, "value"));
    clock.advance(UIMessageInputView::ShrinkScrollDelayMs - 1);
    EXPECT_FALSE(hasRecord(scroll, "value"));
    clock.advance(1);
    EXPECT_TRUE(hasRecord(scroll, "value"));

    // The same text again changes no height and scrolls nothing.
    Animator::clearLog();
    // "二" differs from "一" but measures the same single line, so the height does not change and no
    // delayed scroll is set up.
    field(bar)->setText(QStringLiteral("二"));
    clock.advance(UIMessageInputView::ShrinkScrollDelayMs);
    EXPECT_FALSE(hasRecord(scroll, "value"));
}

// The bar rides on the keyboard while its field has the focus and rests when it has not.
TEST_F(CommentBarTest, FollowsTheKeyboard)
{
    for (const bool always : {true, false}) {
        SCOPED_TRACE(always ? "always shown" : "hidden when resting");
        // Both resting modes run through the same path; only the resting y differs.
        UIMessageInputView *bar = shownBar(always);
        const int rest = always ? H - 52 : H;
        EXPECT_EQ(bar->frame().y(), rest);
        EXPECT_EQ(bar->parentWidget(), window);

        Animator::clearLog();
        // True because the field did not have focus yet; the keyboard coming up starts a 250 ms
        // geometry animation onto its top edge.
        EXPECT_TRUE(bar->notAndBecomeFirstResponder());
        const Animator::Record *up = lastRecord(bar, "geometry");
        ASSERT_TRUE(up);
        EXPECT_EQ(up->end.toRect(), QRect(0, KeyboardTop - 52, HostW, 52));
        EXPECT_EQ(up->durationMs, 250);
        EXPECT_EQ(up->curve, Animator::Curve::EaseInOut); // the keyboard's own curve maps to option 0
        // Advancing the full duration lets the animation land, so the geometry can be read
        // directly.
        clock.advance(250);
        EXPECT_EQ(bar->geometry(), QRect(0, KeyboardTop - 52, HostW, 52));

        // A taller bar sits on the keyboard by its own height.
        field(bar)->setText(QStringLiteral("一\n二"));
        EXPECT_EQ(bar->geometry(), QRect(0, KeyboardTop - 60, HostW, 60));

        // Losing focus rests the bar at its current, taller height when always shown (H - 60), and
        // at H when not.
        EXPECT_TRUE(bar->isAndResignFirstResponder());
        clock.advance(250);
        const int restTall = always ? H - 60 : H;
        EXPECT_EQ(bar->frame().y(), restTall);
        EXPECT_EQ(bar->geometry().y(), restTall);
        // A second resign returns false, since focus is already gone.
        EXPECT_FALSE(bar->isAndResignFirstResponder());
        // Lowered here so the next pass starts with the keyboard down.
        Keyboard::instance().dismiss();
    }
}

TEST_F(CommentBarTest, KeyboardNewsIsIgnoredWithoutTheFocusAndALeavingKeyboardRestsTheBar)
{
    UIMessageInputView *bar = shownBar();
    // Posts a keyboard frame change the way the system does, with 0.4 s and curve 7; top is the
    // keyboard's new top edge.
    auto post = [&](int top) {
        NotificationCenter::instance().post(Keyboard::WillChangeFrameNotification, nullptr,
                                            {{Keyboard::FrameEndKey, QRect(0, top, HostW, Keyboard::Height)},
                                             {Keyboard::DurationKey, 0.4},
                                             {Keyboard::CurveKey, 7}});
    };
    // The field has no focus yet, so the bar stays at rest despite the news.
    post(300);
    clock.advance(400);
    EXPECT_EQ(bar->frame().y(), H - 52);

    bar->notAndBecomeFirstResponder();
    clock.advance(250);
    post(300); // a taller keyboard, with its own duration
    // The notification's 0.4 s replaces the default 250 ms.
    EXPECT_EQ(lastRecord(bar, "geometry")->durationMs, 400);
    clock.advance(400);
    EXPECT_EQ(bar->geometry().y(), 300 - 52);
    post(H); // leaving, while the field still has the focus
    clock.advance(400);
    // Always shown, so a leaving keyboard rests the bar at H - 52 rather than hiding it.
    EXPECT_EQ(bar->geometry().y(), H - 52);
    // No longer always shown, so the next leaving keyboard takes the bar down to H.
    bar->setIsAlwaysShow(false);
    post(300);
    clock.advance(400);
    post(H);
    clock.advance(400);
    EXPECT_EQ(bar->geometry().y(), H);
}

TEST_F(CommentBarTest, FocusingAFocusedBarChangesNothing)
{
    UIMessageInputView *bar = shownBar();
    ASSERT_TRUE(bar->notAndBecomeFirstResponder());
    clock.advance(250);
    Animator::clearLog();
    delegate.distances.clear();
    // A second call returns false and starts no animation and no distance report, while focus and
    // the first-responder flag stay set.
    EXPECT_FALSE(bar->notAndBecomeFirstResponder());
    EXPECT_TRUE(field(bar)->hasFocus());
    EXPECT_FALSE(hasRecord(bar, "geometry"));
    EXPECT_TRUE(delegate.distances.isEmpty());
    EXPECT_TRUE(bar->isCustomFirstResponder());
}

// The delegate hears of moves of the top edge by a whole point or more, and of no others.
TEST_F(CommentBarTest, ReportsTheDistanceToTheBottomForWholePointMoves)
{
    UIMessageInputView *bar = shownBar();
    struct Move {
        qreal y;
        bool reported;
    };
    constexpr qreal rest = H - 52;
    // Each row is compared with the row before it. Moves of 0 (the first row, already at rest),
    // 0.5 and 0.9 stay under a whole point. The moves of 1.1, then 1 and then the drop below the
    // screen are reported. That last one gives H - (H + 33) = -33.
    const Move moves[] = {{rest, false}, {rest - 0.5, false}, {rest - 1.4, false}, {rest - 2.5, true},
                          {rest - 2.5, false}, {rest - 3.5, true}, {H + 33, true}};
    for (const Move &m : moves) {
        SCOPED_TRACE(m.y);
        delegate.distances.clear();
        bar->setY(m.y);
        if (m.reported)
            EXPECT_EQ(delegate.distances, QList<double>{H - m.y});
        else
            EXPECT_TRUE(delegate.distances.isEmpty());
    }
    // Growing reports through the same frame change.
    bar->setY(H - 52);
    delegate.distances.clear();
    field(bar)->setText(QStringLiteral("一\n二"));
    EXPECT_EQ(delegate.distances, QList<double>{60});
}

TEST_F(CommentBarTest, DismissSlidesBelowTheScreenThenLeavesTheWindow)
{
    UIMessageInputView *bar = shownBar();
    // Other observers may be registered, so the count is compared against this baseline.
    const int observing = NotificationCenter::instance().observerCount(Keyboard::WillChangeFrameNotification);
    bar->notAndBecomeFirstResponder();
    clock.advance(250);
    bar->prepareToDismiss();
    // Dismissing drops the bar's keyboard observer, takes focus from the field and slides the bar
    // to y = H over 250 ms. It stays a child of the window until the slide ends.
    EXPECT_EQ(NotificationCenter::instance().observerCount(Keyboard::WillChangeFrameNotification), observing - 1);
    EXPECT_FALSE(field(bar)->hasFocus());
    EXPECT_EQ(lastRecord(bar, "geometry")->end.toRect(), QRect(0, H, HostW, 52));
    EXPECT_EQ(lastRecord(bar, "geometry")->durationMs, 250);
    EXPECT_EQ(bar->parentWidget(), window);
    clock.advance(250);
    EXPECT_EQ(bar->parentWidget(), nullptr);
    EXPECT_FALSE(bar->isVisible());

    // Shown again before a dismissal ends, it stays.
    bar->prepareToShow();
    bar->prepareToDismiss();
    clock.advance(100);
    bar->prepareToShow();
    clock.advance(500);
    EXPECT_EQ(bar->parentWidget(), window);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().y(), H - 52);
}

TEST_F(CommentBarTest, AcceptedCommentLeavesAnEmptyResetBar)
{
    host = std::make_unique<DetailHost>(server);
    UIMessageInputView *bar = host->bar();
    // Host bars get the same measurer, so the two-line text gives height 60.
    bar->setTextHeightMeasurer(nineteenPerLine);
    host->openComment();
    clock.advance(250);
    EXPECT_TRUE(host->dimmed());
    field(bar)->setText(QStringLiteral("写得好\n赞一个"));
    ASSERT_EQ(bar->frame().height(), 60);
    Animator::clearLog();

    // On the click the detail host undims and shows progress, and the field is empty before any
    // reply; the post itself waits for the dispatch queues.
    bar->getAddCommentBtn()->click();
    EXPECT_FALSE(host->dimmed());
    EXPECT_EQ(host->progressShown, 1);
    EXPECT_EQ(field(bar)->text(), QString());
    // Runs the network task and then its main-thread reply, so posted and progressShown show the
    // finished post.
    Dispatch::drain();
    EXPECT_EQ(server.posted, QStringList{QStringLiteral("写得好\n赞一个")});
    EXPECT_EQ(host->progressShown, 0);
    EXPECT_TRUE(host->messages.isEmpty());

    // After the 250 ms dismissal the bar is out of the window and back at rest: empty, grey, 52
    // high, with the hint faded back to full opacity over 250 ms.
    clock.advance(250);
    EXPECT_EQ(bar->parentWidget(), nullptr); // dismissed
    EXPECT_EQ(field(bar)->text(), QString());
    EXPECT_EQ(titleColor(bar), QColor(0x19, 0x19, 0x19));
    EXPECT_EQ(bar->getAddCommentBtn()->backgroundColor(), QColor(0xcd, 0xcf, 0xd3));
    EXPECT_EQ(bar->frame().height(), 52);
    const Animator::Record *hint = lastRecord(field(bar)->placeHolderLabel(), "opacity");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->end.toDouble(), 1.0);
    EXPECT_EQ(hint->durationMs, 250);
    EXPECT_EQ(Animator::opacity(field(bar)->placeHolderLabel()), 1.0);
}

// A refused or failed post gives the reader the text back; what the reader typed meanwhile is
// never overwritten, whatever the reply.
TEST_F(CommentBarTest, RefusedCommentComesBackAndNewTextIsKept)
{
    struct Case {
        const char *name;
        bool accepted;
        QString typedMeanwhile;
        QString fieldAfter;
    };
    const Case cases[] = {
        {"refused", false, {}, QStringLiteral("第一条评论")},
        {"refused after new typing", false, QStringLiteral("再说一句"), QStringLiteral("再说一句")},
        {"accepted after new typing", true, QStringLiteral("再说一句"), QStringLiteral("再说一句")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.posted.clear();
        // Code "1" stands for accepted here, and "0" with a message for refused.
        server.reply = c.accepted ? CommenReturnData{QStringLiteral("1"), {}}
                                  : CommenReturnData{QStringLiteral("0"), QStringLiteral("评论失败，请稍后再试")};
        host = std::make_unique<DetailHost>(server);
        UIMessageInputView *bar = host->bar();
        bar->setTextHeightMeasurer(nineteenPerLine);
        host->openComment();
        field(bar)->setText(QStringLiteral("第一条评论"));
        // Sends directly; the text set next stands for typing done while the post is out, before
        // drain delivers the reply.
        bar->sendTextStr();
        field(bar)->setText(c.typedMeanwhile);
        Dispatch::drain();
        EXPECT_EQ(field(bar)->text(), c.fieldAfter);
        // Red in every case, since the field ends with at least two units of text.
        EXPECT_EQ(titleColor(bar), QColor(Qt::red));
        EXPECT_EQ(host->messages, c.accepted ? QStringList() : QStringList{QStringLiteral("评论失败，请稍后再试")});
        host.reset();
    }
}

TEST_F(CommentBarTest, RefusedTextRegrowsTheBar)
{
    server.reply = {QStringLiteral("0"), QStringLiteral("服务器繁忙")};
    host = std::make_unique<LiveRoomHost>(server);
    auto *room = static_cast<LiveRoomHost *>(host.get());
    UIMessageInputView *bar = host->bar();
    bar->setTextHeightMeasurer(nineteenPerLine);
    host->openComment();
    field(bar)->setText(QStringLiteral("主持人好\n提个问题"));
    // Return sends and the live room only resigns focus; the cleared field shrinks the bar to 52
    // until the reply comes back.
    QTest::keyClick(field(bar), Qt::Key_Return);
    EXPECT_EQ(bar->frame().height(), 52);
    Dispatch::drain();
    EXPECT_EQ(room->alerts, QStringList{QStringLiteral("提示|服务器繁忙|确定")});
    EXPECT_EQ(field(bar)->text(), QStringLiteral("主持人好\n提个问题"));
    // Restoring the refused text regrows the bar to the two-line height of 60.
    EXPECT_EQ(bar->frame().height(), 60);
    EXPECT_EQ(room->reloadedLines, 0);

    // A second, accepted send reloads 50 lines and resets the field and title colour through
    // settle.
    server.reply = {QStringLiteral("1"), {}};
    bar->getAddCommentBtn()->click();
    Dispatch::drain();
    EXPECT_EQ(room->reloadedLines, 50);
    EXPECT_EQ(field(bar)->text(), QString());
    EXPECT_EQ(titleColor(bar), QColor(0x19, 0x19, 0x19));
}

TEST_F(CommentBarTest, CommentListRefusesBlankTextWithoutPosting)
{
    host = std::make_unique<CommentListHost>(server);
    UIMessageInputView *bar = host->bar();
    host->openComment();
    // Spaces and a line break trim to nothing, so the list shows a message and posts nothing,
    // having already resigned focus.
    field(bar)->setText(QStringLiteral(" \n "));
    bar->sendTextStr();
    Dispatch::drain();
    EXPECT_EQ(host->messages, QStringList{QStringLiteral("请输入评论内容")});
    EXPECT_TRUE(server.posted.isEmpty());
    EXPECT_FALSE(field(bar)->hasFocus());
    EXPECT_EQ(bar->parentWidget(), window); // the list keeps the bar at the bottom

    field(bar)->setText(QStringLiteral("说得对"));
    bar->sendTextStr();
    Dispatch::drain();
    EXPECT_EQ(server.posted, QStringList{QStringLiteral("说得对")});
}

TEST_F(CommentBarTest, HintLabelIsMadeOnlyForAHintAndFadesWithTheText)
{
    UIPlaceHolderTextView plain(window);
    plain.setGeometry(10, 100, 200, 60);
    plain.show();
    // Setting and clearing text on a field without a hint must not create a label, and no child
    // carries LabelTag.
    plain.setText(QStringLiteral("abc"));
    plain.setText(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(plain.placeHolderLabel(), nullptr);
    EXPECT_EQ(ViewTag::find(&plain, UIPlaceHolderTextView::LabelTag), nullptr);

    UIPlaceHolderTextView hinted(window);
    hinted.setGeometry(10, 200, 200, 60);
    hinted.setPlaceholder(QStringLiteral("请输入内容"));
    hinted.show();
    Label *label = hinted.placeHolderLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(ViewTag::find(&hinted, UIPlaceHolderTextView::LabelTag), label);
    EXPECT_EQ(label->text(), QStringLiteral("请输入内容"));
    // With the 200-wide field the label sits at (8, 8) and leaves 36 points of the width unused.
    EXPECT_EQ(label->mapTo(&hinted, QPoint(0, 0)), QPoint(8, 8));
    EXPECT_EQ(label->width(), 200 - 36);
    EXPECT_EQ(Animator::opacity(label), 1.0);

    // Any text fades the label to 0 over 250 ms, and clearing fades it back to 1 the same way.
    hinted.setText(QStringLiteral("x"));
    EXPECT_EQ(lastRecord(label, "opacity")->end.toDouble(), 0.0);
    EXPECT_EQ(lastRecord(label, "opacity")->durationMs, 250);
    clock.advance(250);
    EXPECT_EQ(Animator::opacity(label), 0.0);
    hinted.setText(QString());
    clock.advance(250);
    EXPECT_EQ(Animator::opacity(label), 1.0);
}

// Logs each callback; OK carries the composer's text at that moment.
class RecordingComposerDelegate : public UCTextViewToolbarDelegate
{
public:
    void DidFinishTapOK(UCTextView *composer) override { heard << QStringLiteral("ok:") + composer->text(); }
    void DidCancel(UCTextView *) override { heard << QStringLiteral("cancel"); }
    QStringList heard;
};

TEST_F(CommentBarTest, ComposerButtonsReachItsDelegate)
{
    RecordingComposerDelegate composerDelegate;
    auto *composer = new UCTextView(QRect(0, 368, 320, 148), window);
    composer->setDelegate(&composerDelegate);
    composer->textView()->setPlainText(QStringLiteral("not shown"));
    composer->okButton()->click();
    composer->cancelButton()->click();
    // hideAction is heard as a cancel, the same as the Cancel button.
    composer->hideAction();
    EXPECT_EQ(composerDelegate.heard,
              (QStringList{QStringLiteral("ok:not shown"), QStringLiteral("cancel"), QStringLiteral("cancel")}));

    // Takes the composer to y = H + 74, below the screen, and marks it hidden; ClearContent then
    // empties its text.
    composer->HideImageDetail(false);
    EXPECT_EQ(composer->y(), H + 74);
    EXPECT_FALSE(composer->isShown());
    composer->ClearContent();
    EXPECT_EQ(composer->text(), QString());
}

// For a person to look at: the bar resting empty, and raised on the keyboard with two lines.
TEST_F(CommentBarTest, Screenshots)
{
    auto *page = new ViewController;
    window->setRootViewController(page);
    auto *article = new Label(QStringLiteral("鹭洲晨刊讯 汐城新区三条公交线路今日起调整，市民出行请留意站牌信息。"), page->view());
    article->setNumberOfLines(0);
    article->setFont(Fonts::system(17));
    article->setGeometry(15, 80, HostW - 30, 120);
    article->show();

    host = std::make_unique<DetailHost>(server);
    UIMessageInputView *bar = host->bar();
    host->openComment();
    // Resigning right after openComment leaves the bar resting on screen for the empty shot.
    bar->isAndResignFirstResponder();
    clock.advance(250);
    QCoreApplication::processEvents();
    const QString empty = testOutputPath(QStringLiteral("comment-bar-empty.png"));
    ASSERT_TRUE(window->grab().save(empty));
    // The size check only confirms that a non-trivial image was written.
    EXPECT_GT(QFileInfo(empty).size(), 1000);

    bar->notAndBecomeFirstResponder();
    // Real font measurement applies here, since no nineteenPerLine is set, so the check counts
    // laid-out lines instead of line breaks.
    field(bar)->setText(QStringLiteral("公交线路调整以后，早高峰换乘方便多了，点赞。"));
    clock.advance(250);
    QCoreApplication::processEvents();
    // The bar measured as many lines as the field lays out.
    const QTextDocument *doc = field(bar)->document();
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines += b.layout()->lineCount();
    // Two wrapped lines must give a bar above one line's 52 and below the 78 cap, with its bottom
    // on the keyboard's top edge.
    EXPECT_EQ(lines, 2);
    EXPECT_GT(bar->frame().height(), 52);
    EXPECT_LT(bar->frame().height(), 78);
    EXPECT_EQ(bar->geometry().bottom() + 1, KeyboardTop);
    const QString two = testOutputPath(QStringLiteral("comment-bar-two-lines.png"));
    ASSERT_TRUE(window->grab().save(two));
    EXPECT_GT(QFileInfo(two).size(), 1000);
}

} // namespace
