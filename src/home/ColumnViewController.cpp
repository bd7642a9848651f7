/*
 * Runs the column editor. It shows two chip sections, the shown columns (section 0) and the
 * optional ones (section 1), each kept as a list of titles beside a list of NewsColumn records
 * loaded from DBUtils. Tapping opens a shown column or adds an optional one; in sort mode, tapping
 * removes a shown column. Add and remove store the record first, fly a ColumnChipLabel between
 * slots, and then settle the lists and reload. In sort mode a pan or Ctrl+arrow reorders the shown
 * columns, rewriting the stored table on each move. Closing posts notifications that report
 * whether anything was edited.
 */
#include "home/ColumnViewController.h"

#include "DBHelper/DBUtils.h"
#include "home/ColumnChipLabel.h"
#include "home/ColumnReusableView.h"
#include "home/HomePictures.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ShownText.h"
#include "platform/core/TextNumbers.h"
#include "platform/desktop/Accessible.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/KeyFocus.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FilledView.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/HitArea.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PanGestureRecognizer.h"
#include "platform/widgets/Screen.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"

#include <QKeyEvent>
#include <QPointer>

static const ClassRegistry::Registration<ColumnViewController> registrationColumnViewController;

namespace {

// A column's title as the editor's chips show it.
QString editorTitleOf(const NewsColumn &column) { return ShownText::bounded(column.title); }

// Both notifications may be posted, the "added" one first; NotificationChangeLanmu carries the
// classid under "ClassID".
void postColumnNotifications(bool edited, const std::optional<QString> &changedClassid)
{
    NotificationCenter &center = NotificationCenter::instance();
    if (edited)
        center.post(QStringLiteral("NotificationAddLanmu"));
    if (changedClassid)
        center.post(QStringLiteral("NotificationChangeLanmu"), nullptr,
                    QVariantMap{{QStringLiteral("ClassID"), *changedClassid}});
}

}

ColumnViewController::ColumnViewController(QObject *parent) : ViewController(parent) {}

ColumnViewController::~ColumnViewController() = default;

// A column is fixed only when both flag and subscribe start with 1. Fixed columns cannot be
// removed, dragged, moved by keys or used as a landing slot.
bool ColumnViewController::isFixed(const NewsColumn &column)
{
    return TextNumbers::leadingInt(column.flag.value_or(QString())) == 1
           && TextNumbers::leadingInt(column.subscribe.value_or(QString())) == 1;
}

// --- View -------------------------------------------------------------------------------------

void ColumnViewController::loadView()
{
    auto *root = new QWidget;
    root->resize(Screen::width(), Screen::height());
    fillBackground(root, Qt::white);
    setView(root);
}

