// The transfer list of stored tip-offs: true states, deleting, clearing and reopening.
#include "participation/ComplainsProgress.h"
#include "participation/ComplainsTest.h"
#include "participation/ShangchuanCell.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"

#include <QJsonObject>
#include <QProgressBar>
#include <QThread>

#include <future>
#include <memory>

// Fixture that stores tip-offs first and then opens the transfer list, so the list reads what is
// already stored when it loads; it finds rows by index among the visible cells and reads titles
// from the data source.
class TransferListTest : public ComplainsTest
{
protected:
    // Launches to the main screen only on the first call for this fixture, guarded by launched,
    // and advances the clock by HintMs so the first-run hint is gone. Each call pushes a fresh
    // list without animation and processes pending events, so the table has laid out its visible
    // cells before the caller reads them.
    ChuanshuList *openList()
    {
        if (!launched) {
            launchToMainScreen();
            clock.advance(HomeViewController::HintMs); // the first-run hint goes
            launched = true;
        }
        auto *list = new ChuanshuList;
        rootNav()->pushViewController(list, false);
        QCoreApplication::processEvents();
        return list;
    }
    // Processes events first so cells reflect any reload just made, then matches the "chuanshuRow"
    // property. Returns null when that row is not among the visible cells or its cell is not a
    // ShangchuanCell.
    ShangchuanCell *cell(ChuanshuList *list, int row)
    {
        QCoreApplication::processEvents();
        for (TableViewCell *c : list->tableViews()->visibleCells())
            if (c->property("chuanshuRow").toInt() == row)
                return qobject_cast<ShangchuanCell *>(c);
        return nullptr;
    }
    // A picture file and its small copy in the upload folder; the stored name.
    QString pictureFiles(const QString &name)
    {
        // The small copy is written under "small_" plus the name at 40 x 30, half of the 80 x 60
        // full picture. Only the full picture's stored name is returned; tests reach the small
        // copy by putting "small_" before that name.
        uploadFile(QStringLiteral("small_") + name, encoded(picture(40, 30, Qt::darkGreen), "JPEG"));
        return uploadFile(name, encoded(picture(80, 60, Qt::darkGreen), "JPEG"));
    }
    // Reads the data source rather than the cells, so rows that are off screen count too; a
    // tip-off without a title gives an empty string.
    static QStringList rowTitles(ChuanshuList *list)
    {
        QStringList out;
        for (const Contribution &c : list->dataSource())
            out << c.title.value_or(QString());
        return out;
    }
};

TEST_F(TransferListTest, NothingStoredNoRows)
{
    ChuanshuList *list = openList();
    // With nothing stored, the row count of section 0 and the visible cells must both be empty.
    EXPECT_EQ(list->numberOfRows(list->tableViews(), 0), 0);
    EXPECT_TRUE(list->tableViews()->visibleCells().isEmpty());
}

TEST_F(TransferListTest, RowsShowKindAndTrueState)
{
    fillLookups();
    // A text-only tip-off stored with a fourth argument; the case table below expects it to show
    // as sent with full progress, while T-2's pictures, never uploaded, leave it not sent.
    store(QStringLiteral("T-1"), QStringLiteral("噪音扰民"), {}, QStringLiteral("1"));
    store(QStringLiteral("T-2"), QStringLiteral("路灯不亮"), {pictureFiles(QStringLiteral("21.jpeg")), pictureFiles(QStringLiteral("22.jpeg"))});
    store(QStringLiteral("T-3"), QStringLiteral("井盖缺失"), {pictureFiles(QStringLiteral("31.jpeg"))});
    // The third one's only picture goes up; it is sent in full.
    ASSERT_EQ(ComplainsSender::uploadAction(snapshotFor(QStringLiteral("T-3"))), ComplainsSender::Outcome::Sent);

    // Opened only after T-3's upload, so the list reads its sent state; rows keep the order in
    // which they were stored.
    ChuanshuList *list = openList();
    EXPECT_EQ(rowTitles(list), (QStringList{QStringLiteral("噪音扰民"), QStringLiteral("路灯不亮"), QStringLiteral("井盖缺失")}));
    struct RowCase { int row; const char *kind; QString state; int progress; bool thumbnail; };
    const RowCase cases[] = {
        {0, "文字投诉", ChuanshuList::SentText, 100, false},
        {1, "图片投诉", ChuanshuList::NotSentText, 0, true}, // never sent: not "投诉成功"
        {2, "图片投诉", ChuanshuList::SentText, 100, true},
    };
    // Each row is checked for its kind label, its state text, its progress value and whether it
    // has a thumbnail; every row is 77 high.
    for (const RowCase &c : cases) {
        ShangchuanCell *row = cell(list, c.row);
        ASSERT_TRUE(row) << c.row;
        EXPECT_EQ(row->lbId()->text(), QString::fromUtf8(c.kind)) << c.row;
        EXPECT_EQ(row->lbZT()->text(), c.state) << c.row;
        EXPECT_EQ(row->proView()->value(), c.progress) << c.row;
        EXPECT_EQ(!row->Img()->image().isNull(), c.thumbnail) << c.row;
        EXPECT_EQ(row->height(), 77);
    }
    // Row 1's thumbnail is 40 x 30, so the list loads the "small_" copy and not the 80 x 60 full
    // picture.
    EXPECT_EQ(cell(list, 1)->Img()->image().size(), QSize(40, 30)); // the small copy
    shoot(QStringLiteral("complains_transfer_list.png"));
}

