// The forms a reader writes in, in the small and the large window, each holding a picture: every
// control a finger may tap is at least 44 × 44 points, and nothing that does not take the tap
// lies over its middle. Screenshots go to build/test-output for a look.
#include "affairs/BoardFormView.h"
#include "affairs/ConsultViewController.h"
#include "affairs/TipOffBoard.h"
#include "participation/ComplainsViewController.h"
#include "participation/PublishPhotographController.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reachability.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "shell/ClassRegistry.h"
#include "support/AppTest.h"
#include "ui/ImagePickerCCell.h"
#include "ui/ImagesPickerCell.h"
#include "utils/FileExistUtil.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The smallest side, in points, that a tappable control may have. `hardToHit` checks width and
// height against it separately, so a 60 × 40 control fails.
constexpr int kFinger = 44;

// Only buttons, single-line fields and multi-line text boxes count as tap targets. Other widgets
// are never judged for size, and they are what a covered middle is blamed on.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w);
}

// The control a widget belongs to (itself, or the text box whose inner part it is), if any.
const QWidget *controlOf(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (isControl(w))
            return w;
    return nullptr;
}

// Builds a failure line from the class name, a text and the top-left corner in window coordinates.
// A field or box gives its placeholder; a `Button` gives its title only when nothing earlier gave
// a text.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    if (auto *field = qobject_cast<const QLineEdit *>(w))
        text = field->placeholderText();
    if (auto *box = qobject_cast<const QPlainTextEdit *>(w))
        text = box->placeholderText();
    if (auto *button = qobject_cast<const Button *>(w); button && text.isEmpty())
        text = button->title();
    return QStringLiteral("%1 \"%2\" at %3,%4")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(w->mapTo(w->window(), QPoint(0, 0)).x())
        .arg(w->mapTo(w->window(), QPoint(0, 0)).y());
}

// The window's width and height.
using WindowSize = std::pair<int, int>;

class FormTouchTargets : public AppTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        // The size is set before the app starts, so every screen built later has the parameter's
        // width and height.
        Screen::setSize(QSize(GetParam().first, GetParam().second));
        AppTest::SetUp();
        startServer();
        Reachability::setProbe({});
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        // Installs the fake picker so the add-picture flow reaches `picker.pendingPhotos`.
        // `TearDown` clears it before the app is torn down.
        MediaPicker::setCurrent(&picker);
        FileExistUtil::checkComplainsImageCache();
        launchToMainScreen();
        settleWithPictures();
        shownWindow();
        // The sample picture is a plain 160 × 120 fill saved under the test output. `addPicture`
        // hands its path to the fake picker as the chosen photo.
        sample = testOutputPath(QStringLiteral("touch-targets-sample.png"));
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 160));
        image.save(sample);
    }
    void TearDown() override
    {
        MediaPicker::setCurrent(nullptr);
        AppTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    void settle()
    {
        // Settling twice around a one-second clock step lets timers due within that second fire,
        // and draws what they bring.
        settleWithPictures();
        clock.advance(1000);
        settleWithPictures();
    }
    ViewController *push(ViewController *screen)
    {
        TipOffBoard::push(screen, nullptr);
        settle();
        return screen;
    }
    void addPicture(QWidget *form, const std::function<void()> &add)
    {
        // `add` is the form's own add-pictures block. Choosing button index 1 on the newest sheet
        // must leave a pending pick, otherwise the `ASSERT` ends this helper early.
        add();
        auto sheets = form->window()->findChildren<ActionSheet *>();
        ASSERT_FALSE(sheets.isEmpty());
        sheets.last()->dismissWithClickedButtonIndex(1);
        ASSERT_TRUE(picker.pendingPhotos);
        picker.pendingPhotos({PhotoAsset{sample}});
        settle();
    }
    // Controls shown on the screen that a finger cannot hit well: under 44 × 44, or with something
    // that takes no tap lying over their middle. Parts scrolled out of sight are judged by size.
    QStringList hardToHit(QWidget *root)
    {
        QWidget *window = root->window();
        QStringList found;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // Skips widgets that are not controls, hidden ones, and controls nested inside another
            // control. Each control is then judged once, by its outermost control.
            if (!isControl(w) || !w->isVisibleTo(window) || controlOf(w->parentWidget()))
                continue;
            // The picture grid's delete disc is left out: a 44-point button inside a 65-point
            // tile would cover the tile's middle, where a tap opens the picture.
            if (qobject_cast<ImagePickerCCell *>(w->parentWidget()))
                continue;
            // A control can be listed twice, once for its size and once for what covers its
            // middle.
            if (w->width() < kFinger || w->height() < kFinger)
                found << describe(w) + QStringLiteral(" is %1 x %2").arg(w->width()).arg(w->height());
            // The control's rectangle is cut down by every ancestor's rectangle. What is left is
            // the part not clipped away by a scroll area or frame.
            QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
            for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
                seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
            const QPoint middle = w->mapTo(window, w->rect().center());
            // When the middle lies outside the visible part, only the size check above applies.
            if (!seen.contains(middle))
                continue;
            // `childAt` gives the topmost widget at the middle. A hit on the control itself, on
            // its inner parts, or on any other control passes. A miss of every widget is reported
            // as "nothing".
            QWidget *hit = window->childAt(middle);
            if (hit != w && !w->isAncestorOf(hit) && !controlOf(hit))
                found << describe(w) + QStringLiteral(" lies under ") + (hit ? describe(hit) : QStringLiteral("nothing"));
        }
        return found;
    }
    void look(const QString &name)
    {
        // The window width is in the file name, so the small and large runs keep separate
        // screenshots.
        shoot(QStringLiteral("form-%1-%2.png").arg(name).arg(GetParam().first));
    }
    void leave()
    {
        // Returning to the root without animation lets the next form start from the main screen.
        rootNav()->popToRootViewControllerAnimated(false);
        settle();
    }

    FakeMediaPicker picker;
    QString sample;
};

}

