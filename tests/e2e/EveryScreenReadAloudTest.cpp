// Every screen of the walk (EveryScreenWalk.h) as a screen reader reads it, through the
// interfaces Qt hands the desktop's accessibility bus: no object the reader can act on lacks a
// role or a name, every list has items and every row of a list is a list item, and every tab
// list has its one selected tab; the news home shows both of its tab lists, the columns and the
// tabs, with the column and the tab shown selected; and every stop of the keyboard has a role and a
// name, shows to the reader, and is no button that does nothing.
#include "detail/ArticleCommentBar.h"
#include "detail/GeneralNewsDetailsController.h"
#include "e2e/EveryScreenWalk.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "support/AccessibleWalk.h"
#include "ui/UIMessageInputView.h"

namespace {

class EveryScreenReadAloud : public EveryScreenWalk
{
protected:
    void check(const QString &name, QWidget *judged) override
    {
        QWidget *root = judged ? judged : static_cast<QWidget *>(delegate->getWindow());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(root);
        ASSERT_TRUE(iface) << name.toStdString();
        const QStringList found = AccessibleWalk::faults(iface);
        EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ":\n" << found.join(QStringLiteral("\n")).toStdString();
        // The keyboard's stops, as the reader's focus meets them.
        QWidget *top = judged ? judged : DesktopInput::topSurface();
        ASSERT_TRUE(top) << name.toStdString();
        const QStringList stops = AccessibleWalk::stopFaults(top);
        EXPECT_TRUE(stops.isEmpty()) << name.toStdString() << ":\n" << stops.join(QStringLiteral("\n")).toStdString();
        if (name == QLatin1String("tab-news")) {
            // A row is read as it shows: its title, its column, and what its number counts.
            TableView *rows = firstColumnRows();
            // (The first two rows are of two kinds of cell.)
            TableViewCell *first = rows ? rows->cellForRow({0, 0}) : nullptr;
            TableViewCell *second = rows ? rows->cellForRow({0, 1}) : nullptr;
            ASSERT_TRUE(first);
            ASSERT_TRUE(second);
            EXPECT_EQ(Accessible::nameOf(first), QStringLiteral("汐城港区新泊位投入运营，要闻，浏览 100"));
            EXPECT_EQ(Accessible::nameOf(second), QStringLiteral("全省春耕进度过半，岚溪领先，要闻，浏览 137"));
        }
        if (name.startsWith(QLatin1String("tab-")) || name.startsWith(QLatin1String("news-rows-screen-"))) {
            const QStringList tabs = AccessibleWalk::selectedTabs(iface);
            const QString tab = name == QLatin1String("tab-paper")      ? QStringLiteral("数字报")
                                : name == QLatin1String("tab-services") ? QStringLiteral("服务")
                                : name == QLatin1String("tab-discover") ? QStringLiteral("发现")
                                                                        : QStringLiteral("新闻");
            EXPECT_TRUE(tabs.contains(tab)) << name.toStdString() << ": the tab bar's selected tab is not " << tab.toStdString()
                                            << " but among [" << tabs.join(u',').toStdString() << "]";
            if (tab == QLatin1String("新闻")) {
                // The column strip too, its first column selected.
                const QString firstColumn = newsHome() ? newsHome()->segmentTable()->cellDataSource().value(0) : QString();
                EXPECT_FALSE(firstColumn.isEmpty());
                EXPECT_TRUE(tabs.contains(firstColumn)) << name.toStdString() << ": the column strip's selected tab is not "
                                                         << firstColumn.toStdString() << " but among ["
                                                         << tabs.join(u',').toStdString() << "]";
            }
        }
    }
};

TEST_P(EveryScreenReadAloud, RegisteredScreens)
{
    walkRegisteredScreens();
}

TEST_P(EveryScreenReadAloud, MainTabsSideMenuAndPushedScreens)
{
    walkMainTabsSideMenuAndPushedScreens();
}

TEST_P(EveryScreenReadAloud, ScreensInLaterStates)
{
    walkScreensInLaterStates();
}

// Over an article, what lies over it for a while is read too: the first-run guide, the comment
// box over its dimmed page, an alert and a sheet; the dialogs say what they are.
class OverlaysReadAloud : public AccountTest
{
};

TEST_F(OverlaysReadAloud, TheGuideTheCommentBoxAnAlertAndASheet)
{
    Preferences::instance().setString(QStringLiteral("isNewsFirstLogin"), QStringLiteral("1"));
    launchToMainScreen(); // the article's guide left to show itself
    AppWindow *window = delegate->getWindow();
    window->show();
    auto *article = pushRegistered<GeneralNewsDetailsController>(QStringLiteral("GeneralNewsDetailsController"),
                                                                 {{"newsid", "2361002"}, {"classid", "2361"}});
    ASSERT_TRUE(article);
    const auto read = [&](const char *what, QAccessible::Role dialog) {
        SCOPED_TRACE(what);
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
        const QStringList found = AccessibleWalk::faults(root);
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
        if (dialog == QAccessible::NoRole)
            return;
        QStringList dialogs;
        AccessibleWalk::visit(root, [&](QAccessibleInterface *iface, int) {
            if (iface->role() == dialog)
                dialogs << iface->text(QAccessible::Name);
        });
        EXPECT_EQ(dialogs.size(), 1) << "the dialog is not read as one";
        EXPECT_FALSE(dialogs.value(0).isEmpty()) << "the dialog has no name";
    };
    ASSERT_TRUE(article->guideView());
    read("the first-run guide", QAccessible::NoRole);
    article->guideView()->click();
    clock.advance(1000);
    flushDeletes();

    article->addCommentAction();
    clock.advance(UIMessageInputView::MoveMs);
    read("the comment box", QAccessible::Dialog);
    article->commentBar()->close();
    clock.advance(UIMessageInputView::MoveMs);

    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("放弃编辑？"), QStringLiteral("否"), {QStringLiteral("是")});
    alert->show(article->view());
    read("an alert", QAccessible::AlertMessage);
    alert->dismissWithClickedButtonIndex(0);
    flushDeletes();

    auto *sheet = new ActionSheet(QString(), QStringLiteral("取消"), QString(), {QStringLiteral("保存图片"), QStringLiteral("分享")});
    sheet->showIn(article->view());
    clock.advance(ActionSheet::SlideMs);
    read("a sheet", QAccessible::Dialog);
    sheet->dismissWithClickedButtonIndex(2);
    clock.advance(ActionSheet::SlideMs);
    flushDeletes();
}

// One phone's size: names and roles do not depend on it.
INSTANTIATE_TEST_SUITE_P(Windows, EveryScreenReadAloud,
                         ::testing::Values(WindowSize{Screen::Large.width(), Screen::Large.height()}),
                         everyScreenWalkSizeName);

}
