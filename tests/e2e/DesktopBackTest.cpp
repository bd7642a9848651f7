// A desktop reader's Escape and the mouse's back button: on every screen of the walk they do what
// the screen's own back, cancel or 完成 does, and on the main screen, where there is nothing to go
// back to, nothing at all. Over a screen the alert, the sheet, the comment bar and the side menu
// take them first.
#include "e2e/EveryScreenWalk.h"

#include "affairs/ConsultViewController.h"
#include "affairs/TipTypeViewController.h"
#include "detail/ArticleCommentBar.h"
#include "detail/GeneralNewsDetailsController.h"
#include "participation/PhotoLiveViewController.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/AppWindow.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/Accessible.h"
#include "platform/widgets/HitArea.h"
#include "shell/QHSliderViewController.h"
#include "shell/ZaravevViewController.h"
#include "support/ScreenReaderListener.h"
#include "ui/UIMessageInputView.h"
#include "ui/UIPlaceHolderTextView.h"

namespace {

// What stands in the window: the surfaces over one another, the stacks of the root and of
// whatever is presented, and whether the side menu is open; and how deep the reader is in it,
// which going back lessens.
struct Standing
{
    QString what;
    int depth = 0;
};

Standing standing(AppWindow *window, RvNavigationController *root, QHSliderViewController *slider)
{
    Standing s;
    QStringList parts;
    const auto add = [&](const QObject *o) {
        const QString kind = QString::fromLatin1(o->metaObject()->className());
        parts << (o->objectName().isEmpty() ? kind : kind + u'#' + o->objectName());
        ++s.depth;
    };
    for (QObject *child : window->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && w->isVisible())
            add(w);
    const auto stack = [&](ViewController *c) {
        for (; c; c = c->presentedViewController()) {
            parts << QStringLiteral("|");
            add(c);
            if (auto *nav = qobject_cast<NavigationController *>(c))
                for (ViewController *in : nav->viewControllers())
                    add(in);
        }
    };
    stack(root);
    stack(slider->presentedViewController());
    if (slider->showingLeft() || slider->showingRight()) {
        parts << QStringLiteral("menu open");
        ++s.depth;
    }
    s.what = parts.join(u' ');
    return s;
}

class EveryScreenEscape : public EveryScreenWalk
{
protected:
    void SetUp() override
    {
        EveryScreenWalk::SetUp();
        m_mainDepth = standing(delegate->getWindow(), rootNav(), slider()).depth;
        ASSERT_EQ(m_mainDepth, 3) << "the main screen: its root view, its stack and the side menu's";
    }

    void check(const QString &name, QWidget *) override
    {
        AppWindow *window = delegate->getWindow();
        const auto now = [&] { return standing(window, rootNav(), slider()); };
        const auto settled = [&] {
            settleAll();
            clock.advance(ViewController::PresentMs + NavigationController::SlideMs);
            flushDeletes();
        };
        const Standing before = now();
        // The two ways take turns from one stop to the next.
        const bool byMouse = (++m_stops % 2) == 0;
        if (byMouse)
            QTest::mouseClick(window->windowHandle(), Qt::BackButton, {}, window->rect().center());
        else
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        settled();
        const Standing after = now();
        SCOPED_TRACE(testing::Message() << (byMouse ? "the mouse's back button" : "Escape") << " on " << name.toStdString()
                                        << "\nbefore: " << before.what.toStdString() << "\nafter:  " << after.what.toStdString());
        if (after.what != before.what) {
            // A back that asks first ("放弃编辑？") shows its alert; the next Escape is the alert's
            // cancel, and the reader stays where they were.
            const bool asks = after.depth > before.depth && window->findChild<AlertView *>() != nullptr;
            if (asks) {
                QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
                settled();
                EXPECT_EQ(now().what, before.what) << "the alert's cancel did not leave the reader where they were";
                return;
            }
            EXPECT_LT(after.depth, before.depth) << "it went somewhere, not back";
            return;
        }
        // It stayed: then neither does the screen's own way back, its "返回" or "关闭" wherever
        // they stand, else the control in the back button's place (a screen the app presents,
        // opened here by a push, has nothing to dismiss; on the main screen that place opens the
        // menu). A screen over the main screen without either still answers Escape.
        QWidget *control = nullptr;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            const QString named = Accessible::nameOf(b);
            if (b->isVisible() && b->isEnabled() && (named == QStringLiteral("返回") || named == QStringLiteral("关闭"))
                && HitArea::reached(window, b->mapTo(window, b->rect().center())) == b) {
                control = b;
                break;
            }
        }
        if (!control)
            control = HitArea::reached(window, BackPlace);
        if (!control) {
            EXPECT_LE(before.depth, m_mainDepth) << "a screen over the main screen has no way back, and Escape does nothing";
            return;
        }
        const QPoint place = control->mapTo(window, control->rect().center());
        const std::string kind = control->metaObject()->className(); // the tap may take it away
        Finger(window).tap(place);
        settled();
        const Standing tapped = now();
        EXPECT_FALSE(tapped.depth < before.depth)
            << "the screen's way back (" << kind
            << ") goes back, and this did not\ntapped: " << tapped.what.toStdString();
    }