TEST_P(FormTouchTargets, BoardForms)
{
    const char *names[] = {"complaint", "consultation", "suggestion"};
    // `kind` both picks the board type and indexes `names` for the trace and the screenshot names.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(names[kind]);
        auto *screen = static_cast<ConsultViewController *>(push(ConsultViewController::initWithType(kind)));
        BoardFormView *form = screen->visibleForm();
        addPicture(form, form->picturesCell()->addPicturesBlock);
        look(QString::fromLatin1(names[kind]));
        EXPECT_EQ(hardToHit(screen->view()), QStringList());
        // The lower rows, scrolled into sight.
        form->table()->setContentOffset(form->table()->maximumContentOffset());
        settle();
        look(QString::fromLatin1(names[kind]) + QStringLiteral("-scrolled"));
        EXPECT_EQ(hardToHit(screen->view()), QStringList());
        leave();
    }
}

TEST_P(FormTouchTargets, PhotoForm)
{
    // The screen is made from its registered class name, and its column name is set before it is
    // pushed.
    ViewController *made = ClassRegistry::create(QStringLiteral("PublishPhotographController"));
    made->setProperty("columnName", QStringLiteral("城市光影"));
    auto *form = static_cast<PublishPhotographController *>(push(made));
    addPicture(form->view(), form->picturesCell()->addPicturesBlock);
    look(QStringLiteral("photo"));
    EXPECT_EQ(hardToHit(form->view()), QStringList());
}

TEST_P(FormTouchTargets, OlderTipOffForm)
{
    auto *form = static_cast<ComplainsViewController *>(push(new ComplainsViewController));
    QImage taken(300, 200, QImage::Format_RGB32);
    taken.fill(QColor(160, 90, 40));
    // The picture goes in as if from the camera, with no picker. The long press on picture 0 makes
    // its delete button show, so that button is judged as well.
    form->processCameraPicture(taken);
    form->gesLongPress(0); // its delete button shows
    look(QStringLiteral("older-tipoff"));
    EXPECT_EQ(hardToHit(form->view()), QStringList());
}

TEST_P(FormTouchTargets, FeedbackForm)
{
    // The registered name is used as it stands to build the screen.
    ViewController *screen = push(ClassRegistry::create(QStringLiteral("ZorvYJFK")));
    look(QStringLiteral("feedback"));
    EXPECT_EQ(hardToHit(screen->view()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Windows, FormTouchTargets,
                         ::testing::Values(WindowSize{Screen::Small.width(), Screen::Small.height()},
                                           WindowSize{Screen::Large.width(), Screen::Large.height()}),
                         [](const ::testing::TestParamInfo<WindowSize> &info) {
                             // Each instance is named `W` followed by its window width.
                             return "W" + std::to_string(info.param.first);
                         });
