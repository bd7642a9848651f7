/*
 * Drives the status-bar notice, HUD tip and toast helpers with a manual clock, so each delay can
 * be stepped to the millisecond. Before each test the fixture installs a ManualScheduler as the
 * current scheduler and a 375x667 widget as the key window, and it removes both afterwards.
 * Feedback and ApplicationUtils place the StatusBarNotice strip and ToastOverlay children on that
 * window. The tests read them back through StatusBarNotice's static getters and the overlays found
 * among direct children. The timings checked are a 500 ms hold of a progress notice before an
 * outcome replaces it, 1000 or 1500 ms on screen for outcomes and errors, and 1000 ms for tips and
 * toasts.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Scheduler.h"
#include "support/TestSupport.h"
#include "utils/KeyWindow.h"
#include "utils/ApplicationUtils.h"
#include "utils/Feedback.h"
#include "utils/StatusBarNotice.h"
#include "utils/ToastOverlay.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

using Style = StatusBarNotice::Style;

class FeedbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed first so that every timer the helpers start runs only on clock.advance.
        Scheduler::setCurrent(&clock);
        window = std::make_unique<QWidget>();
        window->resize(375, 667);
        KeyWindow::setKeyWindow(window.get());
    }
    void TearDown() override
    {
        // The window goes first and the scheduler pointer is cleared next; otherwise the global
        // would keep pointing at this member clock after the fixture dies.
        window.reset();
        Scheduler::setCurrent(nullptr);
    }

    QList<ToastOverlay *> overlays(QWidget *on) const
    {
        // Direct children only, so overlays inside a child view are not counted when asking about
        // the window.
        return on->findChildren<ToastOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    }
    struct Shown { bool visible; QString text; bool indicator; Style style; };
    // Reads the notice's four static values at once so one step can check them together.
    static Shown notice()
    {
        return {StatusBarNotice::isVisible(), StatusBarNotice::text(), StatusBarNotice::isActivityIndicatorShown(),
                StatusBarNotice::style()};
    }

    ManualScheduler clock;
    std::unique_ptr<QWidget> window;
};

TEST_F(FeedbackTest, OutcomeAfterProgressWaitsHalfASecondThenStaysOneAndAHalf)
{
    Feedback::showStatusBarQueryStr(QStringLiteral("正在发送投诉"));
    Shown s = notice();
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.text, QStringLiteral("正在发送投诉"));
    EXPECT_TRUE(s.indicator);
    EXPECT_EQ(s.style, Style::Success);

    // An outcome arriving under a progress notice is held: at 499 ms the progress text and
    // indicator remain, and at 500 ms the outcome replaces them. It then stays 1500 ms and is gone
    // at 2000 ms in total.
    Feedback::showStatusBarSuccessStr(QStringLiteral("投诉发送成功"));
    clock.advance(499);
    EXPECT_EQ(StatusBarNotice::text(), QStringLiteral("正在发送投诉"));
    EXPECT_TRUE(StatusBarNotice::isActivityIndicatorShown());

    clock.advance(1);
    s = notice();
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.text, QStringLiteral("投诉发送成功"));
    EXPECT_FALSE(s.indicator);
    EXPECT_EQ(s.style, Style::Success);

    clock.advance(1499);
    EXPECT_TRUE(StatusBarNotice::isVisible());
    clock.advance(1);
    EXPECT_FALSE(StatusBarNotice::isVisible());
}

TEST_F(FeedbackTest, OutcomeAloneShowsAtOnceForOneSecond)
{
    // With nothing on screen, the outcome appears at once and leaves at exactly 1000 ms.
    Feedback::showStatusBarSuccessStr(QStringLiteral("发送成功"));
    const Shown s = notice();
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.text, QStringLiteral("发送成功"));
    EXPECT_FALSE(s.indicator);
    clock.advance(999);
    EXPECT_TRUE(StatusBarNotice::isVisible());
    clock.advance(1);
    EXPECT_FALSE(StatusBarNotice::isVisible());
}

TEST_F(FeedbackTest, ErrorNoticeStaysOneAndAHalfSecondsEitherWay)
{
    // The description entry of the info supplies the text, and the style switches to Error.
    AppError error{7, AppError::Info{{"NSLocalizedDescription", QStringLiteral("网络连接已断开")}}};
    Feedback::showStatusBarError(error);
    EXPECT_EQ(StatusBarNotice::style(), Style::Error);
    EXPECT_EQ(StatusBarNotice::text(), QStringLiteral("网络连接已断开"));
    clock.advance(1499);
    EXPECT_TRUE(StatusBarNotice::isVisible());
    clock.advance(1);
    EXPECT_FALSE(StatusBarNotice::isVisible());

    // After a progress notice, the error waits the same 500 ms and still stays 1500 ms.
    Feedback::showStatusBarQueryStr(QStringLiteral("正在发送"));
    Feedback::showStatusBarError(error);
    clock.advance(500);
    EXPECT_EQ(StatusBarNotice::style(), Style::Error);
    EXPECT_FALSE(StatusBarNotice::isActivityIndicatorShown());
    clock.advance(1499);
    EXPECT_TRUE(StatusBarNotice::isVisible());
    clock.advance(1);
    EXPECT_FALSE(StatusBarNotice::isVisible());
}

TEST_F(FeedbackTest, EarlierDismissalDoesNotCutANewNoticeShort)
{
    // The first outcome's dismissal falls due at 1000 ms; the progress notice shown at 600 ms
    // outlives it and is still up 5000 ms later.
    Feedback::showStatusBarSuccessStr(QStringLiteral("第一条已发送"));
    clock.advance(600);
    // A new upload starts before the outcome's second is over.
    Feedback::showStatusBarQueryStr(QStringLiteral("正在发送咨询"));
    clock.advance(5000);
    EXPECT_TRUE(StatusBarNotice::isVisible());
    EXPECT_EQ(StatusBarNotice::text(), QStringLiteral("正在发送咨询"));
    EXPECT_TRUE(StatusBarNotice::isActivityIndicatorShown());
}

TEST_F(FeedbackTest, ProgressBarAndStripPlacement)
{
    window->show();
    Feedback::showStatusBarQueryStr(QStringLiteral("正在上传图片"));
    // Progress is a fraction, and hiding it resets it to 0.
    Feedback::showStatusBarProgress(0.4);
    EXPECT_DOUBLE_EQ(StatusBarNotice::progress(), 0.4);
    Feedback::hideStatusBarProgress();
    EXPECT_DOUBLE_EQ(StatusBarNotice::progress(), 0.0);

    QWidget *strip = StatusBarNotice::strip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->parentWidget(), window.get());
    // The strip spans the key window's full width at kHeight and follows the width when the window
    // is resized.
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 375, StatusBarNotice::kHeight));
    window->resize(320, 568);
    EXPECT_EQ(strip->width(), 320);

    // Server texts are never read as markup.
    Feedback::showStatusBarSuccessStr(QStringLiteral("<b>完成</b>"));
    // Passing the 500 ms hold puts the success text into the single label, which uses plain text,
    // so the tags show literally.
    clock.advance(500);
    const auto labels = strip->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
}

TEST_F(FeedbackTest, NoticeWithoutAWindowFloatsOnItsOwn)
{
    KeyWindow::setKeyWindow(nullptr);
    // With no key window, the strip becomes a top-level window of its own and still times out at
    // 1000 ms.
    Feedback::showStatusBarSuccessStr(QStringLiteral("已提交"));
    ASSERT_TRUE(StatusBarNotice::strip());
    EXPECT_TRUE(StatusBarNotice::strip()->isWindow());
    EXPECT_TRUE(StatusBarNotice::isVisible());
    clock.advance(1000);
    EXPECT_FALSE(StatusBarNotice::isVisible());

    // Once the app has a window the strip moves onto it.
    KeyWindow::setKeyWindow(window.get());
    Feedback::showStatusBarQueryStr(QStringLiteral("正在发送"));
    EXPECT_EQ(StatusBarNotice::strip()->parentWidget(), window.get());
    EXPECT_FALSE(StatusBarNotice::strip()->isWindow());
}

TEST(TipFromError, Table)
{
    AppError::Info messages{{"title", QStringLiteral("标题不能为空")}, {"content", QStringLiteral("内容过短")},
                            {"a", 3}};
    struct Case { const char *name; std::optional<AppError> error; std::optional<QString> tip; };
    // Nothing comes back for a missing error or missing info. Info without a description or msg
    // yields ErrorCode plus the number. msg takes precedence over the description, and its values
    // are joined by newlines, 3 written as text. A text msg is used as is, and an empty msg map
    // gives an empty string, not an empty optional.
    const Case cases[] = {
        {"no error", std::nullopt, std::nullopt},
        {"no user information", AppError{42, std::nullopt}, std::nullopt},
        {"code only", AppError{42, AppError::Info{{"other", "x"}}}, QStringLiteral("ErrorCode42")},
        {"description", AppError{42, AppError::Info{{"NSLocalizedDescription", "超时"}}}, QStringLiteral("超时")},
        // Values in the order the dictionary lists them, not sorted by key.
        {"messages", AppError{1, AppError::Info{{"NSLocalizedDescription", "超时"}, {"msg", QVariant::fromValue(messages)}}},
         QStringLiteral("标题不能为空\n内容过短\n3")},
        {"one message as text", AppError{1, AppError::Info{{"msg", QStringLiteral("请先登录")}}},
         QStringLiteral("请先登录")},
        {"empty messages", AppError{1, AppError::Info{{"msg", QVariant::fromValue(AppError::Info{})}}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for no error.
        EXPECT_EQ(Feedback::tipFromError(c.error ? &*c.error : nullptr), c.tip);
    }
}

TEST_F(FeedbackTest, HudTipOnTheKeyWindow)
{
    // An empty text shows no tip at all.
    Feedback::showHudTipStr(QString());
    EXPECT_TRUE(overlays(window.get()).isEmpty());

    Feedback::showHudTipStr(QStringLiteral("图片已保存"));
    auto shown = overlays(window.get());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("图片已保存"));
    // The tip has a margin of 10 and is removed at exactly 1000 ms.
    EXPECT_EQ(shown[0]->margin(), 10);
    clock.advance(999);
    EXPECT_EQ(overlays(window.get()).size(), 1);
    clock.advance(1);
    EXPECT_TRUE(overlays(window.get()).isEmpty());

    // showError gives way to a notice on screen.
    const AppError error{3, AppError::Info{{"NSLocalizedDescription", QStringLiteral("保存失败")}}};
    Feedback::showStatusBarQueryStr(QStringLiteral("正在发送"));
    Feedback::showError(error);
    EXPECT_TRUE(overlays(window.get()).isEmpty());
    StatusBarNotice::dismiss();
    // Once the notice is dismissed, showError falls back to a HUD tip with the error's
    // description.
    Feedback::showError(error);
    shown = overlays(window.get());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("保存失败"));

    // Without a window there is nothing to show it on.
    KeyWindow::setKeyWindow(nullptr);
    // With no key window the call only has to return.
    Feedback::showHudTipStr(QStringLiteral("无处显示"));
}

TEST_F(FeedbackTest, ToastsStandTogetherCentredAndLeaveAfterOneSecond)
{
    QWidget view(window.get());
    view.setGeometry(0, 64, 375, 603);
    // The second toast comes 400 ms later. Both are centred within a pixel of the view and fit
    // inside it, and the markup text is shown plain with a 1000 ms duration.
    ApplicationUtils::showToast(&view, QStringLiteral("收藏成功"));
    clock.advance(400);
    ApplicationUtils::showToast(&view, QStringLiteral("<i>当前没有更多数据了!</i>"));
    auto shown = overlays(&view);
    ASSERT_EQ(shown.size(), 2);
    for (ToastOverlay *toast : shown) {
        EXPECT_LE(std::abs(toast->geometry().center().x() - view.rect().center().x()), 1);
        EXPECT_LE(std::abs(toast->geometry().center().y() - view.rect().center().y()), 1);
        EXPECT_TRUE(view.rect().contains(toast->geometry()));
    }
    EXPECT_EQ(shown[1]->findChild<QLabel *>()->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown[1]->durationMs(), 1000);

    // At 1000 ms the first toast, shown at 0, is gone; the second stays until 1400 ms.
    clock.advance(600);
    shown = overlays(&view);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("<i>当前没有更多数据了!</i>"));
    clock.advance(400);
    EXPECT_TRUE(overlays(&view).isEmpty());

    // The call with no view only has to return.
    ApplicationUtils::showToast(nullptr, QStringLiteral("无视图"));
}

TEST_F(FeedbackTest, ToastWithALongTextWrapsInsideTheView)
{
    QWidget view(window.get());
    view.resize(320, 568);
    // Text too wide for 320 pixels wraps: the toast stays inside the view and is taller than one
    // line plus its two margins.
    ApplicationUtils::showToast(&view, QStringLiteral("当前网络不可用，请检查网络连接状态!当前网络不可用，请检查网络连接状态!"));
    const auto shown = overlays(&view);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(view.rect().contains(shown[0]->geometry()));
    EXPECT_GT(shown[0]->height(), 2 * ToastOverlay::kDefaultMargin + shown[0]->fontMetrics().height());
}

TEST_F(FeedbackTest, ScreenshotOfAToastAndANotice)
{
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 20, 0, 0);
    // A light page under the overlays lets the pixel checks tell the coloured strip and the dark
    // toast box from the background.
    auto *page = new QLabel(QStringLiteral("鹭洲晨刊 · 栖屿\n\n本地新闻"), window.get());
    page->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    page->setStyleSheet(QStringLiteral("background: #f4f4f4; color: #333; font-size: 18px; padding-top: 60px;"));
    layout->addWidget(page);
    window->show();

    Feedback::showStatusBarQueryStr(QStringLiteral("正在发送投诉"));
    ApplicationUtils::showToast(window.get(), QStringLiteral("收藏成功"));
    // grab renders the window with its children, so the strip and toast appear in the image saved
    // to the test output folder.
    const QImage shot = window->grab().toImage();
    const QString path = testOutputPath(QStringLiteral("feedback_toast_and_notice.png"));
    ASSERT_TRUE(shot.save(path));
    EXPECT_GT(QFileInfo(path).size(), 0);

    // The strip's colour across the top, the toast's dark box in the middle.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(46, 160, 67));
    // Sampled left of centre, inside the toast box, where a lightness below 80 shows its dark
    // background.
    const QColor middle = shot.pixelColor(shot.width() / 2 - 40, shot.height() / 2);
    EXPECT_LT(middle.lightness(), 80);
    window->hide();
}

}