void ColumnViewController::viewDidLoad()
{
    // m_selectedArray[i] is the title of m_selectedColArray[i], and the same pairing holds for the
    // optional lists. Only during an addition's flight does m_optionalArray hold one title more
    // than m_optionalColArray.
    m_selectedColArray = DBUtils::getSubcenterNewsColumnLists();
    for (const NewsColumn &c : std::as_const(m_selectedColArray))
        m_selectedArray << editorTitleOf(c);
    m_optionalColArray = DBUtils::getNoSubcenterNewsColumnLists();
    for (const NewsColumn &c : std::as_const(m_optionalColArray))
        m_optionalArray << editorTitleOf(c);

    QWidget *root = view();
    const int w = root->width();
    auto *bar = new QWidget(root);
    bar->setGeometry(0, 0, w, BarHeight);
    fillBackground(bar, QColor(249, 249, 249));
    const QPixmap close = Images::named(QStringLiteral("webview_4"));
    m_closeButton = new Button(bar);
    m_closeButton->setGeometry(QRect(QPoint(w - 50, 30), Images::pointSize(close)));
    m_closeButton->setImage(close);
    Accessible::setName(m_closeButton, QStringLiteral("关闭"));
    DesktopInput::markClose(m_closeButton);
    m_closeButton->setTitleColor(Qt::white);
    connect(m_closeButton, &Button::clicked, this, &ColumnViewController::Back);
    DesktopInput::markBack(m_closeButton);
    HitArea::extend(m_closeButton); // its picture is smaller than a finger
    auto *title = new Label(bar);
    title->setGeometry(60, 22, w - 120, 35);
    title->setFont(Fonts::system(16));
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(QColor(231, 0, 18));
    title->setText(Title);
    setProperty("qiyuBarTitle", Title); // what a screen reader says as the editor opens
    auto *line = new ImageView(HomePictures::named(QStringLiteral("topline")), bar);
    line->setGeometry(0, BarHeight - 1, w, 1);

    auto *layout = new FlowLayout;
    // Four chips per row. For example, width 375 gives (375 − 50) / 4 = 81, and 4 × 81 + 3 gaps of
    // 10 + 2 insets of 10 = 374 fits.
    layout->itemSize = QSize((w - 50) / 4, 30);
    layout->sectionInset = QMargins(10, 10, 10, 10);
    layout->lineSpacing = 10;
    layout->itemSpacing = 10;
    // 40 and 30 match the heights viewForHeader gives the two headers.
    layout->headerSize = [w](int section) { return QSize(w, section == 0 ? 40 : 30); };
    m_collectionView = new CollectionView(layout, root);
    m_collectionView->setGeometry(0, BarHeight, w, root->height() - BarHeight);
    m_collectionView->setBackgroundColor(Qt::white);
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setDataSource(this);

    // One drag recognizer for the whole collection: in sort mode it takes a drag that starts on
    // a movable shown column; anything else is left to the collection's scrolling.
    m_pan = new PanGestureRecognizer(m_collectionView->contentWidget());
    m_pan->setShouldBegin([this](GestureRecognizer *g) {
        // No drag starts outside sort mode or while a chip is flying.
        if (!m_isSort || m_flying)
            return false;
        const auto ip = m_collectionView->indexPathForItemAt(g->startLocationIn(m_collectionView->contentWidget()).toPoint());
        // Only a shown, non-fixed column can be picked up; a drag starting anywhere else scrolls.
        return ip && ip->section == 0 && ip->row < m_selectedColArray.size() && !isFixed(m_selectedColArray.at(ip->row));
    });
    connect(m_pan, &GestureRecognizer::stateChanged, this, &ColumnViewController::sortItem);
    // The keyboard's drag: in sort mode Ctrl+← and Ctrl+→ move the focused shown column.
    DesktopInput::setKeys(root, [this](QKeyEvent *key) {
        // The keypad flag is masked off so keypad arrows work, but any other modifier besides Ctrl
        // rejects the key.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier
            || (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right))
            return false;
        // The return value tells DesktopInput whether the key was used.
        return moveFocusedColumn(key->key() == Qt::Key_Right ? 1 : -1);
    });
    m_collectionView->reloadData();
}

void ColumnViewController::teardown()
{
    // Detaching the data source stops the collection from calling back into a controller that is
    // going away.
    if (m_collectionView)
        m_collectionView->setDataSource(nullptr);
}

QWidget *ColumnViewController::headerView(int section) const
{
    if (!m_collectionView)
        return nullptr;
    // Headers are found by their reuse identifier among the content's direct children; nullptr
    // when none has been built yet.
    for (auto *header : m_collectionView->contentWidget()->findChildren<ColumnReusableView *>(Qt::FindDirectChildrenOnly))
        if (header->reuseIdentifier()
            == (section == 0 ? QStringLiteral("ColumnReusableViewOne") : QStringLiteral("ColumnReusableViewTwo")))
            return header;
    return nullptr;
}

// --- Collection -------------------------------------------------------------------------------

int ColumnViewController::numberOfSections(CollectionView *) { return 2; }

int ColumnViewController::numberOfItems(CollectionView *, int section)
{
    return int(section == 0 ? m_selectedArray.size() : m_optionalArray.size());
}

CollectionViewCell *ColumnViewController::cellForItem(CollectionView *view, const IndexPath &index)
{
    // static_cast is used on the assumption that only CoclumnCollectionViewCell is pooled under
    // this identifier.
    auto *cell = static_cast<CoclumnCollectionViewCell *>(view->dequeueReusableCell(CoclumnCollectionViewCell::ReuseIdentifier));
    if (!cell)
        cell = new CoclumnCollectionViewCell;
    // The cell is sized before configure because configCell derives the corner radius from
    // height().
    cell->resize(view->layout()->frameForItem(index).size());
    configure(cell, index);
    return cell;
}

