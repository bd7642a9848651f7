#pragma once

#include "net/models/DiscoverItem.h"
#include "platform/widgets/TableViewCell.h"

#include <QList>

class ImageView;
class Label;
class ScrollView;

// One icon of the discover tab's icon row: a 65 x 65 picture over its name.
class NewShow : public QWidget
{
    Q_OBJECT
public:
    explicit NewShow(QWidget *parent = nullptr);
    ImageView *HeadView;
    Label *Name;
signals:
    void tapped();
};

// The discover tab's first row: the icon row, scrolling sideways. A tapped icon whose entry has an
// address asks the opener to open it.
class DiscoverScrollCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit DiscoverScrollCell(int width, QWidget *parent = nullptr);

    void setContentView(const QList<DiscoverItem> &items);
    void tapOneNewView(int index);

    ScrollView *backScrollView() const { return m_scroll; }
    const QList<DiscoverItem> &dataArray() const { return m_items; }
    QList<NewShow *> icons() const { return m_icons; }

signals:
    void openEntry(const DiscoverItem &item);

private:
    ScrollView *m_scroll;
    QList<DiscoverItem> m_items;
    QList<NewShow *> m_icons;
};