    // Where a bar's back button stands, at the top left.
    static constexpr QPoint BackPlace{20, 42};
    int m_stops = 0;
    int m_mainDepth = 0;
};

TEST_P(EveryScreenEscape, RegisteredScreens)
{
    walkRegisteredScreens();
}

TEST_P(EveryScreenEscape, MainTabsSideMenuAndPushedScreens)
{
    walkMainTabsSideMenuAndPushedScreens();
}

TEST_P(EveryScreenEscape, ScreensInLaterStates)
{
    walkScreensInLaterStates();
}

// Over an article, the alert, the sheet and the comment box take Escape and the back button
// first: the alert's and the sheet's cancel (an alert that only tells: its one button), the
// comment box closed as a tap beside it closes it, its text kept for the next opening; the
// article stays. Then the article's own back.
class OverlaysTakeEscapeFirst : public AccountTest
{
};

TEST_F(OverlaysTakeEscapeFirst, AlertSheetAndCommentBoxThenTheArticle)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    launchToMainScreen();
    AppWindow *window = delegate->getWindow();
    window->show();
    auto *article = pushRegistered<GeneralNewsDetailsController>(QStringLiteral("GeneralNewsDetailsController"),
                                                                 {{"newsid", "2361002"}, {"classid", "2361"}});
    ASSERT_TRUE(article);
    const QString draft = QStringLiteral("第一行\n第二行\n第三行");
    int answered = -2;
    const struct {
        const char *name;
        std::function<void()> open;
        std::function<void()> judge;
    } rows[] = {
        {"an alert with a cancel", [&] {
             auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("放弃编辑？"), QStringLiteral("否"), {QStringLiteral("是")});
             QObject::connect(alert, &AlertView::clicked, [&](int i) { answered = i; });
             alert->show(article->view());
         }, [&] { EXPECT_EQ(answered, 0); }},
        {"an alert that only tells", [&] {
             auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("已保存"), QStringLiteral("知道了"), {});
             QObject::connect(alert, &AlertView::clicked, [&](int i) { answered = i; });
             alert->show(article->view());
         }, [&] { EXPECT_EQ(answered, 0); }},
        {"a sheet", [&] {
             auto *sheet = new ActionSheet(QString(), QStringLiteral("取消"), QString(), {QStringLiteral("保存图片"), QStringLiteral("分享")});
             QObject::connect(sheet, &ActionSheet::clicked, [&](int i) { answered = i; });
             sheet->showIn(article->view());
         }, [&] { EXPECT_EQ(answered, 2); }},
        {"the comment box, written in", [&] {
             article->addCommentAction();
             UIMessageInputView *bar = article->commentBar()->bar();
             bar->getInputTextView()->setText(draft);
             bar->notAndBecomeFirstResponder();
             ASSERT_TRUE(bar->isCustomFirstResponder());
         }, [&] {
             EXPECT_FALSE(article->commentBar()->isOpen());
             article->addCommentAction();
             EXPECT_EQ(article->commentBar()->bar()->getInputTextView()->toPlainText(), draft);
             article->commentBar()->close();
         }},
        {"the comment box, resting", [&] {
             article->addCommentAction();
             article->commentBar()->bar()->isAndResignFirstResponder();
         }, [&] { EXPECT_FALSE(article->commentBar()->isOpen()); }},
    };
    for (const bool byMouse : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << (byMouse ? ", the mouse's back button" : ", Escape"));
            answered = -2;
            row.open();
            clock.advance(ActionSheet::SlideMs + UIMessageInputView::MoveMs);
            if (byMouse)
                QTest::mouseClick(window->windowHandle(), Qt::BackButton, {}, QPoint(200, 300));
            else
                QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            clock.advance(ActionSheet::SlideMs + UIMessageInputView::MoveMs);
            flushDeletes();
            row.judge();
            clock.advance(ActionSheet::SlideMs + UIMessageInputView::MoveMs);
            flushDeletes();
            EXPECT_EQ(rootNav()->topViewController(), article);
            EXPECT_FALSE(window->findChild<AlertView *>());
            EXPECT_FALSE(window->findChild<ActionSheet *>());
        }
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    clock.advance(NavigationController::SlideMs);
    flushDeletes();
    EXPECT_NE(rootNav()->topViewController(), article);
}

