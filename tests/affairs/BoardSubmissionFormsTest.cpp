// The board's complaint, consultation and suggestion forms and the photo publishing form's
// checks: lengths in UTF-16 units of the trimmed text, texts stored as typed, the first failing
// check alone speaking, the place row, the picture limit and the keyboard lifts.
#include "affairs/AdviceView.h"
#include "affairs/ComplainView.h"
#include "affairs/ConsultView.h"
#include "affairs/ConsultViewController.h"
#include "participation/PublishPhotographController.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/core/Preferences.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/HudOverlay.h"
#include "ui/ImagesPickerCell.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Lets a title of three or four characters reach five or 21 units, which shows the checks count
// QString units, not characters.
const QString kNonBmp = QString::fromUcs4(U"\U00020BB7"); // one character, two UTF-16 units

// Each case gets a fresh data folder and the fake picker as the current media picker. It also gets
// one host widget per form it builds.
class BoardFormsTest : public UiTest
{
protected:
    // The base is set up first, then the data folder. The fake picker is registered last, so any
    // form built in the case finds it.
    void SetUp() override
    {
        UiTest::SetUp();
        data = std::make_unique<FreshDataFolder>();
        MediaPicker::setCurrent(&picker);
    }
    // Teardown runs in reverse. Leftover alerts are queued for deletion, the picker is
    // unregistered, hosts are dropped before the base teardown, and the data folder goes last.
    void TearDown() override
    {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->deleteLater();
        // The picker is a member that dies with the fixture, so leaving it registered would leave
        // the current pointer dangling for the next case.
        MediaPicker::setCurrent(nullptr);
        host.reset();
        // Earlier hosts, and the forms built on them, live until here, so forms from one case can
        // be compared side by side.
        earlierHosts.clear();
        UiTest::TearDown();
        data.reset();
    }
    template<typename Form>
    Form *makeForm()
    {
        // Every form keeps its own host until the case ends: a case may hold several forms.
        if (host)
            earlierHosts.push_back(std::move(host));
        // The host is screen-sized so the form frame below fits inside it.
        host = std::make_unique<QWidget>();
        host->resize(Screen::size());
        // Every form starts at y 64 and fills the rest of the screen. On a 375×667 screen that is
        // QRect(0, 64, 375, 603), and the lift test measures against this 64.
        return Form::initWithFrame(QRect(0, 64, Screen::width(), Screen::height() - 64), host.get());
    }
    // Gathers the texts of every overlay now on the view, in the order HudOverlay::overlaysOn
    // gives them.
    static QStringList overlayTexts(QWidget *view)
    {
        QStringList texts;
        for (HudOverlay *overlay : HudOverlay::overlaysOn(view))
            texts << overlay->text();
        return texts;
    }
    // Opens the picture sheet through the grid's add tile and picks "从相册选择".
    void openLibrary(BoardFormView *form)
    {
        form->picturesCell()->addPicturesBlock();
        // Several sheets may exist after repeated opens, so the newest, last child is the one just
        // shown. ASSERT here ends only this helper, not the case.
        auto sheets = form->window()->findChildren<ActionSheet *>();
        ASSERT_FALSE(sheets.isEmpty());
        // Button index 1 is the library choice. The fake picker then records the limit it was
        // offered.
        sheets.last()->dismissWithClickedButtonIndex(1);
    }

    std::unique_ptr<FreshDataFolder> data;
    std::unique_ptr<QWidget> host;
    std::vector<std::unique_ptr<QWidget>> earlierHosts;
    FakeMediaPicker picker;
};

}

