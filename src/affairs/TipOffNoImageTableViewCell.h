#pragma once

#include "affairs/TipOffRowCell.h"

class TableView;

// The board row of an item without pictures: the title across the row.
class TipOffNoImageTableViewCell : public TipOffRowCell
{
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("tipoffsNoImageCell"); }
    static TipOffNoImageTableViewCell *cellWithTableView(TableView *table);

    explicit TipOffNoImageTableViewCell(const QString &reuseIdentifier = identifier(), QWidget *parent = nullptr);
};