void ColumnViewController::configure(CoclumnCollectionViewCell *cell, const IndexPath &index)
{
    // Reused cells are reset first, so a chip that was once a shown, non-fixed column keeps
    // neither the delegate nor the badge.
    cell->deleteDelegate = nullptr;
    cell->deleteButton()->hide();
    // A reader hears each column with its state; Enter and Space do what a tap does (open, remove
    // in sort mode, add), the badge being the chip's own.
    Accessible::setPartOf(cell->deleteButton(), cell);
    if (index.section == 1) {
        cell->configCell(m_optionalArray, index);
        // The optional slot whose title is flying up stays empty until finishAddition.
        cell->contentLabel()->setVisible(m_hiddenOptional != index.row);
        Accessible::setName(cell, QStringLiteral("%1，可添加").arg(m_optionalArray.value(index.row)));
        Accessible::setDescription(cell, QString());
        return;
    }
    cell->configCell(m_selectedArray, index);
    const NewsColumn &column = m_selectedColArray.at(index.row);
    // The accessible name includes the 1-based position: row 1 reads "第 2 个".
    const QString place = QStringLiteral("%1，第 %2 个，已选栏目").arg(m_selectedArray.value(index.row)).arg(index.row + 1);
    if (isFixed(column)) {
        cell->contentLabel()->setTextColor(QColor(214, 39, 48));
        // Fixed chips are drawn in red without a border, and they get no badge or delegate because
        // the method returns before those are set.
        cell->contentLabel()->setChipBorder(0, Qt::transparent);
        Accessible::setName(cell, place + QStringLiteral("，固定"));
        Accessible::setDescription(cell, QString());
        return;
    }
    Accessible::setName(cell, place);
    // The move-keys hint is announced only in sort mode, when Ctrl+arrows apply.
    Accessible::setDescription(cell, m_isSort ? MoveKeysText : QString());
    cell->deleteDelegate = this;
    cell->deleteButton()->setVisible(m_isSort);
    // The badge sits on the chip's corner: its place reaches into the gaps around the chip.
    HitArea::extend(cell->deleteButton(), m_collectionView->contentWidget());
    // During an addition the last shown slot, where the chip will land, stays blank.
    const bool last = index.row == m_selectedArray.size() - 1;
    // The dragged column's own chip is hidden, and the drag label stands in for it.
    const bool dragged = m_dragClassid && column.classid == m_dragClassid;
    cell->contentLabel()->setVisible(!(last && m_lastIsHidden) && !dragged);
}

// Reconfigures visible shown cells only; off-screen rows are set up when they are dequeued.
void ColumnViewController::refreshShownCells()
{
    // In place: the cell under the finger must stay where it is while the drag goes on.
    for (int i = 0; i < m_selectedArray.size(); ++i)
        if (auto *cell = static_cast<CoclumnCollectionViewCell *>(m_collectionView->cellForItem({0, i})))
            configure(cell, {0, i});
}

QWidget *ColumnViewController::viewForHeader(CollectionView *view, int section)
{
    const int w = view->width();
    if (section == 0) {
        // Headers are built fresh on each reload, so the button's selected state and title follow
        // m_isSort.
        auto *header = new ColumnReusableView(QStringLiteral("ColumnReusableViewOne"), w, 40);
        fillBackground(header, Qt::white);
        header->setButtonHidden(false);
        header->clickButton()->setSelected(m_isSort);
        header->titleLabel()->setText(m_isSort ? QStringLiteral("已选栏目/拖动排序") : QStringLiteral("已选栏目"));
        // The header holds a QPointer, so a click that arrives after the controller is destroyed
        // does nothing.
        QPointer<ColumnViewController> self(this);
        header->clickWithBlock([self](bool selected) {
            if (self)
                self->setSort(selected);
        });
        return header;
    }
    auto *header = new ColumnReusableView(QStringLiteral("ColumnReusableViewTwo"), w, 30);
    fillBackground(header, QColor(240, 240, 240));
    header->setButtonHidden(true);
    header->titleLabel()->setText(QStringLiteral("点击添加更多栏目"));
    return header;
}

void ColumnViewController::setSort(bool sort)
{
    // The full reload refreshes badges, descriptions and the header button for the new mode.
    m_isSort = sort;
    if (m_collectionView)
        m_collectionView->reloadData();
}