// Titles must come to 5 to 20 UTF-16 units after trimming. The full-width space counts as a blank.
// Two ideographs, kNonBmp and one more ideograph make 2 + 2 + 1 = 5 units and pass. Nineteen
// ideographs plus kNonBmp make 19 + 2 = 21 and fail as too long.
TEST_F(BoardFormsTest, ComplaintChecksCountUtf16UnitsOfTheTrimmedTextAndStoreItAsTyped)
{
    struct Case {
        const char *what;
        QString text;
        QString problem;
    };
    const QString shortTitle = ComplainView::TitleShortText;
    const QString longTitle = ComplainView::TitleLongText;
    const std::vector<Case> titles = {
        {"4 characters", QStringLiteral("路灯不亮"), shortTitle},
        {"4 characters padded", QStringLiteral("  路灯不亮  "), shortTitle},
        {"4 characters padded with a full-width space", QStringLiteral("　路灯不亮　"), shortTitle},
        {"5 characters padded", QStringLiteral("  滨海路路灯 "), QString()},
        {"3 characters and a non-BMP one make 5 units", QStringLiteral("路灯") + kNonBmp + QStringLiteral("亮"), QString()},
        {"20 characters", QString(20, QChar(u'路')), QString()},
        {"19 characters and a non-BMP one make 21 units", QString(19, QChar(u'路')) + kNonBmp, longTitle},
        {"21 characters", QString(21, QChar(u'路')), longTitle},
    };
    for (const Case &c : titles)
        EXPECT_EQ(ComplainView::titleProblem(c.text), c.problem) << c.what;

    // A name needs two characters after trimming. A single one, padded or not, gets the empty-name
    // message.
    const std::vector<Case> names = {
        {"one character", QStringLiteral("林"), ComplainView::NameEmptyText},
        {"one character padded", QStringLiteral(" 林 "), ComplainView::NameEmptyText},
        {"two characters", QStringLiteral("林晓"), QString()},
    };
    for (const Case &c : names)
        EXPECT_EQ(ComplainView::nameProblem(c.text), c.problem) << c.what;

    // Only all-blank input counts as empty. A blank before or inside the digits is a format error,
    // so the phone is not trimmed before matching. An 11-digit mobile and a 12-digit landline both
    // pass.
    const std::vector<Case> phones = {
        {"blanks", QStringLiteral("   "), ComplainView::PhoneEmptyText},
        {"five digits", QStringLiteral("12345"), ComplainView::PhoneFormatText},
        {"mobile starting 13", QStringLiteral("13800001111"), QString()},
        {"landline 0 + 3-digit area + 8 digits", QStringLiteral("083012345678"), QString()},
        {"leading blank", QStringLiteral(" 13800001111"), ComplainView::PhoneFormatText},
        {"inner blank", QStringLiteral("138 00001111"), ComplainView::PhoneFormatText},
    };
    for (const Case &c : phones)
        EXPECT_EQ(ComplainView::phoneProblem(c.text), c.problem) << c.what;

    // Through the form: a padded title passes and is kept with its blanks.
    ComplainView *form = makeForm<ComplainView>();
    // The title check trims only to measure. Both the getter and the stored tip-off keep the typed
    // blanks.
    form->titleField()->setText(QStringLiteral("  滨海路路灯 "));
    EXPECT_EQ(form->getTitle(), QStringLiteral("  滨海路路灯 "));
    EXPECT_EQ(form->curTipOff()->title, QStringLiteral("  滨海路路灯 "));
    form->textView()->setPlainText(QStringLiteral(" \n \n "));
    // Content of only blanks and newlines fails and leaves the tip-off content unset. Its overlay
    // is scheduled to go after ErrorMs on the test clock.
    EXPECT_FALSE(form->getContent());
    EXPECT_EQ(overlayTexts(form), QStringList{BoardFormView::ContentEmptyText});
    EXPECT_EQ(form->curTipOff()->content.value_or(QString()), QString()); // the blanks are not taken
    EXPECT_EQ(clock.scheduledDelays().back(), BoardFormView::ErrorMs);
}

