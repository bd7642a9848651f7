#pragma once

#include "net/models/PoliticsItem.h"
#include "platform/controllers/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Button;
class ImageView;
class LoadMoreFooter;
class RefreshHeader;
class TipOffSegmentedControl;

// The reader's own board items in three segments: what they sent ("主题", board op "myts"),
// what they commented ("回复", op "mycmts"), ten rows a page, and the board favourites kept on
// this device ("收藏", all at once). No sign-in is needed: the board knows the reader by user id
// and device. Loads run on the network pool and are applied on the main thread; every load is
// tagged with its segment and a generation number, and a reply to a load that a segment switch
// or a newer first page replaced is dropped, so a segment never shows another's rows.
class MyTipOffViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 64;
    static constexpr int PageSize = 10;
    static constexpr int RowHeight = 90;
    // Between the two lines of a reply's excerpt: the face's own pitch leaves CJK lines touching.
    static constexpr int ReplyLineSpacing = 5;
    static inline const QString ClickFrom = QStringLiteral("myTipoff");
    static inline const QString ReplyIdentifier = QStringLiteral("ReplyIdentifier");

    enum Segment { OwnItems = 0, OwnComments = 1, Favourites = 2 };
    static QStringList segmentTitles();
    static QString blankPicture(int segment);

    explicit MyTipOffViewController(QObject *parent = nullptr);
    ~MyTipOffViewController() override;

    int selectType() const { return m_selectType; }
    qint64 currentPage() const { return m_currentPage; }
    bool isLoading() const { return m_isLoading; }
    // The rows of the selected segment; nothing after a failed load.
    const std::optional<QList<PoliticsItem>> &politicsArray() const { return m_politicsArray; }
    const std::optional<QList<PoliticsItem>> &nextPageArray() const { return m_nextPageArray; }

    TableView *table_view();
    TipOffSegmentedControl *segmentedControl() const { return m_segmentedControl; }
    ImageView *nullbgimg() const { return m_nullbgimg; }
    // The blank picture's name as last set.
    QString nullPictureName() const { return m_nullPictureName; }
    RefreshHeader *refreshHeader() const { return m_header; }
    LoadMoreFooter *loadMoreFooter() const { return m_footer; }
    Button *backButton() const { return m_backButton; }

    // The pull's action (also the first load); the load-more's; the segmented control's.
    void refresh();
    void loadMore();
    void segmentSelected(int index);
    // Removes the favourite of the row the button's tag names.
    void DeleteMyCollectTableCell(Button *sender);
    void backHome();

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    using Rows = std::optional<QList<PoliticsItem>>;
    // Fetches page `page` of `segment` on the network pool (favourites: the whole store); `done`
    // runs on the main thread with the rows and whether the load is still current.
    void fetch(int segment, qint64 page, std::function<void(const Rows &, bool current)> done);
    // A first page of the selected segment; `whenDone` runs after it is applied or dropped.
    void loadFirstPage(std::function<void()> whenDone);
    void showRows(int segment, const Rows &rows);
    void setBlankPicture(int segment);
    void reloadFavourites();

    int m_selectType = OwnItems;
    qint64 m_currentPage = 1;
    bool m_isLoading = false;
    quint64 m_loadToken = 0;     // the load that set m_isLoading
    quint64 m_generation = 0;
    std::optional<QList<PoliticsItem>> m_politicsArray;
    int m_rowsSegment = OwnItems; // the segment the rows shown came from
    std::optional<QList<PoliticsItem>> m_nextPageArray;
    QString m_nullPictureName;

    TableView *m_table = nullptr;
    TipOffSegmentedControl *m_segmentedControl = nullptr;
    ImageView *m_nullbgimg = nullptr;
    RefreshHeader *m_header = nullptr;
    LoadMoreFooter *m_footer = nullptr;
    Button *m_backButton = nullptr;
};
