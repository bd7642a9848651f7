// Text fields whose hint stands in from the border: what the reader types, and the caret, start
// where the hint does instead of at the border, in the small and the large window. Screenshots
// go to build/test-output.
#include "affairs/BoardFormView.h"
#include "affairs/ConsultViewController.h"
#include "affairs/TipOffBoard.h"
#include "participation/PublishPhotographController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "support/PhoneSized.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QLineEdit>

#include <functional>

namespace {

class FieldInsets : public PhoneSized<AppTest>
{
protected:
    // Runs in order: the base setup, then the server, the probe and the preference. These must
    // come before launchToMainScreen so that the first launch sees them.
    void SetUp() override
    {
        PhoneSized::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        window = activeWindow();
    }
    // Stays null until SetUp has launched the app.
    AppWindow *window = nullptr;
};

// The first column, from the field's left edge, that holds ink (hint or text) on the field's
// light ground; -1 when there is none.
int leftmostInk(QWidget *field)
{
    // grab() renders at the device pixel ratio, so columns and rows are in device pixels until the
    // result is divided back.
    const QImage shot = field->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // Only the middle half of the height is scanned, which keeps top and bottom border lines out.
    // For example, height 40 at ratio 2 gives rows 20 to 60.
    const int top = int(field->height() * ratio / 4), bottom = int(field->height() * ratio * 3 / 4);
    // Starts 2 logical pixels in to skip the left border. Columns go left to right, so the first
    // column with any pixel darker than gray 215 wins.
    for (int x = int(2 * ratio); x < shot.width() - 2; ++x)
        for (int y = top; y <= bottom; ++y)
            if (qGray(shot.pixel(x, y)) < 215)
                return int(x / ratio);
    return -1;
}

// Where the caret stands, from the field's left edge, at the start of the text (the middle of
// the rectangle the field reports around it).
int caretAtStart(QWidget *field)
{
    // A QTextEdit reports its caret in viewport coordinates, so the point is mapped into the edit
    // to share the line edit's origin.
    if (auto *edit = qobject_cast<QTextEdit *>(field)) {
        edit->moveCursor(QTextCursor::Start);
        return edit->viewport()->mapTo(edit, edit->cursorRect().center()).x();
    }
    auto *line = qobject_cast<QLineEdit *>(field);
    line->setCursorPosition(0);
    // A line edit gives its caret rectangle in its own coordinates through the input-method query.
    return line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

}

TEST_P(FieldInsets, TypedTextAndTheCaretStartWhereTheHintDoes)
{
    struct Case {
        const char *name;
        // Opens the screen; answers the field and a way to type into it.
        std::function<std::pair<QWidget *, std::function<void(const QString &)>>()> open;
    };
    // Wraps a line edit as the field plus a setter that puts the text straight in, with no key
    // events.
    const auto lineEdit = [](QLineEdit *field) {
        return std::make_pair<QWidget *, std::function<void(const QString &)>>(
            field, [field](const QString &text) { field->setText(text); });
    };
    const auto boardForm = [this](int kind) {
        auto *screen = ConsultViewController::initWithType(kind);
        TipOffBoard::push(screen, nullptr);
        settleScreens();
        BoardFormView *form = screen->visibleForm();
        // Scrolls the form's table to its furthest offset, then settles again, so the measured
        // field sits where the scrolled layout places it.
        form->table()->setContentOffset(form->table()->maximumContentOffset());
        settleScreens();
        return form;
    };
    PublishPhotographController *photo = nullptr;
    const Case cases[] = {
        {"complaint-name", [&] { return lineEdit(boardForm(0)->nameField()); }},
        {"consultation-phone", [&] { return lineEdit(boardForm(1)->phoneField()); }},
        {"suggestion-name", [&] { return lineEdit(boardForm(2)->nameField()); }},
        {"photo-name",
         [&] {
             ViewController *made = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
             // The column name is set before the push.
             made->setProperty("columnName", QStringLiteral("城市光影"));
             TipOffBoard::push(made, nullptr);
             settleScreens();
             photo = qobject_cast<PublishPhotographController *>(made);
             return lineEdit(photo->nameField());
         }},
        {"comment-input",
         [&] {
             UIMessageInputView *bar = UIMessageInputView::messageInputViewWithType(0, QString());
             bar->setIsAlwaysShow(true);
             bar->prepareToShow();
             settleScreens();
             UIPlaceHolderTextView *field = bar->getInputTextView();
             return std::make_pair<QWidget *, std::function<void(const QString &)>>(
                 field, [field](const QString &text) { field->setText(text); });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto [field, type] = c.open();
        ASSERT_TRUE(field && field->isVisible());
        // Runs pending events so the hint is drawn before the first grab.
        QCoreApplication::processEvents();
        const int hint = leftmostInk(field);
        ASSERT_GT(hint, 0) << "no hint drawn";
        // The caret is read while the field is still empty, to compare it with the hint too.
        const int emptyCaret = caretAtStart(field);

        field->setFocus(Qt::MouseFocusReason);
        type(QStringLiteral("林晓"));
        settleScreens();
        QCoreApplication::processEvents();
        const int typed = leftmostInk(field);
        std::cerr << "DBG " << c.name << " hint " << hint << " typed " << typed << " emptyCaret " << emptyCaret << " caret " << caretAtStart(field) << " w " << field->width() << "\n";
        // Allows 2 logical pixels either way: with the hint at 12, text at 14 passes and at 15
        // fails.
        EXPECT_NEAR(typed, hint, 2) << "text at " << typed << ", hint at " << hint;
        EXPECT_NEAR(caretAtStart(field), hint, 2);
        EXPECT_NEAR(emptyCaret, hint, 2);
        shoot(QStringLiteral("field-inset-%1-%2.png").arg(QLatin1StringView(c.name)).arg(GetParam().width()));
        // Clears focus and pops to the root so the next case opens from the main screen.
        field->clearFocus();
        rootNav()->popToRootViewControllerAnimated(false);
        settleScreens();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FieldInsets, ::testing::Values(Screen::Small, Screen::Large),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             // Names each instance from the window width: a 375-wide size gives
                             // W375.
                             return "W" + std::to_string(info.param.width());
                         });