void ColumnViewController::didSelectItem(CollectionView *, const IndexPath &index)
{
    // A column in flight finishes its move first.
    if (m_flying || m_dragClassid)
        return;
    if (index.section == 1) {
        addColumn(index.row);
        return;
    }
    if (index.row < 0 || index.row >= m_selectedColArray.size())
        return;
    if (!m_isSort) {
        openColumn(index.row);
        return;
    }
    // In sort mode a tap on a fixed column does nothing.
    if (!isFixed(m_selectedColArray.at(index.row)))
        removeColumn(index.row);
}

void ColumnViewController::deleteItemWithIndexPath(const IndexPath &indexPath)
{
    // The badge reaches this method through the delegate, not through didSelectItem, so the same
    // in-flight, range and fixed checks are repeated here.
    if (m_flying || m_dragClassid || indexPath.section != 0 || indexPath.row < 0
        || indexPath.row >= m_selectedColArray.size() || isFixed(m_selectedColArray.at(indexPath.row)))
        return;
    removeColumn(indexPath.row);
}

// --- Open and close ---------------------------------------------------------------------------

void ColumnViewController::openColumn(int row)
{
    const bool edited = m_isEdit;
    // The optional is always set here, with an empty string when the record has no classid, so the
    // change notification is always posted.
    const std::optional<QString> classid = m_selectedColArray.at(row).classid.value_or(QString());
    // The editor is gone when the completion runs: it takes only values.
    dismissViewController(true, [edited, classid] { postColumnNotifications(edited, classid); });
}

void ColumnViewController::Back()
{
    const bool edited = m_isEdit;
    QWidget *root = view();
    QWidget *window = root->window();
    // The editor leaves at once; a picture of it is revealed away over 0.5 s, downwards.
    if (window && window != root) {
        // The snapshot is taken only when the view sits inside a larger window; otherwise no slide
        // is shown.
        auto *picture = new ImageView(root->grab(), window);
        picture->setGeometry(QRect(root->mapTo(window, QPoint(0, 0)), root->size()));
        picture->show();
        picture->raise();
        QPointer<ImageView> guard(picture);
        // The picture slides down by its own height over CloseMs and is deleted once the animation
        // finishes.
        Animator::animate(CloseMs, picture, "y", picture->y() + picture->height(), [guard](bool) {
            if (guard)
                guard->deleteLater();
        }, Animator::Curve::EaseInOut);
    }
    // Back only reports whether something was edited; it carries no column change.
    dismissViewController(false, [edited] { postColumnNotifications(edited, std::nullopt); });
}

// --- Removal and addition ---------------------------------------------------------------------

ColumnChipLabel *ColumnViewController::flyingLabel(const QRect &from, const QString &title)
{
    // Any earlier flying label is removed first; a null QPointer makes this delete a no-op.
    delete m_animationLabel.data();
    auto *label = new ColumnChipLabel(m_collectionView->contentWidget());
    label->setGeometry(from);
    label->setCornerRadius(from.height() / 2.0);
    label->setText(title);
    label->show();
    label->raise();
    m_animationLabel = label;
    return label;
}

void ColumnViewController::removeColumn(int row)
{
    // The shown list never shrinks below MinimumShown; at the floor the reader gets a toast and
    // nothing changes.
    if (m_selectedArray.size() <= MinimumShown) {
        ApplicationUtils::showToast(view(), MinimumText);
        return;
    }
    m_isEdit = true;
    // Stored now: the flight only shows the move, and the editor may be closed before it lands.
    DBUtils::updateNewsColumnItemByClassid(m_selectedColArray[row]); // now optional
    CollectionViewLayout *layout = m_collectionView->layout();
    ColumnChipLabel *label = flyingLabel(layout->frameForItem({0, row}), m_selectedArray.at(row));
    // With no optional slot to fly to, the removal settles at once, and finishRemoval deletes the
    // label.
    if (m_optionalArray.isEmpty()) {
        finishRemoval(row);
        return;
    }
    m_flying = true;
    // The target is the first optional slot, because finishRemoval prepends there.
    const QRect target = layout->frameForItem({1, 0});
    QRect end = label->geometry();
    // The label keeps its size, and only its centre travels.
    end.moveCenter(target.center());
    QPointer<ColumnViewController> self(this);
    // If the controller is gone when the flight ends, the lists are never settled; the store was
    // already updated.
    Animator::animate(FlightMs, label, "geometry", end, [self, row](bool) {
        if (self)
            self->finishRemoval(row);
    });
}

