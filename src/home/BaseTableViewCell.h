#pragma once

#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"

// Base of the news-like list rows: a white row without a selected look of its own.
class BaseTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit BaseTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    // A cell of type Cell from the table's reuse pool under `identifier`, or a new one.
    template <class Cell>
    static Cell *dequeueOrMake(TableView *table, const QString &identifier)
    {
        if (table)
            if (auto *cell = qobject_cast<Cell *>(table->dequeueReusableCell(identifier)))
                return cell;
        return new Cell(identifier);
    }
};
