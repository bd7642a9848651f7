// Every screen of the walk (EveryScreenWalk.h) as a screen reader reads it, through the
// interfaces Qt hands the desktop's accessibility bus: no object the reader can act on lacks a
// role or a name, every list has items and every row of a list is a list item, and every tab
// list has its one selected tab; the news home shows both of its tab lists, the columns and the
// tabs, with the column and the tab shown selected.
#include "e2e/EveryScreenWalk.h"
#include "platform/ui/Accessible.h"
#include "support/AccessibleWalk.h"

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

// One phone's size: names and roles do not depend on it.
INSTANTIATE_TEST_SUITE_P(Windows, EveryScreenReadAloud,
                         ::testing::Values(WindowSize{Screen::Large.width(), Screen::Large.height()}),
                         everyScreenWalkSizeName);

}
