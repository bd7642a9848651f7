#pragma once

#include "affairs/TipOffRowCell.h"

class TableView;

// The board row of an item with pictures: its first picture at the left.
class TipOffTableViewCell : public TipOffRowCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("tipoffsCell"); }
    static TipOffTableViewCell *cellWithTableView(TableView *table);

    explicit TipOffTableViewCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);

    ImageView *newsIconView() const { return m_newsIconView; }

protected:
    void fillPicture(const TipOffItemFrame &frame) override;

private:
    ImageView *m_newsIconView;
};
