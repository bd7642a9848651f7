// The screens of the side menu and the personal centre by keys, at both phone sizes: each says
// its title as it opens, every stop Tab meets is named and shows; the forms go field by field in
// the order they show; going back puts the focus on what opened the screen without passing it
// through the window; the leader page's tabs take the focus into the page they turn to.
#include "account/AccountTest.h"
#include "account/ZorvYJFK.h"
#include "affairs/XZDetailViewController.h"
#include "detail/GeneralNewsDetailsController.h"
#include "e2e/EveryScreenWalk.h"
#include "participation/ComplainsViewController.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/pageengine/WebView.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "shell/LeftViewController.h"
#include "shell/QHSliderViewController.h"
#include "shell/ZaravevViewController.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class MenuScreensKeys : public KeysAtPhoneSize
{
protected:
    QWidget *focus() const { return window->focusWidget(); }
    // The screen pushed on the side menu's stack as the menu opens it, the keyboard in hand.
    ViewController *openFromMenu(const QString &className)
    {
        ViewController *screen = ClassRegistry::create(className);
        if (!screen)
            return nullptr;
        KeyFocus::keyUsed();
        slider()->navigationController()->pushViewController(screen, true);
        settled();
        return screen;
    }
    // What a reader meets going round the surface on top: each stop's name, and the stops
    // that have none or are read as invisible.
    QStringList nameless(QStringList *names = nullptr)
    {
        QStringList faults;
        for (QWidget *stop : KeyFocus::chain(DesktopInput::topSurface())) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(stop);
            const QString name = read ? read->text(QAccessible::Name).simplified() : QString();
            if (names)
                *names << name;
            // A stop in sight must not be read as invisible (one scrolled away comes into sight
            // as it takes the focus).
            if (name.isEmpty() || !read || (read->state().invisible && !stop->visibleRegion().isEmpty()))
                faults << QStringLiteral("%1 at %2,%3 (%4)")
                              .arg(QString::fromLatin1(stop->metaObject()->className()))
                              .arg(stop->mapTo(window, QPoint()).x())
                              .arg(stop->mapTo(window, QPoint()).y())
                              .arg(name);
        }
        return faults;
    }

};

// Each screen the side menu and its footer open: said by its title as it opens (the focus on the
// screen, read by the title it shows), and no stop of it is nameless or unseen.
TEST_P(MenuScreensKeys, EachMenuScreenSaysItsTitleAndNamesEveryStop)
{
    const struct {
        const char *className;
        const char *title;
    } screens[] = {
        {"ZorvSZ", "设置"},
        {"RecommendViewController", "推荐给好友"},
        {"SubscribeViewController", "栏目订阅"},
        {"PushInfoViewController", "24小时要闻"},
        {"ZorvYJFK", "意见反馈"},
        {"ComplainsViewController", nullptr},
    };
    for (const auto &s : screens) {
        SCOPED_TRACE(s.className);
        ViewController *screen = openFromMenu(QString::fromLatin1(s.className));
        ASSERT_TRUE(screen);
        if (s.title) {
            EXPECT_EQ(focus(), screen->view()) << "the screen did not take the focus as it opened";
            EXPECT_EQ(Accessible::nameOf(focus()), QString::fromUtf8(s.title));
        }
        QStringList names;
        EXPECT_EQ(nameless(&names), QStringList()) << names.join(u'|').toStdString();
        key(Qt::Key_Escape);
        settled();
        ASSERT_EQ(slider()->navigationController()->viewControllers().size(), 1);
    }
}

// The forms go field by field in the order they show: feedback's text, then its contact field,
// then 提交; the older tip-off form stop by stop, no stop spanning the form.
TEST_P(MenuScreensKeys, TheFormsGoFieldByFieldInTheOrderTheyShow)
{
    auto *feedback = qobject_cast<ZorvYJFK *>(openFromMenu(QStringLiteral("ZorvYJFK")));
    ASSERT_TRUE(feedback);
    const QList<QWidget *> feedbackStops = KeyFocus::chain(DesktopInput::topSurface());
    const QList<QWidget *> feedbackOrder{feedback->backButton(), feedback->contentTextView(), feedback->phoneTextField(),
                                         feedback->submitButton()};
    EXPECT_EQ(feedbackStops, feedbackOrder);
    // By Tab from the screen just opened, as a reader goes.
    for (QWidget *expected : feedbackOrder) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), expected) << Accessible::nameOf(focus()).toStdString();
    }
    key(Qt::Key_Escape);
    settled();

    auto *form = qobject_cast<ComplainsViewController *>(openFromMenu(QStringLiteral("ComplainsViewController")));
    ASSERT_TRUE(form);
    const QList<QWidget *> stops = KeyFocus::chain(DesktopInput::topSurface());
    const QList<QWidget *> order{form->listBtn(),      form->subjectTextView(),  form->categoryBtn(), form->areaBtn(),
                                 form->contentTextView(), form->usernameTextView(), form->phoneTextView(),
                                 form->addImageBtn(),  form->submitBtn()};
    QStringList names;
    for (QWidget *stop : stops)
        names << QString::fromLatin1(stop->metaObject()->className()) + u':' + Accessible::nameOf(stop);
    // The way back first (read as 返回), then the form as it shows.
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_TRUE(DesktopInput::isMarkedBack(qobject_cast<QAbstractButton *>(stops.first()))) << names.join(u'|').toStdString();
    EXPECT_EQ(stops.mid(1), order) << names.join(u'|').toStdString();
    for (QWidget *expected : QList<QWidget *>{stops.first()} + order) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), expected) << Accessible::nameOf(focus()).toStdString();
    }
}