void ColumnViewController::finishRemoval(int row)
{
    m_flying = false;
    delete m_animationLabel.data();
    if (row < 0 || row >= m_selectedColArray.size())
        return;
    // The record is copied before removal so it can be prepended to the optional list.
    const NewsColumn column = m_selectedColArray.at(row);
    m_optionalArray.prepend(m_selectedArray.at(row));
    m_optionalColArray.prepend(column);
    m_selectedArray.removeAt(row);
    m_selectedColArray.removeAt(row);
    m_collectionView->reloadData();
}

void ColumnViewController::addColumn(int row)
{
    if (row < 0 || row >= m_optionalColArray.size() || row >= m_optionalArray.size())
        return;
    m_isEdit = true;
    // The order matters. The record moves at once and the reload adds a hidden last shown chip,
    // while m_optionalArray keeps its title so section 1 keeps its count and layout during the
    // flight. For example, with 5 optional columns and row 2 tapped, section 1 still shows 5 slots
    // with slot 2 blank.
    m_lastIsHidden = true;
    m_hiddenOptional = row;
    NewsColumn column = m_optionalColArray.takeAt(row); // the title stays until the flight ends
    DBUtils::updateNewsColumnItemByClassid(column);    // now shown, stored before it flies
    m_selectedArray << m_optionalArray.at(row);
    m_selectedColArray << column;
    m_collectionView->reloadData();

    CollectionViewLayout *layout = m_collectionView->layout();
    ColumnChipLabel *label = flyingLabel(layout->frameForItem({1, row}), m_optionalArray.at(row));
    m_flying = true;
    QRect end = label->geometry();
    // The label lands on the new last shown slot, the one left blank.
    end.moveCenter(layout->frameForItem({0, int(m_selectedArray.size()) - 1}).center());
    QPointer<ColumnViewController> self(this);
    Animator::animate(FlightMs, label, "geometry", end, [self, row](bool) {
        if (self)
            self->finishAddition(row);
    });
}

void ColumnViewController::finishAddition(int row)
{
    m_flying = false;
    m_lastIsHidden = false;
    m_hiddenOptional.reset();
    delete m_animationLabel.data();
    // Only now does the optional title list drop the title, bringing both optional lists back into
    // step.
    if (row >= 0 && row < m_optionalArray.size())
        m_optionalArray.removeAt(row);
    m_collectionView->reloadData();
}

// --- Drag to reorder --------------------------------------------------------------------------

void ColumnViewController::sortItem(GestureRecognizer::State state)
{
    if (!m_isSort || !m_pan || !m_collectionView)
        return;
    // Any drag counts as a change, also one that lands nowhere.
    m_isEdit = true;
    CollectionViewLayout *layout = m_collectionView->layout();
    QWidget *content = m_collectionView->contentWidget();

    if (state == GestureRecognizer::State::Began) {
        const auto start = m_collectionView->indexPathForItemAt(m_pan->startLocationIn(content).toPoint());
        if (!start || start->section != 0 || start->row >= m_selectedColArray.size())
            return;
        // Landing slots are the non-fixed shown columns, with frames taken once at the start of
        // the drag; later moves test against these saved positions.
        m_cellAttributesArray.clear();
        for (int i = 0; i < m_selectedColArray.size(); ++i)
            if (!isFixed(m_selectedColArray.at(i)))
                m_cellAttributesArray.append({IndexPath{0, i}, layout->frameForItem({0, i})});
        const QRect slot = layout->frameForItem(*start);
        // The dragged column is tracked by classid because its row changes as it passes other
        // columns.
        m_dragClassid = m_selectedColArray.at(start->row).classid.value_or(QString());
        m_dragCentre = QRectF(slot).center();
        delete m_dragLabel.data();
        m_dragLabel = new ColumnChipLabel(content);
        m_dragLabel->setGeometry(slot);
        m_dragLabel->setCornerRadius(slot.height() / 2.0);
        m_dragLabel->setText(m_selectedArray.at(start->row));
        m_dragLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dragLabel->show();
        m_dragLabel->raise();
        // The reconfigure hides the dragged column's chip, since the floating label now stands for
        // it.
        refreshShownCells();
    }
    if (!m_dragClassid)
        return;

    // Finds the dragged column's row again on every update.
    int current = -1;
    for (int i = 0; i < m_selectedColArray.size(); ++i)
        if (m_selectedColArray.at(i).classid == m_dragClassid)
            current = i;
    // When the column is no longer among the shown ones, the drag ends.
    if (current < 0) {
        endDrag();
        return;
    }

    // The translation is reset after each use, so each update adds only the movement since the
    // last one.
    m_dragCentre += m_pan->translation();
    m_pan->setTranslation(QPointF());
    if (m_dragLabel) {
        QRectF frame(m_dragLabel->geometry());
        frame.moveCenter(m_dragCentre);
        m_dragLabel->setGeometry(frame.toRect());
    }

    // A slot is entered when the label's centre falls inside a square of side LandingSquare around
    // the slot's centre; the right and bottom edges are excluded.
    const int half = LandingSquare / 2;
    for (const SlotAttributes &slot : std::as_const(m_cellAttributesArray)) {
        const QPointF c = QRectF(slot.frame).center();
        const bool inside = m_dragCentre.x() >= c.x() - half && m_dragCentre.x() < c.x() + half
                            && m_dragCentre.y() >= c.y() - half && m_dragCentre.y() < c.y() + half;
        // The dragged column's own slot is skipped, and the first other slot that matches wins.
        if (!inside || slot.indexPath.row == current)
            continue;
        moveShownColumn(current, slot.indexPath.row);
        rewriteColumnTable();
        refreshShownCells();
        break;
    }

    // The drag ends on release, cancel or failure, after the last move has been applied.
    if (state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled
        || state == GestureRecognizer::State::Failed)
        endDrag(); // the column settles in its current slot
}