// 问政's kinds of question (选择类型) over the news home, read as a screen reader hears it (its
// focus events too); each kind opens a form that asks before it drops what it holds.
class FormLeaveAlert : public OverlaysTakeEscapeFirst
{
protected:
    void SetUp() override
    {
        OverlaysTakeEscapeFirst::SetUp();
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        window = delegate->getWindow();
        window->show();
        kinds = new TipTypeViewController;
        rootNav()->pushViewController(kinds, false);
        settleScreens();
    }
    // A key, and the screens settled after it.
    void key(Qt::Key k)
    {
        QTest::keyClick(window->windowHandle(), k);
        clock.advance(NavigationController::SlideMs + ViewController::PresentMs);
        flushDeletes();
    }
    ScreenReaderListener reader;
    AppWindow *window = nullptr;
    TipTypeViewController *kinds = nullptr;
};

// A form that asks before it drops what it holds, by keys alone: Escape asks, 否 leaves the reader
// in the form, 是 closes it, and the focus is back on the row that opened it.
TEST_F(FormLeaveAlert, AnsweredByKeys)
{
    // The kinds' rows, by keys: the second row (咨询) opens its form.
    key(Qt::Key_Tab);
    while (QApplication::focusWidget() && !qobject_cast<TableViewCell *>(QApplication::focusWidget()))
        key(Qt::Key_Tab);
    key(Qt::Key_Down);
    QWidget *row = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<TableViewCell *>(row));
    key(Qt::Key_Return);
    auto *form = qobject_cast<ConsultViewController *>(rootNav()->topViewController());
    ASSERT_TRUE(form);
    // The reader goes round the form to its kind, 发布咨询.
    const auto focusName = [] {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        return a ? a->text(QAccessible::Name) : QString();
    };
    for (int i = 0; i < 30 && focusName() != QStringLiteral("发布咨询"); ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("发布咨询"));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "是" : "否");
        key(Qt::Key_Escape);
        auto *alert = window->findChild<AlertView *>();
        ASSERT_TRUE(alert) << "Escape did not ask";
        if (yes)
            key(Qt::Key_Tab);
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        ASSERT_TRUE(focus && alert->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(focus->text(QAccessible::Name), yes ? QStringLiteral("是") : QStringLiteral("否"));
        // Where the focus goes as the answer is given: straight to where it belongs (the form's
        // control it was on, or the row), by no control of a form on its way out.
        QStringList through;
        const auto watch = QObject::connect(qApp, &QApplication::focusChanged, window, [&](QWidget *, QWidget *now) {
            QAccessibleInterface *a = now ? QAccessible::queryAccessibleInterface(now) : nullptr;
            through << (a ? a->text(QAccessible::Name) : QStringLiteral("(none)")) + u'@' + QString::fromLatin1(now ? now->metaObject()->className() : "");
        });
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        clock.advance(NavigationController::SlideMs + ViewController::PresentMs);
        flushDeletes();
        QObject::disconnect(watch);
        through.removeAll(QStringLiteral("(none)@"));
        EXPECT_EQ(through, QStringList{yes ? QStringLiteral("咨询，你问我答@TableViewCell") : QStringLiteral("发布咨询@Button")})
            << "where the focus went as the alert was answered";
        EXPECT_FALSE(window->findChild<AlertView *>());
        EXPECT_EQ(rootNav()->topViewController(), yes ? static_cast<ViewController *>(kinds) : form);
    }
    EXPECT_EQ(QApplication::focusWidget(), row);
}