// Escape on a screen the menu opened, a page among them with the focus in the page, puts the
// focus straight on the entry that opened it: at no moment between does the window hold it (a
// screen reader would say the window first).
TEST_P(MenuScreensKeys, BackFromAMenuScreenTheFocusGoesStraightToItsEntry)
{
    key(Qt::Key_F10);
    settled();
    ASSERT_TRUE(slider()->showingLeft());
    auto *menu = qobject_cast<LeftViewController *>(slider()->LeftVC());
    ASSERT_TRUE(menu);
    TableView *entries = menu->tableView();
    ASSERT_TRUE(entries);
    QStringList opened;
    for (int section = 0; section < entries->numberOfSections(); ++section) {
        for (int row = 0; row < entries->numberOfRows(section); ++row) {
            SCOPED_TRACE(testing::Message() << "menu entry " << section << "." << row);
            if (!slider()->showingLeft()) {
                key(Qt::Key_F10);
                settled();
            }
            entries->scrollToRow({section, row}, TableView::ScrollPosition::None, false);
            TableViewCell *cell = entries->cellForRow({section, row});
            ASSERT_TRUE(cell);
            KeyFocus::focusByKeyboard(cell);
            ViewController *before = rootNav()->topViewController();
            key(Qt::Key_Return);
            settled();
            if (rootNav()->topViewController() == before)
                continue; // it opens nothing, or changes the tab under the menu
            opened << QString::fromLatin1(rootNav()->topViewController()->metaObject()->className());
            // In a page, the reader is within it (its heading or a link) as Escape closes it.
            if (auto *page = qobject_cast<ZaravevViewController *>(rootNav()->topViewController())) {
                ASSERT_TRUE(page->webV());
                KeyFocus::focusByKeyboard(page->webV());
                ASSERT_TRUE(page->webV()->isAncestorOf(focus()) || focus() == page->webV());
            }
            QList<QPointer<QWidget>> between;
            const auto watch = QObject::connect(qApp, &QApplication::focusChanged, window,
                                       [&](QWidget *, QWidget *now) { between << QPointer<QWidget>(now); });
            key(Qt::Key_Escape);
            settled();
            QObject::disconnect(watch);
            ASSERT_EQ(rootNav()->topViewController(), before) << opened.last().toStdString();
            TableViewCell *back = entries->cellForRow({section, row});
            EXPECT_EQ(focus(), back) << opened.last().toStdString();
            for (const QPointer<QWidget> &w : between)
                EXPECT_TRUE(w && w != window) << "back from " << opened.last().toStdString() << ", the focus passed through "
                                              << (w ? "the window" : "no widget");
        }
    }
    // The pages among them (城市服务 and the two of 热门活动) are what a reader heard the window on.
    EXPECT_TRUE(opened.contains(QStringLiteral("ZaravevViewController"))) << opened.join(u' ').toStdString();
}

// On a leader's page, a tab pressed by keys turns the pages and the focus goes into the page it
// turned to, so that a reader hears what it holds: the biography's page, the first of the
// leader's news.
TEST_P(MenuScreensKeys, TheLeadersTabsTakeTheFocusIntoThePageTheyTurnTo)
{
    // The text-size guide not seen yet: it is the articles', and lies over no biography.
    auto *page = qobject_cast<XZDetailViewController *>(ClassRegistry::create(QStringLiteral("XZDetailViewController")));
    ASSERT_TRUE(page);
    page->leaderModel.ID = QStringLiteral("801");
    page->leaderModel.KeyWords = QStringLiteral("林望舒 汐城市市长");
    page->setProperty("classid", QStringLiteral("2637"));
    KeyFocus::keyUsed();
    rootNav()->pushViewController(page, false);
    settled();
    settleScreens();
    const struct {
        Button *tab;
        QWidget *into;
        const char *what;
    } turns[] = {{page->szBtn(), page->introduceVC()->view(), "履历介绍"}, {page->lingdaoBtn(), page->newsPage(), "相关新闻"}};
    for (const auto &t : turns) {
        SCOPED_TRACE(t.what);
        KeyFocus::focusByKeyboard(t.tab);
        ASSERT_EQ(focus(), t.tab);
        key(Qt::Key_Return);
        clock.advance(ScrollView::SettleMs + 50);
        QCoreApplication::processEvents();
        ASSERT_TRUE(focus());
        EXPECT_TRUE(t.into->isAncestorOf(focus())) << "the focus stayed on " << Accessible::nameOf(focus()).toStdString();
        // The biography is read from its top, not from its first link.
        if (WebView *biography = page->introduceVC()->web(); t.into == page->introduceVC()->view()) {
            EXPECT_EQ(KeyFocus::stopOf(focus()), biography);
            EXPECT_TRUE(biography->startsFromTop());
        } else {
            EXPECT_FALSE(Accessible::nameOf(KeyFocus::stopOf(focus())).isEmpty());
        }
    }
    EXPECT_FALSE(Preferences::instance().contains(GeneralNewsDetailsController::GuideKey))
        << "the biography spent the articles' text-size guide";
    // The first of the leader's news is the stop the focus took.
    const QList<QWidget *> newsStops = KeyFocus::chain(page->newsPage());
    ASSERT_FALSE(newsStops.isEmpty());
    EXPECT_EQ(KeyFocus::stopOf(focus()), newsStops.first());
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuScreensKeys, everyScreenWalkSizes(), everyScreenWalkSizeName);

}
