#pragma once

#include "platform/widgets/ReusePool.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableViewCell.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class TableView;
class TapGestureRecognizer;

struct IndexPath
{
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath &) const = default;
};

// Rows and cells of a table. Not owned by the table; it must outlive it or be unset.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *table) { Q_UNUSED(table); return 1; }
    virtual int numberOfRows(TableView *table, int section) = 0;
    // A cell for the row, preferably from table->dequeueReusableCell(); the table takes it.
    virtual TableViewCell *cellForRow(TableView *table, const IndexPath &index) = 0;
};

// Heights, section headers and footers, and taps. Not owned by the table. A height of -1 means
// the table's default (rowHeight(); 0 for headers and footers, 22 for a header with a title).
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual int heightForRow(TableView *table, const IndexPath &index);
    virtual int heightForHeader(TableView *table, int section);
    virtual int heightForFooter(TableView *table, int section);
    virtual QString titleForHeader(TableView *table, int section);
    // A new widget each time the header comes into view; the table deletes it when it leaves.
    virtual QWidget *viewForHeader(TableView *table, int section);
    virtual QWidget *viewForFooter(TableView *table, int section);
    virtual void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &index);
    virtual void didSelectRow(TableView *table, const IndexPath &index);
};

// The one list view of the app: sections of rows of any height, section headers and footers
// (kept at the top while their section scrolls in the plain style), a header and a footer view,
// selection by tap, and cell reuse: only the cells in view (and a couple kept for reuse) exist,
// so a list of thousands of rows costs what one screenful costs.
//
// Laid out horizontally, rows run from left to right: a row's "height" is its width, every row
// is as tall as the table, and headers, footers and scrolling follow the same axis.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    void setDataSource(TableViewDataSource *source);
    void setDelegate(TableViewDelegate *delegate);
    TableViewDataSource *dataSource() const { return m_source; }
    TableViewDelegate *delegate() const { return m_delegate; }

    // Asks the data source again for everything and rebuilds the rows in view.
    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;

    TableViewCell *dequeueReusableCell(const QString &identifier);
    // With a factory, dequeueReusableCell() always answers a cell.
    void registerCell(const QString &identifier, std::function<TableViewCell *()> factory);

    TableViewCell *cellForRow(const IndexPath &index) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    std::optional<IndexPath> indexPathForRowAt(QPoint contentPoint) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QRect rectForRow(const IndexPath &index) const;
    QRect rectForHeader(int section) const;

    void scrollToRow(const IndexPath &index, ScrollPosition position, bool animated);
    // What is to take the focus back in row `index` (a row of this list): brings the row into
    // sight and answers `kept`, the control that had the focus in it, while the row's cell still
    // shows it, else the row's cell. The caller gives the focus.
    QWidget *controlToRefocus(const IndexPath &index, QWidget *kept);
    void scrollToTop(bool animated);

    void selectRow(const IndexPath &index, bool animated = false);
    void deselectRow(const IndexPath &index, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelection() const { return m_allowsSelection; }
    // What a tap on the row does (a screen reader's press, the keyboard's Enter too): selects it and
    // tells the delegate.
    void activateRow(const IndexPath &index);

    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }
    void setSeparatorStyle(SeparatorStyle style);
    void setSeparatorColor(const QColor &color);
    void setSeparatorInset(int left);
    // The table owns these widgets; their height is kept, their width follows the table.
    void setTableHeaderView(QWidget *view);
    QWidget *tableHeaderView() const { return m_headerView; }
    void setTableFooterView(QWidget *view);
    QWidget *tableFooterView() const { return m_footerView; }

signals:
    void rowSelected(const IndexPath &index);
    // The rows were asked for again (reloadData()).
    void reloaded();

protected:
    void layoutContent() override;

private:
    struct Section {
        int top = 0;
        int headerHeight = 0;
        std::vector<int> rowTops; // relative to the section's first row
        std::vector<int> rowHeights;
        int rowsTop = 0;
        int footerTop = 0;
        int footerHeight = 0;
        int bottom = 0;
        QString title;
    };
    bool isHorizontal() const { return m_orientation == Qt::Horizontal; }
    // Positions along the row axis and the rectangle of a stretch of it, across the whole table.
    int along(QPoint p) const { return isHorizontal() ? p.x() : p.y(); }
    int alongExtent(QSize s) const { return isHorizontal() ? s.width() : s.height(); }
    QRect span(int start, int length) const;
    void computeGeometry();
    void tileRows(const QRect &visible);
    void tileSectionViews(const QRect &visible);
    void onTap();
    void styleCell(TableViewCell *cell) const;
    QWidget *makeHeader(int section);

    Style m_style;
    Qt::Orientation m_orientation = Qt::Vertical;
    TableViewDataSource *m_source = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    std::vector<Section> m_sections;
    std::map<IndexPath, TableViewCell *> m_visible;
    ReusePool<TableViewCell> m_pool;
    std::map<QString, std::function<TableViewCell *()>> m_factories;
    std::map<int, QPointer<QWidget>> m_headers;
    std::map<int, QPointer<QWidget>> m_footers;
    QPointer<QWidget> m_headerView;
    QPointer<QWidget> m_footerView;
    std::optional<IndexPath> m_selected;
    TapGestureRecognizer *m_tap;
    int m_rowHeight = 44;
    int m_separatorInset = 15;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor{200, 199, 204};
    bool m_allowsSelection = true;
    bool m_tiling = false;
};