// The same form opened by the mouse and left by keys: no row to give the focus back to, the
// screen under it takes the focus and is read by its title; the focus is not left on nothing.
TEST_F(FormLeaveAlert, OpenedByTheMouseAndLeftByKeysLeavesTheFocusOnTheScreenUnder)
{
    kinds->selectKind(1); // as a tap on its row
    clock.advance(NavigationController::SlideMs + ViewController::PresentMs);
    flushDeletes();
    ASSERT_TRUE(qobject_cast<ConsultViewController *>(rootNav()->topViewController()));
    key(Qt::Key_Escape);
    ASSERT_TRUE(window->findChild<AlertView *>()) << "Escape did not ask";
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    ASSERT_EQ(rootNav()->topViewController(), kinds);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == kinds->view() || kinds->view()->isAncestorOf(focus)))
        << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
}

// At both phone sizes: a partner's page, the live room's chat box, the text-size guide over a
// new article and the comment box's Return, each as a reader on the desktop meets them.
class DesktopKeysOnScreens : public AccountTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        Screen::setSize(QSize(GetParam().first, GetParam().second));
        AccountTest::SetUp();
        Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
        launchToMainScreen();
        delegate->getWindow()->show();
    }
    void TearDown() override
    {
        AccountTest::TearDown();
        Screen::setSize(Screen::Default);
    }
    QWindow *handle() const { return delegate->getWindow()->windowHandle(); }
    void back(bool byMouse)
    {
        if (byMouse)
            QTest::mouseClick(handle(), Qt::BackButton, {}, QPoint(100, 300));
        else
            QTest::keyClick(handle(), Qt::Key_Escape);
        settled();
    }
    void settled()
    {
        settleScreens();
        clock.advance(ViewController::PresentMs + NavigationController::SlideMs + UIMessageInputView::MoveMs);
        flushDeletes();
    }
};

// A partner's page (城市服务, 热门活动, the discover tiles), pushed or presented: Escape and the
// mouse's back button close it as its ✕ does, and leave what was under it in front.
TEST_P(DesktopKeysOnScreens, APartnersPageClosesAsItsCloseDoes)
{
    const struct {
        const char *how;
        const char *pushtype;
        bool byMouse;
    } rows[] = {{"pushed, Escape", "", false}, {"pushed, the back button", "", true},
                {"presented, Escape", "1", false}, {"presented, the back button", "1", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        ViewController *under = rootNav()->topViewController();
        auto *page = qobject_cast<ZaravevViewController *>(ClassRegistry::create(QStringLiteral("ZaravevViewController")));
        ASSERT_TRUE(page);
        page->urllink = QStringLiteral("http://127.0.0.1:1/partner.html");
        page->pushtype = QString::fromLatin1(row.pushtype);
        QPointer<ZaravevViewController> shown(page);
        if (page->pushtype.isEmpty())
            rootNav()->pushViewController(page, false);
        else
            slider()->presentViewController(page, false);
        settled();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->view()->isVisible());
        back(row.byMouse);
        EXPECT_TRUE(!shown || !shown->view()->isVisible()) << "the page stayed";
        EXPECT_FALSE(slider()->presentedViewController());
        EXPECT_EQ(rootNav()->topViewController(), under);
    }
}