void ColumnViewController::endDrag()
{
    // Clearing the classid lets configure show every chip again on the reload.
    m_dragClassid.reset();
    delete m_dragLabel.data();
    m_cellAttributesArray.clear();
    if (m_collectionView)
        m_collectionView->reloadData();
}

bool ColumnViewController::moveFocusedColumn(int step)
{
    QWidget *window = view()->window();
    // Only a focused chip cell can be moved; any other focus leaves the key unused.
    auto *cell = qobject_cast<CoclumnCollectionViewCell *>(window ? window->focusWidget() : nullptr);
    const auto at = cell && m_collectionView ? m_collectionView->indexPathForCell(cell) : std::nullopt;
    if (!at || at->section != 0 || !m_isSort || m_flying || m_dragClassid || at->row >= m_selectedColArray.size()
        || isFixed(m_selectedColArray.at(at->row)))
        return false;
    // To the next slot a dragged column may land on; at the end of the shown ones it stays.
    int to = at->row + step;
    // Fixed columns are skipped. For example, from row 3 moving left past a fixed row 2 lands on
    // row 1. If only fixed columns lie that way, the key is used but nothing moves.
    while (to >= 0 && to < m_selectedColArray.size() && isFixed(m_selectedColArray.at(to)))
        to += step;
    if (to < 0 || to >= m_selectedColArray.size())
        return true;
    m_isEdit = true;
    moveShownColumn(at->row, to);
    rewriteColumnTable();
    // moveItem keeps the cell widget, so keyboard focus can follow it to its new slot.
    m_collectionView->moveItem(*at, {0, to});
    refreshShownCells(); // the focused chip says its new place
    if (CollectionViewCell *moved = m_collectionView->cellForItem({0, to}))
        KeyFocus::focusByKeyboard(moved);
    return true;
}

void ColumnViewController::moveShownColumn(int from, int to)
{
    // The same row, or a row out of range, leaves both lists untouched.
    if (from == to || from < 0 || to < 0 || from >= m_selectedColArray.size() || to >= m_selectedColArray.size())
        return;
    m_selectedArray.move(from, to);
    m_selectedColArray.move(from, to);
}

void ColumnViewController::rewriteColumnTable()
{
    // Shown columns first, then the optional ones, each at its position.
    QList<NewsColumn> all = m_selectedColArray + m_optionalColArray;
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i].orders = i;
    // When the store refuses the write, the in-memory orders keep their old values while the lists
    // keep their new sequence.
    if (!DBUtils::sharedManager()->replaceNewsColumns(all))
        return;
    for (qsizetype i = 0; i < m_selectedColArray.size(); ++i)
        m_selectedColArray[i].orders = i;
    // The optional orders continue after the shown ones, matching what was just stored.
    for (qsizetype i = 0; i < m_optionalColArray.size(); ++i)
        m_optionalColArray[i].orders = m_selectedColArray.size() + i;
}