TEST_F(TransferListTest, DeletingARowRemovesItsTasksAndFilesOnly)
{
    const QString a = pictureFiles(QStringLiteral("41.jpeg"));
    const QString b = pictureFiles(QStringLiteral("51.jpeg"));
    store(QStringLiteral("D-1"), QStringLiteral("第一条"), {a});
    store(QStringLiteral("D-2"), QStringLiteral("第二条"), {b});
    ChuanshuList *list = openList();

    // Asking to delete row 0 only raises an action sheet; nothing is removed until its destructive
    // "删除" button is chosen.
    list->askDelete(0);
    auto *sheet = AppWindow::instance()->findChild<ActionSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitle(sheet->destructiveButtonIndex()), QStringLiteral("删除"));
    // The deletion runs within this dismissal; the checks below follow without draining the
    // dispatch queue.
    sheet->dismissWithClickedButtonIndex(sheet->destructiveButtonIndex());

    EXPECT_EQ(rowTitles(list), QStringList{QStringLiteral("第二条")});
    EXPECT_TRUE(ComplainsStore::tasksOf(QStringLiteral("D-1")).isEmpty());
    EXPECT_EQ(ComplainsStore::tasksOf(QStringLiteral("D-2")).size(), 1);
    // Both the full picture and its "small_" copy of the deleted tip-off are gone, while those of
    // the other tip-off stay.
    EXPECT_FALSE(QFile::exists(folder() + u'/' + a));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/small_") + a));
    EXPECT_TRUE(QFile::exists(folder() + u'/' + b));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/small_") + b));
}

TEST_F(TransferListTest, ClearAllAsksThenClearsWithItsTwoTexts)
{
    const QString a = pictureFiles(QStringLiteral("61.jpeg"));
    store(QStringLiteral("E-1"), QStringLiteral("第一条"), {a});
    store(QStringLiteral("E-2"), QStringLiteral("第二条"), {});
    ChuanshuList *list = openList();

    // Only raises the alert tagged 3326; the rows and files stay until button 1, "清空", is chosen.
    list->clearAllComplainsList();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->tag(), 3326);
    EXPECT_EQ(alert->title(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alert->message(), QStringLiteral("是否确定清空爆料所有信息"));
    EXPECT_EQ(alert->buttonTitle(0), QStringLiteral("取消"));
    EXPECT_EQ(alert->buttonTitle(1), QStringLiteral("清空"));
    alert->dismissWithClickedButtonIndex(0);
    // Draining runs any queued work, so the unchanged row count and the missing progress overlay
    // show that cancelling queued nothing.
    Dispatch::drain();
    EXPECT_EQ(rowTitles(list).size(), 2);
    EXPECT_FALSE(ComplainsProgress::on(list->view()));

    list->clearAllComplainsList();
    AlertView::visibleAlerts().first()->dismissWithClickedButtonIndex(1);
    // The overlay appears as soon as "清空" is chosen, showing the working text; the clearing itself
    // waits for Dispatch::drain, after which the text turns to the done message.
    ComplainsProgress *progress = ComplainsProgress::on(list->view());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->text(), QStringLiteral("正在清除数据..."));
    Dispatch::drain();
    EXPECT_EQ(progress->text(), QStringLiteral("清除完成"));
    EXPECT_TRUE(list->dataSource().isEmpty());
    EXPECT_TRUE(ComplainsStore::tasksOf(QStringLiteral("E-1")).isEmpty());
    EXPECT_FALSE(QFile::exists(folder() + u'/' + a));
    // It stays half a second, then fades away.
    clock.advance(499);
    EXPECT_TRUE(ComplainsProgress::on(list->view()));
    clock.advance(1);
    Animator::finishAll();
    flushDeletes();
    EXPECT_FALSE(ComplainsProgress::on(list->view()));
}

