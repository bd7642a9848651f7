/*
 * Shows each stored tip-off from ComplainsStore as a table row with its send state, picture count
 * and progress, and lets the reader delete one, clear them all, or open one in the tip-off form.
 * reloadList is the refresh: it copies the store's list into m_dataSource and reloads the table,
 * and both delete and clear end in it. A row delete starts from a context menu event on a cell,
 * caught by this controller's event filter, which reads the row from a property that cellForRow
 * sets. Clearing runs the store's clearAll on a background queue, then returns to the main queue
 * to update the progress box and the list.
 */
#include "participation/ChuanshuList.h"

#include "participation/ComplainsPictureFiles.h"
#include "participation/ComplainsProgress.h"
#include "participation/ComplainsSender.h"
#include "participation/ComplainsStore.h"
#include "participation/ComplainsViewController.h"
#include "participation/ShangchuanCell.h"
#include "platform/controllers/ActionSheet.h"
#include "platform/controllers/AlertView.h"
#include "platform/controllers/NavigationController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "shell/QHSliderViewController.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QProgressBar>

// Registers ChuanshuList with ClassRegistry during static initialisation.
static const ClassRegistry::Registration<ChuanshuList> registrationChuanshuList;

namespace {
constexpr int kListTopBar = 64;
// Dynamic property name that carries a cell's current row from cellForRow to the event filter.
const char *const kRowProperty = "chuanshuRow";
}

ChuanshuList::ChuanshuList(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("传输列表"));
}