// With words typed in the live room's chat box, the first Escape closes the box as a tap on its
// dim does, the room staying and the words kept for the box's next opening; the next one leaves
// the room.
TEST_P(DesktopKeysOnScreens, TheLiveRoomsChatBoxClosesFirstItsWordsKept)
{
    auto *room = pushRegistered<PhotoLiveViewController>(QStringLiteral("PhotoLiveViewController"), {{"_newsid", "2361010"}});
    ASSERT_TRUE(room);
    QPointer<PhotoLiveViewController> shown(room);
    const QString words = QStringLiteral("现场好热闹");
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "the back button" : "Escape");
        room->messageAction();
        settled();
        ASSERT_TRUE(room->inputView());
        room->inputView()->getInputTextView()->setText(words);
        ASSERT_TRUE(room->inputViewBackground()->isVisible());
        back(byMouse);
        ASSERT_TRUE(shown) << "the room closed with the box";
        EXPECT_EQ(rootNav()->topViewController(), room);
        EXPECT_FALSE(room->inputViewBackground()->isVisible()) << "the dim stayed";
        EXPECT_FALSE(room->inputView()->isCustomFirstResponder());
        room->messageAction();
        settled();
        EXPECT_EQ(room->inputView()->getInputTextView()->toPlainText(), words);
        room->inputViewBackgroundClickAction();
        settled();
    }
    back(false);
    EXPECT_TRUE(!shown || rootNav()->topViewController() != room) << "the room did not close";
}

// Over an article opened for the first time, the text-size guide: Escape puts the guide away and
// leaves the article in front; the guide has been seen and shows no more.
TEST_P(DesktopKeysOnScreens, EscapeDismissesTheTextSizeGuide)
{
    Preferences::instance().remove(GeneralNewsDetailsController::GuideKey);
    auto *article = pushRegistered<GeneralNewsDetailsController>(QStringLiteral("GeneralNewsDetailsController"),
                                                                 {{"newsid", "2361002"}, {"classid", "2361"}});
    ASSERT_TRUE(article);
    QPointer<QWidget> guide = article->guideBackdrop();
    ASSERT_TRUE(guide);
    ASSERT_TRUE(guide->isVisible());
    QTest::keyClick(handle(), Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(!guide || !guide->isVisible()) << "the guide stayed";
    EXPECT_EQ(rootNav()->topViewController(), article) << "Escape closed the article under the guide";
    EXPECT_TRUE(Preferences::instance().contains(GeneralNewsDetailsController::GuideKey));
    settled();
    EXPECT_EQ(rootNav()->topViewController(), article);
}

// In the comment box, Shift+Return starts a new line, the box growing to show it, and Return
// sends.
TEST_P(DesktopKeysOnScreens, ShiftReturnBreaksTheCommentsLineAndReturnSends)
{
    Preferences::instance().setString(GeneralNewsDetailsController::GuideKey, QStringLiteral("1"));
    auto *article = pushRegistered<GeneralNewsDetailsController>(QStringLiteral("GeneralNewsDetailsController"),
                                                                 {{"newsid", "2361002"}, {"classid", "2361"}});
    ASSERT_TRUE(article);
    article->addCommentAction();
    settled();
    UIMessageInputView *box = article->commentBar()->bar();
    ASSERT_TRUE(box);
    UIPlaceHolderTextView *field = box->getInputTextView();
    ASSERT_TRUE(box->isCustomFirstResponder());
    const int oneLine = box->height();
    const auto type = [&](const char *letters) {
        for (const char *c = letters; *c; ++c)
            QTest::keyClick(handle(), *c);
    };
    type("good");
    QTest::keyClick(handle(), Qt::Key_Return, Qt::ShiftModifier);
    type("news");
    settled();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("good\nnews"));
    EXPECT_TRUE(article->commentBar()->isOpen()) << "Shift+Return sent the comment";
    EXPECT_GT(box->height(), oneLine) << "the box shows one line of two";
    QTest::keyClick(handle(), Qt::Key_Return);
    settled();
    EXPECT_FALSE(article->commentBar()->isOpen()) << "Return did not send";
}

INSTANTIATE_TEST_SUITE_P(Windows, DesktopKeysOnScreens, everyScreenWalkSizes(), everyScreenWalkSizeName);

// One phone's size: what is judged does not depend on it.
INSTANTIATE_TEST_SUITE_P(Windows, EveryScreenEscape,
                         ::testing::Values(WindowSize{Screen::Large.width(), Screen::Large.height()}),
                         everyScreenWalkSizeName);

}