TEST_F(TransferListTest, TappingAPictureTipOffReopensItInTheForm)
{
    const QString a = pictureFiles(QStringLiteral("71.jpeg"));
    store(QStringLiteral("F-1"), QStringLiteral("桥下积水"), {a});
    ChuanshuList *list = openList();
    // Selecting row 0 pushes the form filled from the stored tip-off, with its subject and one
    // thumbnail; on a reopened tip-off the submit and list buttons are hidden.
    list->didSelectRow(list->tableViews(), {0, 0});
    Animator::finishAll();
    auto *form = qobject_cast<ComplainsViewController *>(top());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->subjectTextView()->text(), QStringLiteral("桥下积水"));
    EXPECT_EQ(form->thumbnailContainers().size(), 1);
    EXPECT_FALSE(form->submitBtn()->isVisible());
    EXPECT_FALSE(form->listBtn()->isVisible());
}

TEST_F(TransferListTest, TheFormsListButtonOpensTheList)
{
    store(QStringLiteral("G-1"), QStringLiteral("旧的投诉"), {});
    ComplainsViewController *form = openForm();
    // The form's list button pushes the list on top of it, and back pops straight to the same
    // form.
    form->listBtn()->click();
    Animator::finishAll();
    auto *list = qobject_cast<ChuanshuList *>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(rowTitles(list), QStringList{QStringLiteral("旧的投诉")});
    list->back();
    Animator::finishAll();
    EXPECT_EQ(top(), form);
}

TEST_F(TransferListTest, ATipOffOnItsWayShowsAsSending)
{
    fillLookups();
    store(QStringLiteral("S-1"), QStringLiteral("正在路上"), {pictureFiles(QStringLiteral("81.jpeg"))});
    // The piece waits on the server until the test lets it through.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    // Let the server go even when a check below fails first.
    struct Release { std::shared_ptr<std::promise<void>> g; bool done = false; ~Release() { if (!done) g->set_value(); } } release{gate};
    server->onBoardOp(QStringLiteral("zorv"), QStringLiteral("uppic"), [open](const RecordedRequest &) {
        open.wait();
        return StandInReply::json(QJsonObject{{"status", "1"}, {"imgPath", "/baoliao/81.jpeg"}});
    });
    // The upload runs on the network dispatch so this thread stays free to open the list while the
    // upload waits.
    Dispatch::network([] { ComplainsSender::uploadAction(snapshotFor(QStringLiteral("S-1"))); });
    // Polls for up to 2000 ms until the sender reports S-1 as sending; on timeout the checks below
    // fail instead of hanging.
    QElapsedTimer waited;
    waited.start();
    while (!ComplainsSender::isSending(QStringLiteral("S-1")) && waited.elapsed() < 2000)
        QThread::yieldCurrentThread();
    ChuanshuList *list = openList();
    ASSERT_TRUE(cell(list, 0));
    EXPECT_EQ(cell(list, 0)->lbZT()->text(), ChuanshuList::SendingText);
    release.done = true;
    gate->set_value();
    Dispatch::drain();
    // After the gate opens and the queue drains, the list is reloaded explicitly before the state
    // is read again, which must now be sent.
    list->reloadList();
    EXPECT_EQ(cell(list, 0)->lbZT()->text(), ChuanshuList::SentText);
}