// A target that is empty or only blanks leaves the stored content as typed. Otherwise the trimmed
// target leads it as one line: "投诉对象：" plus the target plus a newline.
TEST_F(BoardFormsTest, ComplaintTargetLeadsTheContentWhenGiven)
{
    struct Case {
        const char *what;
        QString target;
        QString stored;
    };
    const QString typed = QStringLiteral("入夜后整条路一片漆黑。\n请尽快修好。");
    const std::vector<Case> cases = {
        {"nobody named", QString(), typed},
        {"only blanks", QStringLiteral("  　 "), typed},
        {"named", QStringLiteral("市政管理处"), QStringLiteral("投诉对象：市政管理处\n") + typed},
        {"named with blanks around", QStringLiteral("  市政管理处 "), QStringLiteral("投诉对象：市政管理处\n") + typed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ComplainView *form = makeForm<ComplainView>();
        form->complainField()->setText(c.target);
        form->textView()->setPlainText(typed);
        // The prefix goes only into the stored tip-off, never into the return value or the text
        // view. A second call therefore rebuilds it rather than stacking it.
        EXPECT_EQ(form->getContent(), typed); // the check answers with what was typed
        // A later check failed and the reader taps again: the line is there once.
        EXPECT_EQ(form->getContent(), typed);
        EXPECT_EQ(form->getCurrentTipOff()->content, c.stored);
        EXPECT_EQ(form->textView()->toPlainText(), typed);
    }
}

TEST_F(BoardFormsTest, OnlyTheFirstFailingCheckOfASubmitSpeaksAndNothingIsSent)
{
    // Type 0 opens the screen on the complaint form. view() is called to build it before the form
    // is reached.
    auto *screen = ConsultViewController::initWithType(0);
    screen->view();
    ComplainView *form = screen->complainView();
    form->titleField()->setText(QStringLiteral("路灯坏"));
    // A three-character title fails the first check. The later checks, on empty content, name and
    // phone, would also fail, but none of them adds an overlay.
    screen->publishAction();
    EXPECT_EQ(overlayTexts(form), QStringList{ComplainView::TitleShortText});
    // The publish button stays enabled and the tip-off's type stays unset, so a corrected form can
    // be sent again.
    EXPECT_TRUE(screen->publishBtn()->isEnabled());
    EXPECT_FALSE(form->curTipOff()->type);
    delete screen;
}

TEST_F(BoardFormsTest, PlaceRowFillsOnlyFromAStoredCity)
{
    struct Case {
        const char *what;
        QString city, district;
        QString label;
        std::optional<QString> address;
    };
    const std::vector<Case> cases = {
        {"no city", {}, QStringLiteral("滨海区"), BoardFormView::LocationFailText, std::nullopt},
        {"city and district", QStringLiteral("汐城市"), QStringLiteral("滨海区"), QStringLiteral("汐城市滨海区"),
         QStringLiteral("汐城市滨海区")},
        {"city alone", QStringLiteral("汐城市"), {}, QStringLiteral("汐城市"), QStringLiteral("汐城市")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the city is done by storing an empty QVariant. The district is always written,
        // even as an empty string.
        Preferences::instance().setValue(QStringLiteral("locality"), c.city.isEmpty() ? QVariant() : QVariant(c.city));
        Preferences::instance().setString(QStringLiteral("subLocality"), c.district);
        // Complaint and suggestion forms share this place-row behaviour through BoardFormView.
        for (BoardFormView *form : {static_cast<BoardFormView *>(makeForm<ComplainView>()),
                                    static_cast<BoardFormView *>(makeForm<AdviceView>())}) {
            form->tapPlace();
            EXPECT_EQ(form->locationLabel()->text(), c.label);
            EXPECT_EQ(form->curTipOff()->address, c.address);
        }
    }
    // A failed tap after a good one leaves the stored place alone.
    AdviceView *form = makeForm<AdviceView>();
    form->tapPlace();
    Preferences::instance().remove(QStringLiteral("locality"));
    // With the city gone the tap fails, and the earlier address is kept rather than cleared.
    form->tapPlace();
    EXPECT_EQ(form->curTipOff()->address, QStringLiteral("汐城市"));
    // The consultation form has no place row at all.
    EXPECT_EQ(makeForm<ConsultView>()->locationLabel(), nullptr);
}

TEST_F(BoardFormsTest, LibraryOffersTheRoomLeftAndPickedPicturesReloadTheRowKeepingTheText)
{
    const QString path = testOutputPath(QStringLiteral("board-form-sample.png"));
    QImage sample(40, 30, QImage::Format_RGB32);
    sample.fill(Qt::darkCyan);
    // A 40×30 PNG on disk gives the fake picker a real file to hand back for both picks.
    ASSERT_TRUE(sample.save(path));

    ConsultView *consult = makeForm<ConsultView>();
    consult->textView()->setPlainText(QStringLiteral("医保卡在哪里办理？"));
    openLibrary(consult);
    // With no pictures yet the library is offered six. After two picks it offers 6 − 2 = 4.
    EXPECT_EQ(picker.lastMaxCount, 6);
    picker.pendingPhotos({PhotoAsset{path}, PhotoAsset{path}});
    EXPECT_EQ(consult->curTipOff()->pickerImages.size(), 2);
    // The grid cell works on the same tip-off object as the form, not a copy, so picks land where
    // the form reads them.
    EXPECT_EQ(consult->picturesCell()->curTipOff(), consult->curTipOff());
    EXPECT_EQ(consult->textView()->toPlainText(), QStringLiteral("医保卡在哪里办理？"));
    // The consultation form puts the picture row at a third of its height. The suggestion form
    // puts it one Finger lower, below its place row.
    EXPECT_EQ(consult->rowTop(BoardFormView::Row::Pictures), consult->height() / 3);

    openLibrary(consult);
    EXPECT_EQ(picker.lastMaxCount, 4);

    AdviceView *advice = makeForm<AdviceView>();
    EXPECT_EQ(advice->rowTop(BoardFormView::Row::Pictures), advice->height() / 3 + BoardFormView::Finger);
}

TEST_F(BoardFormsTest, ContactFieldsLiftEachFormByItsOwnDistance)
{
    struct Case {
        const char *what;
        std::function<BoardFormView *()> make;
        int lift;
    };
    const std::vector<Case> cases = {
        {"complaint", [this] { return makeForm<ComplainView>(); }, 260},
        {"consultation", [this] { return makeForm<ConsultView>(); }, 180},
        {"suggestion", [this] { return makeForm<AdviceView>(); }, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoardFormView *form = c.make();
        // Focus and the keyboard lift need a shown, exposed window. The animation log is then
        // cleared, so its last entry belongs to this focus.
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        Animator::clearLog();
        form->nameField()->setFocus();
        QCoreApplication::processEvents();
        ASSERT_FALSE(Animator::log().empty());
        EXPECT_EQ(Animator::log().back().durationMs, BoardFormView::LiftMs);
        Animator::finishAll();
        // The form moves up by its own distance. A complaint form goes from 64 to 64 − 260 = −196.
        EXPECT_EQ(form->y(), 64 - c.lift);
        // Hiding the keyboard animates back. finishAll brings the form to rest at 64 again.
        form->hideKeyboarder();
        QCoreApplication::processEvents();
        Animator::finishAll();
        EXPECT_EQ(form->y(), 64);
    }
}

TEST_F(BoardFormsTest, ContentHintTurnsToTheEmptiedTextAfterEverythingIsDeleted)
{
    ComplainView *form = makeForm<ComplainView>();
    // The hint is cleared while there is text. Emptying the view later shows a different hint from
    // the first one.
    EXPECT_EQ(form->placeholderLabel()->text(), QStringLiteral("不平则鸣"));
    form->textView()->setPlainText(QStringLiteral("有"));
    EXPECT_EQ(form->placeholderLabel()->text(), QString());
    form->textView()->clear();
    EXPECT_EQ(form->placeholderLabel()->text(), BoardFormView::EmptiedHint);
}

TEST_F(BoardFormsTest, SwitchingKindsKeepsEachFormsInputAndTheBackAlertAlwaysAsks)
{
    // Type 2 opens on the suggestion form. Section 0 rows 0 and 1 switch to the complaint and
    // consultation forms.
    auto *screen = ConsultViewController::initWithType(2);
    screen->view();
    EXPECT_TRUE(screen->adviceView()->isVisibleTo(screen->view()));
    EXPECT_FALSE(screen->complainView()->isVisibleTo(screen->view()));
    screen->chooseAtSection(0, 0);
    screen->complainView()->titleField()->setText(QStringLiteral("滨海路路灯不亮"));
    screen->chooseAtSection(0, 1);
    EXPECT_TRUE(screen->consultView()->isVisibleTo(screen->view()));
    screen->chooseAtSection(0, 0);
    // Switching kinds only hides forms, so the complaint title typed earlier is still there.
    EXPECT_EQ(screen->complainView()->titleField()->text(), QStringLiteral("滨海路路灯不亮"));

    screen->backHome();
    // Back asks even when only one form was edited. Cancel index 0 keeps the screen and its input.
    ASSERT_FALSE(AlertView::visibleAlerts().isEmpty());
    AlertView *alert = AlertView::visibleAlerts().last();
    EXPECT_EQ(alert->title(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alert->message(), QStringLiteral("所编辑内容将丢失，确认取消吗？"));
    EXPECT_EQ(alert->buttonTitle(alert->cancelButtonIndex()), QStringLiteral("否"));
    EXPECT_EQ(alert->buttonTitle(1), QStringLiteral("是"));
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(screen->complainView()->titleField()->text(), QStringLiteral("滨海路路灯不亮"));
    delete screen;
}

// The photo form checks title, description, name and phone in that order, and returns only the
// first message. A case that fails several checks reports the title. A one-character name passes
// here, unlike the complaint form, and ten digits are a format error.
TEST(PhotoFormChecks, FirstFailingCheckGivesItsMessage)
{
    struct Case {
        const char *what;
        QString title, content, name, phone;
        QString problem;
    };
    const QString title = QStringLiteral("秋日江景");
    const QString good = QStringLiteral("秋日的汐江");
    const std::vector<Case> cases = {
        {"title of 4", title, {}, {}, {}, QStringLiteral("标题不能少于5个字")},
        {"title of 4 padded", QStringLiteral("  ") + title + QStringLiteral("  "), QStringLiteral("x"), {}, {},
         QStringLiteral("标题不能少于5个字")},
        {"title of 21", QString(21, QChar(u'江')), QStringLiteral("x"), {}, {}, QStringLiteral("标题不能大于20个字")},
        {"blank description", good, QStringLiteral(" \n\t "), QStringLiteral("林晓"), QStringLiteral("13800001111"),
         QStringLiteral("内容不能为空")},
        {"blank name", good, QStringLiteral("江边"), QStringLiteral("  "), QStringLiteral("13800001111"),
         QStringLiteral("用户姓名不能为空")},
        {"blank phone", QString(20, QChar(u'江')), QStringLiteral("江边"), QStringLiteral("林"), QStringLiteral(" "),
         QStringLiteral("手机号码不能为空")},
        {"bad phone", good, QStringLiteral("江边"), QStringLiteral("林"), QStringLiteral("1380000111"),
         QStringLiteral("手机号码格式不正确")},
        {"padded title of 5 and a good phone", QStringLiteral(" ") + good + QStringLiteral(" "), QStringLiteral("江边"),
         QStringLiteral("林"), QStringLiteral("13800001111"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PublishPhotographController::checkProblem(c.title, c.content, c.name, c.phone), c.problem) << c.what;
}