void ChuanshuList::viewDidLoad()
{
    QWidget *v = view();
    const int w = v->width();
    auto *bar = new QWidget(v);
    bar->setGeometry(0, 0, w, kListTopBar);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("background: rgb(249,249,249);"));
    auto *backButton = new Button(bar);
    const QPixmap picture = Images::named(QStringLiteral("icon_a15"));
    backButton->setImage(picture);
    // A null picture falls back to a height of 24 points.
    backButton->setGeometry(0, 30, 45, picture.isNull() ? 24 : Images::pointSize(picture).height());
    HitArea::extend(backButton);
    connect(backButton, &Button::clicked, this, &ChuanshuList::back);
    DesktopInput::markBack(backButton);
    auto *heading = new Label(bar);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(QStringLiteral("传输列表"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(Fonts::boldSystem(18));
    heading->setGeometry(80, 20, w - 160, 44);
    auto *clearButton = new Button(bar);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    clearButton->setTitle(QStringLiteral("清空"));
    clearButton->setTitleColor(QColor(200, 30, 30));
    clearButton->setTitleFont(Fonts::system(15));
    clearButton->setGeometry(w - 60, 27, 55, 34);
    HitArea::extend(clearButton);
    connect(clearButton, &Button::clicked, this, &ChuanshuList::clearAllComplainsList);
    // Part of the layout; the list leaves it empty.
    m_taskCount = new Label(bar);
    m_taskCount->hide();

    m_table = new TableView(TableView::Style::Plain, v);
    m_table->setGeometry(0, kListTopBar, w, v->height() - kListTopBar);
    // The same fixed height is also returned by heightForRow.
    m_table->setRowHeight(ShangchuanCell::Height);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // Loads the rows now that the table exists; reloadList skips the table reload while there is
    // no table.
    reloadList();
}

void ChuanshuList::viewWillAppear(bool)
{
    // The list draws its own top bar, so the shared bar is hidden. back shows it again before
    // popping.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void ChuanshuList::reloadList()
{
    // Takes a full copy each time, and rows are addressed by index into that copy.
    m_dataSource = ComplainsStore::allContributions();
    if (m_table)
        m_table->reloadData();
}

int ChuanshuList::numberOfRows(TableView *, int) { return int(m_dataSource.size()); }

int ChuanshuList::heightForRow(TableView *, const IndexPath &) { return ShangchuanCell::Height; }

QString ChuanshuList::stateText(const Contribution &c)
{
    // Order matters: a stored sent state wins over an active send, and anything else counts as not
    // sent.
    if (TextNumbers::leadingInt(c.uploadState.value_or(QString())) == 1)
        return SentText;
    if (c.cId && ComplainsSender::isSending(*c.cId))
        return SendingText;
    return NotSentText;
}

void ChuanshuList::fillCell(ShangchuanCell *cell, const Contribution &c)
{
    // No tasks marks a text tip-off, with no thumbnail and no file count.
    const QList<ContributionTask> tasks = ComplainsStore::tasksOf(c.cId);
    cell->lbTitle()->setText(c.title.value_or(QString()));
    cell->lbId()->setText(tasks.isEmpty() ? QStringLiteral("文字投诉") : QStringLiteral("图片投诉"));
    cell->lbZT()->setText(stateText(c));
    QPixmap thumb;
    if (!tasks.isEmpty())
        if (const auto path = ComplainsPictureFiles::resolve(tasks.first().filepath))
            thumb = QPixmap(ComplainsPictureFiles::smallCopyPath(*path));
    cell->Img()->setImage(thumb);
    cell->Img()->setVisible(!tasks.isEmpty());
    const bool sent = stateText(c) == SentText;
    int uploaded = 0;
    for (const ContributionTask &task : tasks)
        uploaded += TextNumbers::leadingInt(task.uploadstate.value_or(QString())) != 0 ? 1 : 0;
    cell->lbFile()->setText(tasks.isEmpty() ? QString() : QStringLiteral("图片 %1/%2").arg(uploaded).arg(tasks.size()));
    // A sent tip-off shows 100 whatever its tasks. Otherwise the value is the uploaded share in
    // whole percent, e.g. 2 of 3 gives 66, and 0 when there are no tasks.
    const int percent = sent ? 100 : (tasks.isEmpty() ? 0 : uploaded * 100 / int(tasks.size()));
    cell->proView()->setValue(percent);
}

TableViewCell *ChuanshuList::cellForRow(TableView *table, const IndexPath &index)
{
    auto *cell = qobject_cast<ShangchuanCell *>(table->dequeueReusableCell(ShangchuanCell::Identifier));
    if (!cell) {
        cell = new ShangchuanCell;
        // Only new cells get the filter installed; reused cells already have it.
        cell->installEventFilter(this);
    }
    // Reused cells move between rows, so the row property is rewritten on each fill.
    cell->setProperty(kRowProperty, index.row);
    // value() gives a default Contribution for a row out of range.
    fillCell(cell, m_dataSource.value(index.row));
    return cell;
}

bool ChuanshuList::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop's swipe: the row's context action.
    if (event->type() == QEvent::ContextMenu && qobject_cast<ShangchuanCell *>(watched)) {
        // Consuming the event stops any other context menu from appearing.
        askDelete(watched->property(kRowProperty).toInt());
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void ChuanshuList::askDelete(int row)
{
    if (row < 0 || row >= m_dataSource.size())
        return;
    const QString cId = m_dataSource.at(row).cId.value_or(QString());
    const QString rowId = m_dataSource.at(row)._id.value_or(QString());
    auto *sheet = new ActionSheet(QString(), QStringLiteral("取消"), QStringLiteral("删除"), {});
    QPointer<ChuanshuList> self(this);
    connect(sheet, &ActionSheet::clicked, this, [self, sheet, rowId](int index) {
        // Every button except the destructive one is ignored.
        if (!self || index != sheet->destructiveButtonIndex())
            return;
        // The rows may have been reloaded meanwhile: delete the one that was asked about.
        for (int i = 0; i < self->m_dataSource.size(); ++i)
            if (self->m_dataSource.at(i)._id.value_or(QString()) == rowId)
                self->commitDelete(i);
    });
    sheet->showIn(view());
}

void ChuanshuList::commitDelete(int row)
{
    if (row < 0 || row >= m_dataSource.size())
        return;
    // Deletes through the store, then reloads, which renumbers the rows.
    ComplainsStore::deleteContribution(m_dataSource.at(row));
    reloadList();
}

void ChuanshuList::clearAllComplainsList()
{
    auto *alert = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("是否确定清空爆料所有信息"),
                                QStringLiteral("取消"), {QStringLiteral("清空")});
    alert->setTag(kClearAlertTag);
    QPointer<ChuanshuList> self(this);
    connect(alert, &AlertView::clicked, this, [self, alert](int index) {
        // Any button other than index 0, the cancel, clears; the tag check ties the reply to this
        // alert.
        if (self && alert->tag() == kClearAlertTag && index != 0)
            self->clear();
    });
    alert->show(view());
}

void ChuanshuList::clear()
{
    ComplainsProgress *progress = ComplainsProgress::show(view(), QStringLiteral("正在清除数据..."));
    QPointer<ChuanshuList> self(this);
    QPointer<ComplainsProgress> box(progress);
    // clearAll runs on a background queue, and widgets are touched only in the main-queue step.
    Dispatch::global([self, box] {
        ComplainsStore::clearAll();
        Dispatch::main([self, box] {
            // The list and the box are checked separately, as either may be gone by then.
            if (!self)
                return;
            if (box) {
                box->setText(QStringLiteral("清除完成"));
                // The box hides kClearDoneHideMs (500 ms) after showing the finished text.
                box->hideAfter(kClearDoneHideMs);
            }
            self->reloadList();
        });
    });
}

void ChuanshuList::didSelectRow(TableView *table, const IndexPath &index)
{
    table->deselectRow(index, true);
    if (index.row < 0 || index.row >= m_dataSource.size())
        return;
    auto *form = new ComplainsViewController;
    form->setContribution(m_dataSource.at(index.row));
    // The slider's navigation controller is preferred, with this controller's own as the fallback.
    // With neither, the form is released instead of pushed.
    NavigationController *nav = QHSliderViewController::sharedSliderController()->navigationController();
    if (!nav)
        nav = navigationController();
    if (nav)
        nav->pushViewController(form, true);
    else
        form->deleteLater();
}

void ChuanshuList::back()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Shows the shared bar again before popping, unlike BackHome, which keeps it hidden.
    nav->setNavigationBarHidden(false);
    nav->popViewControllerAnimated(true);
}

void ChuanshuList::BackHome()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    nav->setNavigationBarHidden(true);
    nav->popViewControllerAnimated(true);
}
