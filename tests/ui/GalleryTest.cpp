// Screenshots of the base screen and the overlays for a person to look at (build/test-output).
#include "platform/controllers/AlertView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/TableViewCell.h"
#include "support/TestSupport.h"
#include "support/UiTest.h"
#include "ui/BaseTableViewController.h"
#include "ui/DySuccessView.h"
#include "ui/EaseLoadingView.h"
#include "ui/UCProgressView.h"
#include "ui/ViewCommon.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// A list screen as the app's own screens build it: title, back arrow, rows of news titles.
class SampleList : public BaseTableViewController
{
protected:
    // The base createViews runs first so that tableView() exists before its row height is set.
    void createViews() override
    {
        BaseTableViewController::createViews();
        tableView()->setRowHeight(64);
    }
    // Eight titles at 64 px each; the test expects all eight rows to be visible.
    void loadDataSource() override
    {
        dataSource() = {QStringLiteral("汐城新区三条公交线路今日起调整"), QStringLiteral("雁岭关景区春季开放时间公布"),
                        QStringLiteral("鹭洲晨刊读者开放日报名开始"), QStringLiteral("本周天气：晴转多云，气温回升"),
                        QStringLiteral("社区图书馆延长晚间开放"), QStringLiteral("市民热线一周办理情况通报"),
                        QStringLiteral("老城区雨污分流工程进入收尾"), QStringLiteral("中学生科技节作品展开幕")};
    }
    // The base call supplies the cell. Font and text are set on each call, so a reused cell never
    // keeps an old row's text; value() past the end yields an empty string.
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = BaseTableViewController::cellForRow(table, ip);
        cell->textLabel()->setFont(Fonts::system(16));
        cell->textLabel()->setText(dataSource().value(ip.row).toString());
        return cell;
    }
};

QPixmap backArrow()
{
    QPixmap pm(12, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(231, 0, 18), 2.5));
    p.drawPolyline(QList<QPointF>{{10, 2}, {2, 10}, {10, 18}});
    return pm;
}

class GalleryTest : public UiTest
{
protected:
    // Processes pending events so layout and painting are done, then saves a grab of the app
    // window. A file over 1000 bytes shows an image was written.
    void shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        const QString path = testOutputPath(name);
        ASSERT_TRUE(AppWindow::instance()->grab().save(path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
};

TEST_F(GalleryTest, BaseScreenTableAlertAndOverlays)
{
    AppWindow *window = shownWindow();
    auto *screen = new SampleList;
    screen->setNavTitle(QStringLiteral("栖屿新闻"));
    screen->setTitleStyle(Fonts::boldSystem(18), QColor(231, 0, 18));
    window->setRootViewController(screen);
    screen->setLeftBtnImage(backArrow());
    screen->tableView()->reloadData();
    ASSERT_EQ(screen->tableView()->visibleCells().size(), 8);
    shoot(QStringLiteral("gallery-list.png"));

    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("确定要清除缓存吗？"), QStringLiteral("取消"),
                                {QStringLiteral("确定")});
    alert->show();
    shoot(QStringLiteral("gallery-alert.png"));
    // Dismissed and its deletion flushed so the alert is gone before the next screenshot.
    alert->dismissWithClickedButtonIndex(0);
    flushDeletes();

    // With the data cleared, the blank page is shown over an empty table.
    screen->dataSource().clear();
    screen->tableView()->reloadData();
    ViewCommon::configBlankPage(screen->view(), 4, false, false);
    shoot(QStringLiteral("gallery-blank-page.png"));
    ViewCommon::configBlankPage(screen->view(), 4, false, true, [](QAbstractButton *) {});
    shoot(QStringLiteral("gallery-load-failed.png"));
    // true as the third argument detaches the blank page; beginLoading only attaches while no page
    // shows.
    ViewCommon::configBlankPage(screen->view(), 4, true, false);

    ViewCommon::beginLoading(screen->view());
    // Half a step, so the loading picture is caught mid-animation.
    clock.advance(EaseLoadingView::StepMs / 2);
    shoot(QStringLiteral("gallery-loading.png"));
    ViewCommon::endLoading(screen->view());

    for (int i = 0; i < 3; ++i) {
        // Three rows 35 px apart, each with a different third argument: 5, 3 and 1.
        auto *row = new UCProgressView(QStringLiteral("选项%1").arg(i + 1), 10, 5 - i * 2, QRect(10, 120 + 35 * i, 300, 28),
                                       screen->view());
        row->show();
    }
    auto *notice = new DySuccessView;
    notice->setParent(window);
    notice->show();
    shoot(QStringLiteral("gallery-success.png"));
}

} // namespace
