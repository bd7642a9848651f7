#pragma once

#include "ui/IndexDelegate.h"
#include "ui/SidewaysTableView.h"
#include "ui/WeakDelegate.h"

#include <QStringList>

class Label;

// The column strip: the titles of the shown columns side by side in a horizontal list, 56 points
// a title, the selected one larger and in red. A tap tells the click delegate first and then
// restyles; selectIndex() moves the selection without telling anyone, so the strip and the pager
// can follow each other without echoing.
class SegmentTableView : public SidewaysTableView
{
    Q_OBJECT
public:
    static constexpr int ItemWidth = 56;
    static constexpr int LabelTop = 5;
    static constexpr int LabelHeight = 36;
    static inline const QString TitleFontName = QStringLiteral("HiraMinPro-W6");

    SegmentTableView(const QRect &frame, const QStringList &titles, QWidget *parent = nullptr);

    IndexDelegate *clickDelegate() const { return m_clickDelegate.get(); }
    void setClickDelegate(IndexDelegate *delegate) { m_clickDelegate.set(delegate); }
    QStringList cellDataSource() const { return m_cellDataSource; }
    int lastIndex() const { return m_lastIndex; }
    // The title label of a title in view (null when it is not).
    Label *titleLabel(int index) const;

    void selectIndex(int index);
    // An empty list leaves the strip as it was.
    void reloadTableWithArray(const QStringList &titles);
    void reloadData();

private:
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

    QStringList m_cellDataSource;
    int m_lastIndex = 0;
    WeakDelegate<IndexDelegate> m_clickDelegate;
};
