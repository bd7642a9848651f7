#pragma once

#include "home/CoclumnCollectionViewCell.h"
#include "home/ColumnChipLabel.h"
#include "net/models/NewsColumn.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CollectionView.h"
#include "platform/widgets/GestureRecognizer.h"
#include "platform/widgets/PanGestureRecognizer.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

// The column editor "栏目订阅", presented by the news home's add button: the shown columns
// (the column table's rows with `subscribe` "1") and the optional ones in two sections. A tap on
// an optional column adds it at the end of the shown ones; in sort mode a tap or the badge
// moves a shown column to the head of the optional ones (at least five stay), and a drag moves
// it among the shown ones. Fixed columns (`flag` 1) neither move nor take a dragged column.
// Every change is written when the reader makes it (a flight only shows it); the home hears of
// it only after the editor has gone. By keys: each chip is a stop named with its column's state
// ("要闻，第 2 个，已选栏目"), Enter and Space do what a tap does, and in sort mode Ctrl+← and Ctrl+→
// move the focused shown column one landing slot, as a drag does.
//
// The table is kept matched to the editor: adds and removals write their row by `classid`, and
// a landing rewrites the whole table in one transaction in the new order with `orders` set to
// each column's position, so the order also holds at the next start.
class ColumnViewController : public ViewController, public CollectionViewDataSource, public DeleteDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 64;
    static constexpr int FlightMs = 700;
    static constexpr int CloseMs = 500;
    static constexpr int MinimumShown = 5;
    // A dragged column lands when its centre comes within this square around a slot's centre.
    static constexpr int LandingSquare = 12;
    static inline const QString Title = QStringLiteral("栏目订阅");
    static inline const QString MinimumText = QStringLiteral("最少保存5个栏目");
    // What a reader is told of a movable shown column in sort mode.
    static inline const QString MoveKeysText = QStringLiteral("Ctrl+←、Ctrl+→ 移动位置");

    explicit ColumnViewController(QObject *parent = nullptr);
    ~ColumnViewController() override;

    const QStringList &selectedArray() const { return m_selectedArray; }
    const QList<NewsColumn> &selectedColArray() const { return m_selectedColArray; }
    const QStringList &optionalArray() const { return m_optionalArray; }
    const QList<NewsColumn> &optionalColArray() const { return m_optionalColArray; }
    CollectionView *collectionView() const { return m_collectionView; }
    PanGestureRecognizer *dragRecognizer() const { return m_pan; }
    Button *closeButton() const { return m_closeButton; }
    ColumnChipLabel *animationLabel() const { return m_animationLabel; }
    bool isSort() const { return m_isSort; }
    bool isEdit() const { return m_isEdit; }
    bool isFlying() const { return m_flying; }
    // The header of a section while it is in view.
    QWidget *headerView(int section) const;

    static bool isFixed(const NewsColumn &column);

    // The actions: the header button, the close button, the badge, a tap on a slot.
    void setSort(bool sort);
    void Back();
    void deleteItemWithIndexPath(const IndexPath &indexPath) override;
    void didSelectItem(CollectionView *view, const IndexPath &index) override;

    int numberOfSections(CollectionView *view) override;
    int numberOfItems(CollectionView *view, int section) override;
    CollectionViewCell *cellForItem(CollectionView *view, const IndexPath &index) override;
    QWidget *viewForHeader(CollectionView *view, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void teardown() override;

private:
    struct SlotAttributes {
        IndexPath indexPath;
        QRect frame;
    };
    void openColumn(int row);
    void removeColumn(int row);
    void finishRemoval(int row);
    void addColumn(int row);
    void finishAddition(int row);
    void sortItem(GestureRecognizer::State state);
    // Ctrl+← (-1) or Ctrl+→ (1) on a shown column in sort mode; whether the key was the editor's.
    bool moveFocusedColumn(int step);
    void moveShownColumn(int from, int to);
    void rewriteColumnTable();
    ColumnChipLabel *flyingLabel(const QRect &from, const QString &title);
    void endDrag();
    void configure(CoclumnCollectionViewCell *cell, const IndexPath &index);
    void refreshShownCells();

    QStringList m_selectedArray;
    QList<NewsColumn> m_selectedColArray;
    QStringList m_optionalArray;
    QList<NewsColumn> m_optionalColArray;
    QList<SlotAttributes> m_cellAttributesArray;
    QPointer<CollectionView> m_collectionView;
    QPointer<ColumnChipLabel> m_animationLabel;
    QPointer<Button> m_closeButton;
    QPointer<PanGestureRecognizer> m_pan;
    bool m_isSort = false;
    bool m_lastIsHidden = false;
    bool m_isEdit = false;
    bool m_flying = false;
    std::optional<int> m_hiddenOptional; // the tapped optional slot while its column flies away
    // The column being dragged: its title floats under the finger and its slot stays empty.
    std::optional<QString> m_dragClassid;
    QPointer<ColumnChipLabel> m_dragLabel;
    QPointF m_dragCentre;
};
